// The grid of a table as a user drives it: a click on a header sorts by the column as numbers,
// typing into a cell stores through the edit path (or is refused at the cell), a pasted block
// is one undo step after a question, a copy gives tab-separated text, the filter box narrows
// the rows and a double click opens the record.

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "windows/grid/table_grid.h"
#include "tests/apps/ostrel/shell_test_support.h"

namespace ostrel_test {
namespace {

using ostrel::GridForm;
using ostrel::TableGrid;
using ostrel::TableKind;

class GridWindowTest : public ShellTest {
  protected:
    void openGrid(TableKind table = TableKind::Troops) {
        startDemoAndOpen();
        form = std::make_unique<GridForm>();
        grid = new TableGrid(*form, *shell, table);
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    ~GridWindowTest() override { form.reset(); }

    int column(const std::string& key) { return static_cast<int>(*grid->model().sheet()->columnOf(key)); }
    ostrel::TroopRecord& troopOfRow(int row) {
        return shell->session().troops.gTroops[grid->model().recordOf(row)];
    }
    // The cell brought into view and clicked.
    void clickCell(int row, int col) {
        const QModelIndex i = grid->model().index(row, col);
        form->grdCells->scrollTo(i);
        QTest::mouseClick(form->grdCells->viewport(), Qt::LeftButton, {}, form->grdCells->visualRect(i).center());
    }
    void typeIntoCell(int row, int col, const QString& text) {
        clickCell(row, col);
        QTest::keyClick(form->grdCells, text.at(0).toLatin1());
        auto* editor = form->grdCells->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "typing opened no box in the cell";
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(0); // the box's value is committed from the event loop
    }

    std::unique_ptr<GridForm> form;
    TableGrid* grid = nullptr;
};

TEST_F(GridWindowTest, HeaderClickSortsByTheColumnAsNumbers) {
    openGrid();
    const int level = column("level");
    form->grdCells->scrollTo(grid->model().index(0, level));
    QHeaderView* h = form->grdCells->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(level) + 5, 5));
    std::vector<long> levels;
    for (int r = 0; r < grid->model().rowCount(); ++r)
        levels.push_back(std::stol(grid->model().data(grid->model().index(r, level)).toString().toStdString()));
    ASSERT_GT(levels.size(), 3u);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end())); // "10" after "9", as numbers
    EXPECT_LT(levels.front(), levels.back());
}

TEST_F(GridWindowTest, TypedCellIsStoredThroughTheEditPathOrRefusedAtTheCell) {
    openGrid();
    const int strength = column("strength");
    const std::int16_t before = troopOfRow(1).strength;
    typeIntoCell(1, strength, QStringLiteral("40000"));
    EXPECT_EQ(troopOfRow(1).strength, before); // refused: the stored value stays
    EXPECT_NE(form->labStatus->text().toStdString().find("32767"), std::string::npos)
        << form->labStatus->text().toStdString();
    EXPECT_FALSE(shell->session().canUndo());

    typeIntoCell(1, strength, QStringLiteral("21"));
    EXPECT_EQ(troopOfRow(1).strength, 21);
    EXPECT_EQ(grid->model().data(grid->model().index(1, strength)).toString(), QStringLiteral("21"));
    EXPECT_TRUE(shell->session().unsaved(TableKind::Troops));
    shell->session().undo();
    EXPECT_EQ(troopOfRow(1).strength, before);
}

TEST_F(GridWindowTest, PastedBlockIsOneStepAfterAQuestionNamingTheRecords) {
    openGrid();
    const int strength = column("strength");
    const int agility = column("agility");
    ASSERT_EQ(agility, strength + 1);
    const std::int16_t s0 = troopOfRow(0).strength, a1 = troopOfRow(1).agility;
    clickCell(0, strength);
    QApplication::clipboard()->setText(QStringLiteral("7\t8\r\n9\t10\r\n"));
    dialogs.answers = {true};
    QTest::keySequence(form->grdCells, QKeySequence::Paste);
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_NE(dialogs.asked.back().text.find(" 2 "), std::string::npos) << dialogs.asked.back().text;
    EXPECT_EQ(troopOfRow(0).strength, 7);
    EXPECT_EQ(troopOfRow(0).agility, 8);
    EXPECT_EQ(troopOfRow(1).strength, 9);
    EXPECT_EQ(troopOfRow(1).agility, 10);
    shell->session().undo(); // the whole block at once
    EXPECT_EQ(troopOfRow(0).strength, s0);
    EXPECT_EQ(troopOfRow(1).agility, a1);
    EXPECT_FALSE(shell->session().canUndo());

    // Cancel changes nothing.
    clickCell(0, strength);
    dialogs.answers = {false};
    QTest::keySequence(form->grdCells, QKeySequence::Paste);
    EXPECT_EQ(troopOfRow(0).strength, s0);
}

TEST_F(GridWindowTest, CopyGivesTabSeparatedCells) {
    openGrid();
    const int strength = column("strength");
    clickCell(0, strength);
    const QModelIndex a = grid->model().index(0, strength), b = grid->model().index(1, strength + 1);
    QTest::mouseClick(form->grdCells->viewport(), Qt::LeftButton, Qt::ShiftModifier, form->grdCells->visualRect(b).center());
    ASSERT_EQ(form->grdCells->selectionModel()->selectedIndexes().size(), 4);
    QTest::keySequence(form->grdCells, QKeySequence::Copy);
    const auto cell = [&](int r, int c) { return grid->model().data(grid->model().index(r, c)).toString(); };
    EXPECT_EQ(QApplication::clipboard()->text(), cell(0, strength) + "\t" + cell(0, strength + 1) + "\n" +
                                                      cell(1, strength) + "\t" + cell(1, strength + 1) + "\n");
    (void)a;
}

TEST_F(GridWindowTest, FilterNarrowsTheRowsAndDoubleClickOpensTheRecord) {
    openGrid();
    const int all = grid->model().rowCount();
    const std::string id = grid->model().sheet()->id(2);
    QTest::keyClicks(form->txtFilter, QString::fromStdString(id));
    ASSERT_GE(grid->model().rowCount(), 1);
    EXPECT_LT(grid->model().rowCount(), all);
    EXPECT_EQ(grid->model().recordOf(0), 2u);

    std::vector<std::int32_t> opened;
    grid->openRecord = [&](TableKind, std::int32_t r) { opened.push_back(r); };
    const QModelIndex name = grid->model().index(0, column("name"));
    form->grdCells->scrollTo(name);
    const QPoint at = form->grdCells->visualRect(name).center();
    QTest::mouseClick(form->grdCells->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form->grdCells->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, (std::vector<std::int32_t>{2}));

    form->txtFilter->clear();
    EXPECT_EQ(grid->model().rowCount(), all);
}

} // namespace
} // namespace ostrel_test
