// The module check window as a user drives it: opened from the control panel, a double click
// on a finding shows the record in its editor with the field selected, the list filters and
// sorts, and "check again" follows the edits.

#include <QHeaderView>
#include <QTabBar>
#include <QTest>

#include "core/foundation/files.h"
#include "windows/check/check_form.h"
#include "windows/check/module_check_window.h"
#include "windows/control_panel/form2.h"
#include "windows/items/form3.h"
#include "windows/items/item_editor.h"
#include "windows/party_templates/pt_form.h"
#include "windows/troops/form1.h"
#include "windows/troops/troop_editor.h"
#include "tests/apps/ostrel/shell_test_support.h"

namespace ostrel_test {
namespace {

class CheckWindowTest : public ShellTest {
  protected:
    // The demo module with three faults: troop 5 upgrades into 4000, item 2 has type 30, the
    // looters (template 5) have more at least than at most.
    void startFaultyDemo() {
        copyDemo();
        replaceIn("troops.txt", "trp_varen_militia Varen_Militia Varen_Militia 3145728 0 0 3 6 0",
                  "trp_varen_militia Varen_Militia Varen_Militia 3145728 0 0 3 6 4000");
        replaceIn("item_kinds1.txt", "itm_courser Courser Coursers 1  courser 0  16777217",
                  "itm_courser Courser Coursers 1  courser 0  16777246");
        replaceIn("party_templates.txt", "pt_looters Looters 2251799813685257 0 2 312 25 3 45 0",
                  "pt_looters Looters 2251799813685257 0 2 312 25 50 45 0");
        writeSettings();
        start();
        shell->form2().Cmd_Open->click();
        QTest::mouseClick(shell->form2().cmdCheckModule, Qt::LeftButton);
    }
    void replaceIn(const char* file, const std::string& from, const std::string& to) {
        std::string bytes = foundation_test::readBytes(moduleDir() / file);
        const std::size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << file;
        bytes.replace(at, from.size(), to);
        foundation_test::writeBytes(moduleDir() / file, bytes);
    }
    ostrel::CheckForm& form() { return shell->checkForm(); }
    QTreeWidget* list() { return form().lstFindings; }
    // The list's line of the finding on record/field of a table; nullptr when there is none.
    QTreeWidgetItem* lineOf(ostrel::CheckTable table, int record, const std::string& field) {
        for (int row = 0; row < list()->topLevelItemCount(); ++row) {
            QTreeWidgetItem* line = list()->topLevelItem(row);
            const ostrel::CheckFinding* f = shell->moduleCheck().findingOf(line);
            if (f && f->table == table && f->record == record && f->field == field) return line;
        }
        return nullptr;
    }
    void doubleClick(QTreeWidgetItem* line) {
        list()->scrollToItem(line);
        const QRect r = list()->visualItemRect(line);
        ASSERT_TRUE(r.isValid());
        // What a double click delivers: a press and release, then the double click.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    std::vector<std::string> shownIds() {
        std::vector<std::string> ids;
        for (int row = 0; row < list()->topLevelItemCount(); ++row)
            if (!list()->topLevelItem(row)->isHidden())
                ids.push_back(text(list()->topLevelItem(row)->text(ostrel::CheckForm::ColId)));
        return ids;
    }
};

TEST_F(CheckWindowTest, ADoubleClickShowsTheRecordInItsEditorWithTheFieldSelected) {
    startFaultyDemo();
    ASSERT_TRUE(form().isVisible());
    EXPECT_EQ(text(form().windowTitle()), "模组检查");

    struct Case {
        const char* what;
        ostrel::CheckTable table;
        int record;
        std::string field;
        std::function<QWidget*()> window;
        std::function<bool()> recordShown;
        std::function<QWidget*()> focused;
        std::function<std::string()> selected; // the faulty value as the window shows it selected
        std::string value;
    };
    ostrel::Form1& f1 = shell->form1();
    ostrel::Form3& f3 = shell->form3();
    ostrel::PTForm& pt = shell->ptForm();
    const Case cases[] = {
        {"troop 5, upgrade2", ostrel::CheckTable::Troops, 5, "upgrade2", [&] { return &f1; },
         [&] { return shell->troopEditor().selectedTroop() == 5; }, [&] { return f1.upgrade2Text; },
         [&] { return text(f1.upgrade2Text->selectedText()); }, "4000"},
        {"item 2, type", ostrel::CheckTable::Items, 2, "flags", [&] { return &f3; },
         [&] { return shell->itemEditor().gItemIndex() == 2; }, [&] { return f3.Titmtype; },
         [&] { return text(f3.Titmtype->selectedText()); }, "16777246"},
        // The member's line is selected; its counts show in the boxes beside it.
        {"template 5, lowest count", ostrel::CheckTable::PartyTemplates, 5, "members(0).minCount",
         [&] { return &pt; }, [&] { return pt.ptlist->currentRow() == 5; }, [&] { return pt.troopsList; },
         [&] { return pt.troopsList->currentRow() == 0 ? text(pt.troopMin->text()) : std::string(); }, "50"},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* line = lineOf(c.table, c.record, c.field);
        ASSERT_NE(line, nullptr) << c.what;
        doubleClick(line);
        EXPECT_TRUE(c.window()->isVisible()) << c.what;
        EXPECT_TRUE(c.recordShown()) << c.what;
        EXPECT_EQ(c.window()->focusWidget(), c.focused()) << c.what;
        EXPECT_TRUE(c.focused()->isVisible()) << c.what;
        EXPECT_EQ(c.selected(), c.value) << c.what;
    }
}

// After the double click the keyboard is in the field: the editor is the active window, so
// typed keys reach the field, not the check window.
TEST_F(CheckWindowTest, ADoubleClickGivesTheKeyboardToTheEditorsField) {
    startFaultyDemo();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    doubleClick(lineOf(ostrel::CheckTable::Troops, 5, "upgrade2"));
    ostrel::Form1& f1 = shell->form1();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f1));
    EXPECT_EQ(QApplication::focusWidget(), f1.upgrade2Text);
}

TEST_F(CheckWindowTest, TheTroopListsFilterDoesNotHideTheRecord) {
    startFaultyDemo();
    QTest::keyClicks(shell->form1().txtTroopFilter, "bowman");
    doubleClick(lineOf(ostrel::CheckTable::Troops, 5, "upgrade2"));
    EXPECT_EQ(shell->troopEditor().selectedTroop(), 5);
    EXPECT_EQ(text(shell->form1().upgrade2Text->selectedText()), "4000");
}

TEST_F(CheckWindowTest, FilterErrorsOnlySortAndCheckAgain) {
    startFaultyDemo();
    const ostrel::CheckReport& report = shell->moduleCheck().report();
    const int errors = report.errors;
    ASSERT_GE(errors, 2);
    EXPECT_EQ(text(form().labSummary->text()),
              std::to_string(errors) + " 个错误，" + std::to_string(report.warnings) + " 个警告");

    QTest::keyClicks(form().txtFilter, "MILITIA");
    EXPECT_EQ(shownIds(), std::vector<std::string>{"trp_varen_militia"});
    form().txtFilter->clear();
    QTest::mouseClick(form().chkErrorsOnly, Qt::LeftButton);
    for (int row = 0; row < list()->topLevelItemCount(); ++row)
        EXPECT_EQ(list()->topLevelItem(row)->isHidden(), text(list()->topLevelItem(row)->text(0)) != "错误") << row;
    QTest::mouseClick(form().chkErrorsOnly, Qt::LeftButton);

    // A click on the record column's header sorts by number.
    QHeaderView* header = list()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(ostrel::CheckForm::ColRecord) + 5, header->height() / 2));
    int last = -1;
    for (int row = 0; row < list()->topLevelItemCount(); ++row) {
        const QVariant v = list()->topLevelItem(row)->data(ostrel::CheckForm::ColRecord, Qt::DisplayRole);
        if (!v.isValid()) continue;
        EXPECT_LE(last, v.toInt()) << row;
        last = v.toInt();
    }

    // The user mends the upgrade in the troop editor; "check again" no longer finds it.
    doubleClick(lineOf(ostrel::CheckTable::Troops, 5, "upgrade2"));
    QTest::keyClicks(shell->form1().upgrade2Text, "0");
    QTest::keyClick(shell->form1().upgrade2Text, Qt::Key_Return); // stored when the box is left
    EXPECT_EQ(shell->session().troops.gTroops[5].upgrade2, "0");
    QTest::mouseClick(form().cmdCheckAgain, Qt::LeftButton);
    EXPECT_EQ(lineOf(ostrel::CheckTable::Troops, 5, "upgrade2"), nullptr);
    EXPECT_EQ(shell->moduleCheck().report().errors, errors - 1);
}

TEST_F(CheckWindowTest, CaptionsAndSentencesFollowTheLanguage) {
    startFaultyDemo();
    shell->form2().cmdLanguage[1]->click();
    QTest::mouseClick(form().cmdCheckAgain, Qt::LeftButton);
    EXPECT_EQ(text(form().windowTitle()), "Module check");
    EXPECT_EQ(caption(form().cmdCheckAgain), "Check again");
    EXPECT_EQ(caption(shell->form2().cmdCheckModule), "Module check");
    QTreeWidgetItem* line = lineOf(ostrel::CheckTable::Troops, 5, "upgrade2");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(text(line->text(ostrel::CheckForm::ColText)),
              "The upgrade target names no troop: it is beyond the last troop of troops.txt.");
    EXPECT_EQ(text(line->text(ostrel::CheckForm::ColSeverity)), "error");
}

TEST_F(CheckWindowTest, BeforeAnOpenItSaysNoModuleIsLoaded) {
    copyDemo();
    writeSettings();
    start();
    QTest::mouseClick(shell->form2().cmdCheckModule, Qt::LeftButton);
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(text(form().labSummary->text()), "还没有读取模组：请先点[读取TXT]。");
}

} // namespace
} // namespace ostrel_test
