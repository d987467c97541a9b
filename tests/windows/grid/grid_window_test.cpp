// The grid of a table as a user drives it: a click on a header sorts by the column as numbers,
// typing into a cell stores through the edit path (or is refused at the cell), a pasted block
// is one undo step after a question, a copy gives tab-separated text, the filter box narrows
// the rows and a double click opens the record; flags show as words; every text follows the
// panel's language buttons; the columns a user hides and moves come back after a restart.

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

#include "tests/core/foundation/temp_dir.h"
#include "windows/control_panel/form2.h"
#include "windows/grid/table_grid.h"
#include "tests/apps/ostrel/shell_test_support.h"

namespace ostrel_test {
namespace {

using ostrel::GridForm;
using ostrel::TableGrid;
using ostrel::TableKind;

// openGrid builds a GridForm and a TableGrid on it for one table, then shows it at 1000x700 so
// that cells have visual rects for clicks. The fixture never deletes grid, and grid goes stale
// whenever form is replaced or reset.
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
    // Closes the grid window before the shell fixture is torn down.
    ~GridWindowTest() override { form.reset(); }

    // The result of columnOf is dereferenced without a check, so the key must be a column of the
    // sheet.
    int column(const std::string& key) { return static_cast<int>(*grid->model().sheet()->columnOf(key)); }
    ostrel::TroopRecord& troopOfRow(int row) {
        // Rows reach records through recordOf, so a sorted or filtered row still finds the right
        // troop.
        return shell->session().troops.gTroops[grid->model().recordOf(row)];
    }
    // The cell brought into view and clicked.
    void clickCell(int row, int col) {
        const QModelIndex i = grid->model().index(row, col);
        form->grdCells->scrollTo(i);
        QTest::mouseClick(form->grdCells->viewport(), Qt::LeftButton, {}, form->grdCells->visualRect(i).center());
    }
    // The first character, sent to the view as a key press, opens the cell's editor with that
    // character in it. The rest are typed into the editor and Return commits. The text must not be
    // empty, and its first character is sent as Latin-1.
    void typeIntoCell(int row, int col, const QString& text) {
        clickCell(row, col);
        QTest::keyClick(form->grdCells, text.at(0).toLatin1());
        auto* editor = form->grdCells->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "typing opened no box in the cell";
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // Without this wait, the checks after the call would read the value from before the
        // commit.
        QTest::qWait(0); // the box's value is committed from the event loop
    }

    std::unique_ptr<GridForm> form;
    TableGrid* grid = nullptr;
};

TEST_F(GridWindowTest, HeaderClickSortsByTheColumnAsNumbers) {
    openGrid();
    const int level = column("level");
    // The level column is scrolled into view so its header section has a viewport position to
    // click 5 pixels inside.
    form->grdCells->scrollTo(grid->model().index(0, level));
    QHeaderView* h = form->grdCells->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(level) + 5, 5));
    std::vector<long> levels;
    for (int r = 0; r < grid->model().rowCount(); ++r)
        levels.push_back(std::stol(grid->model().data(grid->model().index(r, level)).toString().toStdString()));
    ASSERT_GT(levels.size(), 3u);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end())); // "10" after "9", as numbers
    // Rules out a column of equal values, for which the sort check alone proves nothing.
    EXPECT_LT(levels.front(), levels.back());
}

TEST_F(GridWindowTest, TypedCellIsStoredThroughTheEditPathOrRefusedAtTheCell) {
    openGrid();
    const int strength = column("strength");
    const std::int16_t before = troopOfRow(1).strength;
    // 40000 does not fit the 16-bit strength, so the cell refuses it: the status must name 32767,
    // and no undo step exists.
    typeIntoCell(1, strength, QStringLiteral("40000"));
    EXPECT_EQ(troopOfRow(1).strength, before); // refused: the stored value stays
    EXPECT_NE(form->labStatus->text().toStdString().find("32767"), std::string::npos)
        << form->labStatus->text().toStdString();
    EXPECT_FALSE(shell->session().canUndo());

    typeIntoCell(1, strength, QStringLiteral("21"));
    EXPECT_EQ(troopOfRow(1).strength, 21);
    // The model shows the stored value, and the table is marked unsaved. A single undo then
    // restores the old strength.
    EXPECT_EQ(grid->model().data(grid->model().index(1, strength)).toString(), QStringLiteral("21"));
    EXPECT_TRUE(shell->session().unsaved(TableKind::Troops));
    shell->session().undo();
    EXPECT_EQ(troopOfRow(1).strength, before);
}

TEST_F(GridWindowTest, PastedBlockIsOneStepAfterAQuestionNamingTheRecords) {
    openGrid();
    const int strength = column("strength");
    const int agility = column("agility");
    // The pasted block spreads rightwards from the clicked cell, so agility must be the very next
    // column for 8 and 10 to land in it.
    ASSERT_EQ(agility, strength + 1);
    const std::int16_t s0 = troopOfRow(0).strength, a1 = troopOfRow(1).agility;
    clickCell(0, strength);
    // Two rows of two tab-separated values, each ending in CRLF, pasted from row 0's strength
    // cell. The queued true answers the question.
    QApplication::clipboard()->setText(QStringLiteral("7\t8\r\n9\t10\r\n"));
    dialogs.answers = {true};
    QTest::keySequence(form->grdCells, QKeySequence::Paste);
    ASSERT_FALSE(dialogs.asked.empty());
    // The question must carry the count of records touched, here 2.
    EXPECT_NE(dialogs.asked.back().text.find(" 2 "), std::string::npos) << dialogs.asked.back().text;
    EXPECT_EQ(troopOfRow(0).strength, 7);
    EXPECT_EQ(troopOfRow(0).agility, 8);
    EXPECT_EQ(troopOfRow(1).strength, 9);
    EXPECT_EQ(troopOfRow(1).agility, 10);
    shell->session().undo(); // the whole block at once
    EXPECT_EQ(troopOfRow(0).strength, s0);
    EXPECT_EQ(troopOfRow(1).agility, a1);
    // After undoing the paste, nothing is left to undo, so the whole block formed exactly one
    // step.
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
    // A shift-click on the opposite corner selects the 2x2 block from the first click.
    QTest::mouseClick(form->grdCells->viewport(), Qt::LeftButton, Qt::ShiftModifier, form->grdCells->visualRect(b).center());
    ASSERT_EQ(form->grdCells->selectionModel()->selectedIndexes().size(), 4);
    QTest::keySequence(form->grdCells, QKeySequence::Copy);
    const auto cell = [&](int r, int c) { return grid->model().data(grid->model().index(r, c)).toString(); };
    // Cells of a row are joined by tabs, and each row ends with "\n" alone, unlike the CRLF of the
    // pasted text.
    EXPECT_EQ(QApplication::clipboard()->text(), cell(0, strength) + "\t" + cell(0, strength + 1) + "\n" +
                                                      cell(1, strength) + "\t" + cell(1, strength + 1) + "\n");
    (void)a;
}

TEST_F(GridWindowTest, FilterNarrowsTheRowsAndDoubleClickOpensTheRecord) {
    openGrid();
    const int all = grid->model().rowCount();
    // Record 2's id is typed into the filter. It must leave at least one row, fewer than all, and
    // the first row must be record 2.
    const std::string id = grid->model().sheet()->id(2);
    QTest::keyClicks(form->txtFilter, QString::fromStdString(id));
    ASSERT_GE(grid->model().rowCount(), 1);
    EXPECT_LT(grid->model().rowCount(), all);
    EXPECT_EQ(grid->model().recordOf(0), 2u);

    std::vector<std::int32_t> opened;
    // Replaced so the test records each record number the double click asks to open.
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

// Bit words as words in the cell, typed back as words or a number; the files keep the number.
TEST_F(GridWindowTest, FlagsShowAsWordsAndAreTypedBackAsWordsOrNumber) {
    startDemoAndOpen();
    // English is chosen first, so the flag words in the cases match.
    QTest::mouseClick(shell->form2().cmdLanguage[1], Qt::LeftButton); // English
    struct Case {
        TableKind table;
        const char* typed;
        const char* stored; // "" when refused
        const char* shown;  // the cell afterwards, or the text the refusal names
    };
    // Each case gives the typed text, the number the sheet must then hold, and the cell's text
    // afterwards. When stored is empty, the value must be refused, shown is the word the status
    // line must name, and the cell keeps its old number.
    const Case cases[] = {
        {TableKind::Troops, "Hero | Mounted", "1040", "Hero | Mounted"},
        {TableKind::Troops, "hero|0x4", "20", "Hero | 0x4"},
        {TableKind::Troops, "17", "17", "Female | Hero"},
        {TableKind::Troops, "Hero | Knight", "", "Knight"},
        {TableKind::Items, "One-handed weapon | Unique", "4098", "One-handed weapon | Unique"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case gets a fresh window for its table, and assigning to form destroys the previous
        // one.
        form = std::make_unique<GridForm>();
        grid = new TableGrid(*form, *shell, c.table);
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        const int flags = column("flags");
        // Read from the sheet before typing, so a refusal can be checked against it.
        const std::string before = grid->model().sheet()->cell(grid->model().recordOf(1), static_cast<std::size_t>(flags));
        typeIntoCell(1, flags, QString::fromUtf8(c.typed));
        const std::string stored = grid->model().sheet()->cell(grid->model().recordOf(1), static_cast<std::size_t>(flags));
        const std::string shown = grid->model().data(grid->model().index(1, flags)).toString().toStdString();
        if (*c.stored) {
            EXPECT_EQ(stored, c.stored);
            EXPECT_EQ(shown, c.shown);
        } else {
            EXPECT_EQ(stored, before);
            EXPECT_NE(form->labStatus->text().toStdString().find(c.shown), std::string::npos)
                << form->labStatus->text().toStdString();
        }
    }
    // The sheet written out keeps the number.
    form = std::make_unique<GridForm>();
    grid = new TableGrid(*form, *shell, TableKind::Troops);
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Pasted words too: the named ones stored as the number, the others refused by name.
    const int flags = column("flags");
    // One value per line in one column, pasted from row 2 down. "Mounted" must be stored as 1024
    // in row 2, while the next line is refused with Knight named in the status.
    QApplication::clipboard()->setText(QStringLiteral("Mounted\nHero | Knight\n"));
    clickCell(2, flags);
    dialogs.answers = {true};
    QTest::keySequence(form->grdCells, QKeySequence::Paste);
    EXPECT_EQ(grid->model().sheet()->cell(grid->model().recordOf(2), static_cast<std::size_t>(flags)), "1024");
    EXPECT_NE(form->labStatus->text().toStdString().find("Knight"), std::string::npos);
    // The loop's edits stay in the session, and 17 was the last value accepted for row 1's troop.
    // The export must carry it as a bare number between commas, never as the words the cell shows.
    const auto csv = dir.path() / "troops.csv";
    ASSERT_TRUE(grid->exportTo(csv.string()));
    const std::string written = foundation_test::readBytes(csv);
    EXPECT_NE(written.find(",17,"), std::string::npos);
    EXPECT_EQ(written.find("Female | Hero"), std::string::npos);
}

// The grid as the program opens it: the panel's table button, then the table's line in its menu.
class PanelGridTest : public ShellTest {
  protected:
    // Clicks the action whose text is `text` (or the one at `position`) in the popup menu that
    // the next click opens.
    static void pickInNextMenu(std::function<QString(QMenu&)> which) {
        // The pick is queued on the event loop before the click, so it runs while the menu the
        // click opens is showing. Until a popup is active it tries again every 10 ms, up to 200
        // tries, with the count shared across tries.
        auto tries = std::make_shared<int>(0);
        auto pick = std::make_shared<std::function<void()>>();
        // The function holds itself weakly (no cycle, nothing leaks); each waiting timer holds it.
        const std::weak_ptr<std::function<void()>> self = pick;
        *pick = [which, tries, self] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                if (++*tries < 200)
                    if (auto again = self.lock()) QTimer::singleShot(10, [again] { (*again)(); });
                return;
            }
            // `which` chooses the wanted text from the open menu. If no action has that text, the
            // menu is closed before the failure is recorded.
            const QString wanted = which(*menu);
            for (QAction* a : menu->actions())
                if (a->text() == wanted) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
            ADD_FAILURE() << "no line " << wanted.toStdString() << " in the menu";
        };
        QTimer::singleShot(0, [pick] { (*pick)(); });
    }
    GridForm* openFromPanel(const char* file) {
        // The pick is queued first because the table button's click is what opens the menu.
        pickInNextMenu([file](QMenu&) { return QString::fromUtf8(file); });
        QTest::mouseClick(shell->form2().cmdTableGrid, Qt::LeftButton);
        // The window is found among the top-level widgets by its title, for example "troops.txt -
        // Table", and nullptr is returned if none is visible.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<GridForm*>(w); form && form->isVisible() &&
                                                          form->windowTitle().startsWith(QString::fromUtf8(file)))
                return form;
        return nullptr;
    }
    // The TableGrid is found as a child of the form and dereferenced without a check.
    static TableGrid& gridOf(GridForm& form) { return *form.findChild<TableGrid*>(); }
    static int column(GridForm& form, const std::string& key) {
        return static_cast<int>(*gridOf(form).model().sheet()->columnOf(key));
    }
    static std::string header(GridForm& form, const std::string& key) {
        return gridOf(form).model().headerData(column(form, key), Qt::Horizontal).toString().toStdString();
    }
    // The columns the grid shows, left to right (the id has its own view).
    static std::vector<std::string> shownColumns(GridForm& form) {
        QHeaderView* h = form.grdCells->horizontalHeader();
        std::vector<std::string> out;
        // Visual positions are walked and mapped to logical columns, so moved columns appear where
        // the user sees them, and hidden ones are left out.
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (!form.grdCells->isColumnHidden(logical))
                out.push_back(gridOf(form).model().sheet()->columns()[static_cast<std::size_t>(logical)].key);
        }
        return out;
    }
    // A header section dragged with the mouse onto the place of another.
    static void dragHeader(GridForm& form, int logical, int ontoLogical) {
        QHeaderView* h = form.grdCells->horizontalHeader();
        form.grdCells->scrollTo(gridOf(form).model().index(0, logical));
        // The press is in the middle of the dragged section. The moves, built by hand to carry the
        // held left button, go first 20 pixels left and then 3 pixels inside the target section.
        const QPoint from(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, from);
        const QPoint to(h->sectionViewportPosition(ontoLogical) + 3, h->height() / 2);
        for (const QPoint& at : {QPoint(from.x() - 20, from.y()), to}) {
            QMouseEvent move(QEvent::MouseMove, at, h->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(h->viewport(), &move);
        }
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, to);
    }
};

TEST_F(PanelGridTest, EveryTextFollowsTheLanguageButtons) {
    startDemoAndOpen();
    GridForm* form = openFromPanel("troops.txt");
    ASSERT_NE(form, nullptr);
    // The filter's column picked by the user stays picked through the switches.
    form->cboColumn->setFocus();
    // Down picks the combo's item 1, which must stay picked through every language switch below.
    QTest::keyClick(form->cboColumn, Qt::Key_Down);
    ASSERT_EQ(form->cboColumn->currentIndex(), 1);
    const std::string out = (dir.path() / "troops.csv").string();

    struct Case {
        int button;
        const char* panelButton;
        const char* filter;
        const char* exportButton;
        const char* title;
        const char* displayName;
        const char* anyColumn;
        const char* exported; // the start of the status line after an export
    };
    // English and both Chinese forms, switched back and forth so that each language is reached
    // from another one.
    const Case cases[] = {
        {1, "Table", "Filter:", "Export...", "troops.txt - Table", "Display name", "(any column)", "5 records written to "},
        {0, "表格", "筛选:", "导出...", "troops.txt - 表格", "显示名称", "(任意列)", "已将5条记录写入"},
        {2, "表格", "篩選:", "匯出...", "troops.txt - 表格", "顯示名稱", "(任意欄)", "已將5條記錄寫入"},
        {1, "Table", "Filter:", "Export...", "troops.txt - Table", "Display name", "(any column)", "5 records written to "},
        {2, "表格", "篩選:", "匯出...", "troops.txt - 表格", "顯示名稱", "(任意欄)", "已將5條記錄寫入"},
    };
    const std::size_t records = gridOf(*form).model().sheet()->rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QTest::mouseClick(shell->form2().cmdLanguage[static_cast<std::size_t>(c.button)], Qt::LeftButton);
        EXPECT_EQ(caption(shell->form2().cmdTableGrid), c.panelButton);
        EXPECT_EQ(caption(form->labFilter), c.filter);
        EXPECT_EQ(caption(form->cmdExport), c.exportButton);
        EXPECT_EQ(text(form->windowTitle()), c.title);
        EXPECT_EQ(header(*form, "displayName"), c.displayName);
        EXPECT_EQ(text(form->cboColumn->itemText(0)), c.anyColumn);
        // The combo lists the any-column item first, then one item per model column, hence the 1
        // added to the column.
        EXPECT_EQ(text(form->cboColumn->itemText(1 + column(*form, "displayName"))), c.displayName);
        EXPECT_EQ(form->cboColumn->currentIndex(), 1);
        std::string expected = c.exported;
        const auto five = expected.find('5');
        // The first '5' in the case text is replaced with the sheet's row count: with 12 rows, "5
        // records written to " becomes "12 records written to ". Only that start is compared,
        // since the path follows it.
        expected.replace(five, 1, std::to_string(records));
        ASSERT_TRUE(gridOf(*form).exportTo(out));
        EXPECT_EQ(text(form->labStatus->text()).substr(0, expected.size()), expected);
    }
}

TEST_F(PanelGridTest, ChosenColumnsAreRememberedAcrossReopenAndRestart) {
    startDemoAndOpen();
    GridForm* form = openFromPanel("troops.txt");
    ASSERT_NE(form, nullptr);
    // The caption is read at run time, so the menu line picked is the one the window shows in its
    // current language.
    const std::string levelCaption = header(*form, "level");
    // "level" hidden through the Columns menu, "strength" dragged to the front.
    pickInNextMenu([levelCaption](QMenu&) { return QString::fromStdString(levelCaption); });
    QTest::mouseClick(form->cmdColumns, Qt::LeftButton);
    EXPECT_TRUE(form->grdCells->isColumnHidden(column(*form, "level")));
    std::vector<std::string> expected = shownColumns(*form);
    ASSERT_GT(expected.size(), 3u);
    // Onto the leftmost section in view once strength is in view.
    form->grdCells->scrollTo(gridOf(*form).model().index(0, column(*form, "strength")));
    QHeaderView* header = form->grdCells->horizontalHeader();
    // The section 2 pixels from the header's left edge is the leftmost one in view after strength
    // was scrolled in; strength must not already be that section.
    const int onto = header->logicalIndexAt(2);
    ASSERT_NE(onto, column(*form, "strength"));
    dragHeader(*form, column(*form, "strength"), onto);
    // The expected order copies a drop: strength is taken out and put before the key of the
    // section it was dropped on.
    expected.erase(std::find(expected.begin(), expected.end(), "strength"));
    const auto ontoKey = gridOf(*form).model().sheet()->columns()[static_cast<std::size_t>(onto)].key;
    expected.insert(std::find(expected.begin(), expected.end(), ontoKey), "strength");
    const std::vector<std::string> chosen = shownColumns(*form);
    ASSERT_EQ(chosen, expected);
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), "level"), 0);
    const std::string stored =
        shell->session().ini.ReadString(settingsIni().string(), "GridColumns", "troops", 1 << 16);
    // The saved value lists shown keys in order and puts "-" before hidden ones, so it must hold
    // strength followed by the drop target, and ",-level".
    EXPECT_NE(stored.find("strength," + ontoKey + ","), std::string::npos) << stored;
    EXPECT_NE(stored.find(",-level"), std::string::npos) << stored;

    // A sort builds the view again; closing and reopening the window keeps the choice.
    QHeaderView* h = header;
    // A sort click builds the view again, and the hidden and moved columns must survive it.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column(*form, "strength")) + 5, 5));
    EXPECT_EQ(shownColumns(*form), chosen);
    form->close();
    form = openFromPanel("troops.txt");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shownColumns(*form), chosen);

    // The program started again reads the choice from the settings INI.
    shell.reset();
    start();
    shell->form2().Cmd_Open->click();
    form = openFromPanel("troops.txt");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shownColumns(*form), chosen);
    // Another table keeps its own columns.
    GridForm* items = openFromPanel("item_kinds1.txt");
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(setting("GridColumns", "items").empty());
    // With no saved entry for items, every model column but one shows in the grid, the one being
    // the id with its own view.
    EXPECT_EQ(shownColumns(*items).size() + 1, static_cast<std::size_t>(gridOf(*items).model().columnCount()));
}

// A value of the settings INI edited by hand: unknown, doubled and empty names are passed over,
// the columns it does not name stay shown after the named ones.
TEST_F(GridWindowTest, HandEditedColumnListIsReadWithoutGuessing) {
    struct Case {
        const char* value;
        std::vector<std::string> front; // the first columns shown
        std::vector<std::string> hidden;
    };
    // The second case mixes an unknown key, an empty name, a doubled key, a lone "-" and a hidden
    // unknown key; only agility takes effect. In the third case, "-id" must leave the id shown in
    // its own view.
    const Case cases[] = {
        {"strength,-level,agility", {"strength", "agility"}, {"level"}},
        {"nosuch,,agility,agility,-,-nosuch", {"agility"}, {}},
        {"-id,name", {"name"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case starts over: shell and window dropped, game folder removed, demo copied again,
        // and settings written with the case's troops value.
        shell.reset();
        form.reset();
        fs::remove_all(gameDir());
        copyDemo();
        writeSettings(std::string("[GridColumns]\r\ntroops=") + c.value + "\r\n");
        start();
        shell->form2().Cmd_Open->click();
        form = std::make_unique<GridForm>();
        grid = new TableGrid(*form, *shell, TableKind::Troops);
        QHeaderView* h = form->grdCells->horizontalHeader();
        std::vector<std::string> shown;
        for (int v = 0; v < h->count(); ++v)
            if (!form->grdCells->isColumnHidden(h->logicalIndex(v)))
                shown.push_back(grid->model().sheet()->columns()[static_cast<std::size_t>(h->logicalIndex(v))].key);
        ASSERT_GE(shown.size(), c.front.size());
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(c.front.size())), c.front);
        for (const auto& key : c.hidden) EXPECT_TRUE(form->grdCells->isColumnHidden(column(key))) << key;
        // Shown, plus the id column, plus the hidden ones, must make up every model column, so
        // nothing else disappears.
        EXPECT_EQ(shown.size() + 1 + c.hidden.size(), static_cast<std::size_t>(grid->model().columnCount()));
        EXPECT_FALSE(form->idView->isColumnHidden(0));
    }
}

} // namespace
} // namespace ostrel_test
