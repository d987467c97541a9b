// A seeded random walk through the troop and item editors as a user: clicks on list lines,
// the arrow keys, good and bad values typed into boxes and left by Return or Tab, the
// proficiency buttons, new records, undo and redo. After every action each field shows what
// its render gives for the stored record (or is empty and disabled when none is shown) and the
// window's unsaved mark is the session's. A save at the end writes what the session holds.
//
// CI runs a few hundred actions per editor. A longer walk (any seed):
//   OSTREL_WALK_STEPS=20000 OSTREL_WALK_SEED=7 QT_QPA_PLATFORM=offscreen build/ci/tests/apps/ostrel/ostrel_undo_test --gtest_filter='Walk*'

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/items/item_ops.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/control_panel/form2.h"
#include "windows/items/form3.h"
#include "windows/items/item_editor.h"
#include "windows/troops/form1.h"
#include "windows/troops/troop_editor.h"

namespace ostrel_test {
namespace {

// Returns the default only when the variable is unset or empty; any other text goes through atoi,
// so a value that is not a number gives 0 (a seed of 0, or a walk of no steps) rather than the
// default.
int envNumber(const char* name, int dflt) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : dflt;
}

// Each test gets its own fixture, so both walks start their generator from the same seed and a
// failing run repeats exactly when given the same OSTREL_WALK_SEED and OSTREL_WALK_STEPS.
class WalkTest : public ShellTest {
  protected:
    std::mt19937 random{static_cast<unsigned>(envNumber("OSTREL_WALK_SEED", 1))};
    const int steps = envNumber("OSTREL_WALK_STEPS", 300);

    // Draws uniformly from 0..n-1. For n <= 0 it returns 0 without drawing, so an empty list does
    // not throw. The draw it skips also shifts every later choice of the walk. For example,
    // pick(2) is 0 or 1, and pick(7) indexes one of the seven proficiency buttons.
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random); }
    Qt::Key leaveKey() { return pick(2) ? Qt::Key_Return : Qt::Key_Tab; }
    std::string goodNumber() { return std::to_string(pick(100)); }
    // The five texts cover a letter, a negative, a value too large, a fraction and an empty box.
    // pick(5) indexes all of them.
    std::string badNumber() {
        static const char* const bad[] = {"x", "-5", "99999999", "1.5", ""};
        return bad[pick(5)];
    }
    // Undo and redo by their keys in the active window.
    static void keys(QWidget& w, Qt::Key key) {
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, key, Qt::ControlModifier);
    }
    // Clicks the centre of the tab's rectangle, so the page changes through the tab bar's own
    // mouse handling, as it would for a user.
    static void clickTab(QTabBar* bar, int tab) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
    }
};

// Every field of the troop editor against troop `shown` (-1: none).
void expectTroopView(ostrel::EditorShell& shell, const std::string& step) {
    SCOPED_TRACE(step);
    ostrel::Form1& f = shell.form1();
    const int shown = shell.troopEditor().shownTroop();
    std::vector<std::pair<QLineEdit*, std::string>> boxes;
    // With no record shown, every box must be empty and every edit page disabled.
    if (shown < 0) {
        for (QLineEdit* b : {f.tpsID, f.tpsName, f.tpsPName, f.txtLevel, f.txtStr, f.txtAgi, f.txtInt, f.txtCha,
                             f.upgrade1Text, f.upgrade2Text})
            EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
        for (auto* page : f.edittabs) EXPECT_FALSE(page->isEnabled());
    } else {
        // at() rather than [] turns a shown index past the table into a test failure instead of
        // undefined behaviour.
        const auto& r = shell.session().troops.gTroops.at(static_cast<std::size_t>(shown));
        boxes = {{f.tpsID, r.id},
                 {f.tpsName, r.name},
                 {f.tpsPName, r.pluralName},
                 {f.txtLevel, std::to_string(r.level)},
                 {f.txtStr, std::to_string(r.strength)},
                 {f.txtAgi, std::to_string(r.agility)},
                 {f.txtInt, std::to_string(r.intelligence)},
                 {f.txtCha, std::to_string(r.charisma)},
                 {f.upgrade1Text, r.upgrade1},
                 {f.upgrade2Text, r.upgrade2}};
        // The seven proficiency boxes are compared one by one with the record's seven wp values.
        for (std::size_t i = 0; i < 7; ++i) boxes.emplace_back(f.txtWP[i], r.wp[i]);
        for (const auto& [box, value] : boxes) EXPECT_EQ(box->text().toStdString(), value) << box->objectName().toStdString();
        // Only the first page is checked for being enabled when a record is shown.
        EXPECT_TRUE(f.edittabs[0]->isEnabled());
    }
    // Checked in both branches: the window's modified mark must match the session's unsaved state
    // for the troop table after every action.
    EXPECT_EQ(f.isWindowModified(), shell.session().unsaved(ostrel::TableKind::Troops));
}

TEST_F(WalkTest, TroopEditorShowsTheStoredRecordAfterEveryAction) {
    startDemoAndOpen();
    ostrel::Form1& f = shell->form1();
    f.activateWindow(); // Tab leaves a box of the active window
    QApplication::setActiveWindow(&f);
    QLineEdit* numbers[] = {f.txtLevel, f.txtStr, f.txtAgi, f.txtInt, f.txtCha};
    // The walk stops early after a fatal failure, so one broken state does not pile up hundreds of
    // failures after it.
    for (int n = 0; n < steps && !HasFatalFailure(); ++n) {
        // Ten actions. Cases 0 and 1 share the list click and cases 3 and 4 share typing, so each
        // of those is drawn twice as often as the others.
        const int action = pick(10);
        std::string step = "step " + std::to_string(n) + " action " + std::to_string(action);
        // Sampled before the action, so actions that need a shown record are skipped (and only the
        // view is checked) when none is shown.
        const bool shown = shell->troopEditor().shownTroop() >= 0;
        switch (action) {
        case 0:
        case 1:
            clickLine(f.tpslist, pick(f.tpslist->count()));
            break;
        case 2:
            f.tpslist->setFocus();
            // Up on the first line or Down on the last one is part of the walk. The view must
            // still match whatever line the list ends on.
            QTest::keyClick(f.tpslist, pick(2) ? Qt::Key_Down : Qt::Key_Up);
            break;
        case 3:
        case 4:
            if (!shown) break;
            // The five number boxes sit on the first page, which another action may have left
            // hidden, so that page is shown before typing.
            clickTab(f.TabStrip2, 0);
            step += " typed";
            // Action 3 types a number from 0 to 99, action 4 one of the bad texts. Either is left
            // by Return or Tab at random.
            typeInto(numbers[pick(5)], QString::fromStdString(action == 3 ? goodNumber() : badNumber()), leaveKey());
            break;
        case 5:
            if (!shown) break;
            // Page 3 holds the proficiency buttons. Either an add button or a set button is
            // clicked, for one of the seven proficiencies.
            clickTab(f.TabStrip2, 3);
            QTest::mouseClick(pick(2) ? f.cmdWPAdd[static_cast<std::size_t>(pick(7))]
                                      : f.cmdWP1[static_cast<std::size_t>(pick(7))],
                              Qt::LeftButton);
            break;
        case 6:
            // Undo and redo are sent even when there is nothing to undo or redo. The view must
            // then stay as it is.
            keys(f, Qt::Key_Z);
            break;
        case 7:
            keys(f, Qt::Key_Y);
            break;
        case 8:
            // New troop: copy, then accept; or drop when one is pending (buttons of the base tab).
            if (!shown) break;
            clickTab(f.TabStrip2, 0);
            // Dropping is only possible while a new troop is pending, and happens half the time
            // then. Otherwise the copy button is clicked, which either copies or accepts the
            // pending troop.
            if (shell->troopEditor().gNewTroopPending && pick(2)) {
                QTest::mouseClick(f.cmdDelNewTroop, Qt::LeftButton);
                step += " drop";
            } else {
                QTest::mouseClick(f.cmdCopyForNewTroop, Qt::LeftButton);
                step += " copy/accept";
            }
            break;
        case 9:
            if (!shown) break;
            clickTab(f.TabStrip2, 0);
            // Two times in three the name is unique to the step (for example Walker42 at step 42).
            // Otherwise it is a name with a space in it.
            typeInto(f.tpsName, pick(3) ? QStringLiteral("Walker") + QString::number(n) : QStringLiteral("two words"),
                     leaveKey());
            break;
        }
        // Runs after every step, including the steps that did nothing, so a skipped action is also
        // checked against the stored record.
        expectTroopView(*shell, step);
    }
    // A pending new troop is accepted (the save asks), then the save writes the tables as they
    // stand.
    dialogs.threeWayAnswers = {foundation::Dialogs::Answer::First};
    // The save is clicked on the control panel, not on the troop window.
    QTest::mouseClick(shell->form2().cmdSave, Qt::LeftButton);
    dialogs.threeWayAnswers.clear();
    // Taken after the save, because accepting a pending troop during the save may still change the
    // table.
    const auto expected = shell->session().troops.gTroops;
    const int count = shell->session().troops.gTroopCount;
    EXPECT_FALSE(shell->troopEditor().gNewTroopPending);
    EXPECT_FALSE(shell->session().anyUnsaved());
    // The session is reloaded from the written files, so the comparison below reads what was
    // saved, not what was held in memory.
    reopenDiscarding();
    // Fatal, since the loop below indexes both tables up to this count.
    ASSERT_EQ(shell->session().troops.gTroopCount, count);
    // Only the id, name, level, strength, charisma and proficiencies are compared after the
    // reload.
    for (int t = 0; t < count; ++t) {
        const auto& a = shell->session().troops.gTroops[static_cast<std::size_t>(t)];
        const auto& b = expected[static_cast<std::size_t>(t)];
        EXPECT_EQ(a.id, b.id) << t;
        EXPECT_EQ(a.name, b.name) << t;
        EXPECT_EQ(a.level, b.level) << t;
        EXPECT_EQ(a.strength, b.strength) << t;
        EXPECT_EQ(a.charisma, b.charisma) << t;
        EXPECT_EQ(a.wp, b.wp) << t;
    }
}

// Every field of the item editor against item `shown` (-1: none).
void expectItemView(ostrel::EditorShell& shell, const std::string& step) {
    SCOPED_TRACE(step);
    ostrel::Form3& f = shell.form3();
    const int shown = shell.itemEditor().gItemIndex();
    if (shown < 0) {
        // The empty check covers the first mesh-name box only, Tmdlnm[1].
        for (QLineEdit* b : {f.Tdbnm, f.Tdisnm, f.Tprice, f.Tweight, f.Tabundance, f.THead, f.T_mdl, f.Tmdlnm[1]})
            EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
        for (auto* page : f.edittabs) EXPECT_FALSE(page->isEnabled());
    } else {
        const auto& it = shell.session().items.gItems.at(static_cast<std::size_t>(shown));
        // The type box is compared with the item's flags text.
        const std::vector<std::pair<QLineEdit*, std::string>> boxes = {
            {f.Tdbnm, it.id},
            {f.Tdisnm, it.name},
            {f.Tprice, std::to_string(it.price)},
            {f.Tweight, it.weight},
            {f.Tabundance, std::to_string(it.abundance)},
            {f.THead, std::to_string(it.headArmor)},
            {f.T_mdl, std::to_string(it.meshCount)},
            {f.Titmtype, it.flags}};
        for (const auto& [box, value] : boxes) EXPECT_EQ(box->text().toStdString(), value) << box->objectName().toStdString();
        // The mesh-name boxes start at index 1, so box i shows meshNames[i - 1]. For example, box
        // 15 shows the 15th name, meshNames[14].
        for (int i = 1; i < 16; ++i)
            EXPECT_EQ(f.Tmdlnm[static_cast<std::size_t>(i)]->text().toStdString(),
                      it.meshNames[static_cast<std::size_t>(i - 1)])
                << i;
        EXPECT_TRUE(f.edittabs[0]->isEnabled());
    }
    EXPECT_EQ(f.isWindowModified(), shell.session().unsaved(ostrel::TableKind::Items));
}

TEST_F(WalkTest, ItemEditorShowsTheStoredRecordAfterEveryAction) {
    startDemoAndOpen();
    // The third form button opens the item editor, which the walk then drives.
    shell->form2().cmdChangeForm[2]->click();
    ostrel::Form3& f = shell->form3();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    // Only these three boxes are typed into, and all of them are on the first page.
    QLineEdit* numbers[] = {f.Tprice, f.Tabundance, f.THead};
    for (int n = 0; n < steps && !HasFatalFailure(); ++n) {
        // Eight actions here. Cases 0–1 and 3–4 again share their work, doubling the weight of
        // list clicks and typing.
        const int action = pick(8);
        std::string step = "step " + std::to_string(n) + " action " + std::to_string(action);
        const bool shown = shell->itemEditor().gItemIndex() >= 0;
        switch (action) {
        case 0:
        case 1:
            // A type chosen in the type list can leave the item list empty, so a line is only
            // clicked when there is one.
            if (f.itmlist->count() > 0) clickLine(f.itmlist, pick(f.itmlist->count()));
            break;
        case 2:
            clickLine(f.itmTypeList, pick(f.itmTypeList->count()));
            break;
        case 3:
        case 4:
            if (!shown) break;
            clickTab(f.TabStrip2, 0);
            typeInto(numbers[pick(3)], QString::fromStdString(action == 3 ? goodNumber() : badNumber()), leaveKey());
            break;
        case 5:
            // The copy is clicked on one shown step in three, so the table grows more slowly than
            // the other actions change it.
            if (shown && pick(3) == 0) QTest::mouseClick(f.cmdCopyItem[0], Qt::LeftButton);
            break;
        case 6:
            keys(f, Qt::Key_Z);
            break;
        case 7:
            keys(f, Qt::Key_Y);
            break;
        }
        expectItemView(*shell, step);
    }
    // Taken before the save. Unlike the troop walk, no dialog is answered here, so the tables are
    // expected to be written as they stand.
    const int count = shell->session().items.gItemCount;
    const auto expected = shell->session().items.gItems;
    QTest::mouseClick(shell->form2().cmdSave, Qt::LeftButton);
    EXPECT_FALSE(shell->session().anyUnsaved());
    reopenDiscarding();
    // Fatal, for the same reason as in the troop walk: both tables are indexed up to this count.
    ASSERT_EQ(shell->session().items.gItemCount, count);
    for (int i = 0; i < count; ++i) {
        const auto& a = shell->session().items.gItems[static_cast<std::size_t>(i)];
        const auto& b = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(a.id, b.id) << i;
        EXPECT_EQ(a.price, b.price) << i;
        EXPECT_EQ(a.abundance, b.abundance) << i;
        EXPECT_EQ(a.headArmor, b.headArmor) << i;
    }
}

} // namespace
} // namespace ostrel_test
