// Unsaved changes, undo and redo through the real windows: keys and clicks as a user gives
// them, questions answered through the dialog seam, files compared byte for byte.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>

#include <optional>

#include "core/module_check/module_check.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/items/form3.h"
#include "windows/kit/undo_menu.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_form.h"
#include "windows/troops/form1.h"
#include "windows/troops/troop_editor.h"

namespace ostrel_test {
namespace {

using foundation_test::readBytes;
using Answer = foundation::Dialogs::Answer;

class UndoTest : public ShellTest {
  protected:
    ostrel::Form1& f1() { return shell->form1(); }
    ostrel::EditorSession& session() { return shell->session(); }
    std::string file(const char* name) { return readBytes(moduleDir() / name); }

    static void activate(QWidget& w) {
        w.show();
        w.raise();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
    }
    // A click on the troop's line (the list starts in the file's order).
    void selectTroop(int t) {
        clickLine(f1().tpslist, t);
        ASSERT_EQ(shell->troopEditor().selectedTroop(), t);
    }
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    static void clickTab(QTabBar* bar, int tab) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    static void undo(QWidget& w) { QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier); }
    static void redo(QWidget& w) { QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier); }
    static void redoShift(QWidget& w) { QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    std::string undoText(int menu = 0) { return text(shell->undoMenu(menu).undoAction->text()); }

    // Shows an editor through its control panel button (0 templates, 1 troops, 2 items, 3 tester).
    void showWindow(int button, QWidget& w) {
        click(shell->form2().cmdChangeForm[static_cast<std::size_t>(button)]);
        activate(w);
    }
    void saveByClick() { click(shell->form2().cmdSave); }
    // The template editor shown, a template with room clicked, troop 3 added as a member of
    // 1 to 5 by clicks and keys; the template's number (-1 when none has room).
    int addMemberByClicks() {
        ostrel::PTForm& pt = shell->ptForm();
        showWindow(0, pt);
        const int room = templateWithRoom();
        if (room <= 0) return -1;
        clickLine(pt.ptlist, room);
        clickLine(pt.troopsPicker, 3);
        typeInto(pt.trpsMin, "1");
        typeInto(pt.trpsMax, "5");
        click(pt.cmdAddTroopAsMember[0]);
        return room;
    }
    // A template with room for one more member.
    int templateWithRoom() {
        const auto& t = session().partyTemplates;
        for (int i = 1; i < t.gPTCount; ++i) {
            int used = 0;
            for (const auto& m : t.gPartyTemplates[static_cast<std::size_t>(i)].members) used += m.troop >= 0;
            if (used < 6) return i;
        }
        return -1;
    }
};

TEST_F(UndoTest, TroopEditsUndoneAndRedoneByKeysEndByteIdentical) {
    startDemoAndOpen();
    const std::string before = file("troops.txt");
    activate(f1());
    selectTroop(2);
    const int t = shell->troopEditor().selectedTroop();
    ASSERT_GE(t, 0);
    const std::string id = session().troops.gTroops[static_cast<std::size_t>(t)].id;
    const QString strength = f1().txtStr->text();
    EXPECT_FALSE(f1().isWindowModified());

    typeInto(f1().txtStr, "77"); // two keys and Return: one step
    EXPECT_EQ(session().troops.gTroops[static_cast<std::size_t>(t)].strength, 77);
    EXPECT_EQ(undoText(), "撤销: strength of " + id);
    EXPECT_TRUE(f1().isWindowModified());
    // Typed but not stored yet (the box not left): Ctrl+Z in the box takes back the typing only.
    const std::size_t stepsTyped = session().edits.steps().size();
    QTest::keyClick(f1().txtStr, Qt::Key_End);
    QTest::keyClicks(f1().txtStr, "5");
    QTest::keyClick(f1().txtStr, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f1().txtStr->text(), QStringLiteral("77"));
    EXPECT_EQ(session().edits.steps().size(), stepsTyped);
    // Each value stored by leaving the box is a step of its own; Ctrl+Z in the left box undoes it.
    typeInto(f1().txtStr, "78");
    EXPECT_EQ(session().edits.steps().size(), stepsTyped + 1);
    QTest::keyClick(f1().txtStr, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(session().troops.gTroops[static_cast<std::size_t>(t)].strength, 77);
    EXPECT_EQ(f1().txtStr->text(), QStringLiteral("77"));
    clickTab(f1().TabStrip2, 1);
    click(f1().troopsFlagChkBox[0]);
    clickTab(f1().TabStrip2, 0);
    clickLine(f1().itmpicker, 5);
    click(f1().itmadd);
    clickTab(f1().TabStrip2, 2);
    click(f1().cmdSkillBT);
    const std::size_t steps = session().edits.steps().size();
    ASSERT_GE(steps, 3u) << "strength, flag and inventory at least";

    for (std::size_t i = 0; i < steps; ++i) undo(f1());
    EXPECT_FALSE(f1().isWindowModified()) << "undone back to the file";
    EXPECT_EQ(f1().txtStr->text(), strength) << "the shown troop follows";
    redo(f1());
    EXPECT_EQ(f1().txtStr->text(), QStringLiteral("77"));
    EXPECT_TRUE(f1().isWindowModified());
    redoShift(f1());
    EXPECT_EQ(session().edits.steps().size(), 2u);
    undo(f1());
    undo(f1());
    EXPECT_EQ(undoText(), "撤销");
    EXPECT_FALSE(shell->undoMenu(0).undoAction->isEnabled());

    saveByClick();
    EXPECT_TRUE(file("troops.txt") == before);
}

TEST_F(UndoTest, ItemCopiesAndTypingAreOneStepEachAndUndoneToTheFile) {
    startDemoAndOpen();
    const std::string before = file("item_kinds1.txt");
    ostrel::Form3& f3 = shell->form3();
    showWindow(2, f3);
    clickLine(f3.itmlist, 3);
    const int count = session().items.gItemCount;
    typeInto(f3.Tprice, "1234");
    click(f3.cmdCopyItem[2]); // 32 copies
    EXPECT_EQ(session().items.gItemCount, count + 32);
    EXPECT_TRUE(f3.isWindowModified());
    undo(f3);
    EXPECT_EQ(session().items.gItemCount, count) << "the 32 copies are one step";
    EXPECT_EQ(f3.itmlist->count(), count);
    undo(f3);
    EXPECT_FALSE(f3.isWindowModified());
    saveByClick();
    EXPECT_TRUE(file("item_kinds1.txt") == before);
}

TEST_F(UndoTest, TemplateMemberAndModuleTesterCommandsUndoneToTheFiles) {
    startDemoAndOpen();
    const std::string troopsBefore = file("troops.txt");
    const std::string itemsBefore = file("item_kinds1.txt");
    const std::string ptBefore = file("party_templates.txt");
    ostrel::PTForm& pt = shell->ptForm();
    const int room = addMemberByClicks();
    ASSERT_GT(room, 0);
    EXPECT_TRUE(pt.isWindowModified());

    ostrel::ModTesterForm& mt = shell->modTesterForm();
    showWindow(3, mt);
    // The demo has no horse of requirement 1: said so, nothing changed, no step.
    click(mt.cmdMoreHorse);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], "没有可给的马（类型为马、需求为1的物品），没有做任何修改。");
    dialogs.answers = {true, false}; // go on; do not save now
    click(mt.cmdBT1);
    ASSERT_GE(dialogs.questions().size(), 1u);
    const std::string asked = dialogs.questions()[0];
    const std::string ammo = std::to_string(session().edits.steps().back().count);
    EXPECT_NE(asked.find("这将修改 " + ammo + " 条记录"), std::string::npos) << asked;
    dialogs.answers = {true, false};
    click(mt.cmdWeakeningFood);
    EXPECT_EQ(session().edits.steps().size(), 3u) << "each command one step";
    EXPECT_TRUE(mt.isWindowModified());

    for (int i = 0; i < 3; ++i) undo(mt);
    EXPECT_FALSE(mt.isWindowModified());
    EXPECT_FALSE(pt.isWindowModified());
    saveByClick();
    EXPECT_TRUE(file("troops.txt") == troopsBefore);
    EXPECT_TRUE(file("item_kinds1.txt") == itemsBefore);
    EXPECT_TRUE(file("party_templates.txt") == ptBefore);
}

TEST_F(UndoTest, ReopenQuitAndModuleChangeAskSaveDiscardOrCancel) {
    startDemoAndOpen();
    const std::string before = file("troops.txt");
    activate(f1());
    selectTroop(1);
    typeInto(f1().txtStr, "66");
    ostrel::TroopRecord& shown = session().troops.gTroops[1];
    ASSERT_EQ(shown.strength, 66);

    // Cancel: nothing happens.
    click(shell->form2().Cmd_Open);
    click(shell->form2().cmdQuit);
    click(shell->form2().cmdSelectMod[0]);
    const auto asked = dialogs.threeWayQuestions();
    ASSERT_EQ(asked.size(), 3u);
    for (const auto& q : asked) EXPECT_NE(q.find("troops.txt"), std::string::npos) << q;
    EXPECT_EQ(dialogs.threeWayButtons[0], (std::pair<std::string, std::string>{"保存", "不保存"}));
    EXPECT_EQ(dialogs.endProgramCalls, 0);
    EXPECT_TRUE(dialogs.texts("openFile").empty()) << "no module dialog after Cancel";
    EXPECT_EQ(session().troops.gTroops[1].strength, 66);
    EXPECT_TRUE(f1().isWindowModified());

    // Discard: the files are read again as they are.
    dialogs.threeWayAnswers = {Answer::Second};
    click(shell->form2().Cmd_Open);
    EXPECT_NE(session().troops.gTroops[1].strength, 66);
    EXPECT_FALSE(f1().isWindowModified());
    EXPECT_TRUE(file("troops.txt") == before);

    // Save: written first, then read again.
    activate(f1());
    selectTroop(1);
    typeInto(f1().txtStr, "66");
    dialogs.threeWayAnswers = {Answer::First};
    click(shell->form2().Cmd_Open);
    EXPECT_EQ(session().troops.gTroops[1].strength, 66);
    EXPECT_FALSE(file("troops.txt") == before);

    // Nothing unsaved: no question.
    const auto questions = dialogs.threeWayQuestions().size();
    click(shell->form2().cmdQuit);
    EXPECT_EQ(dialogs.threeWayQuestions().size(), questions);
    EXPECT_EQ(dialogs.endProgramCalls, 1);
}

TEST_F(UndoTest, ARefusedSaveIsReportedAsNotSavedAndAGoodSaveClearsTheError) {
    startDemoAndOpen();
    const std::string before = file("troops.txt");
    activate(f1());
    selectTroop(1);
    typeInto(f1().txtStr, "66");
    // troops.txt turned into a link out of the module: the save refuses every file.
    const fs::path outside = dir.path() / "outside-troops.txt";
    fs::copy_file(moduleDir() / "troops.txt", outside);
    fs::remove(moduleDir() / "troops.txt");
    std::error_code linkError;
    fs::create_symlink(outside, moduleDir() / "troops.txt", linkError);
    if (linkError) GTEST_SKIP() << "no symbolic links here: " << linkError.message();
    saveByClick();
    const std::string report = text(shell->form2().Inform_lab->text());
    EXPECT_NE(report.find("未保存： item_kinds1.txt, troops.txt, party_templates.txt"), std::string::npos) << report;
    EXPECT_EQ(report.find("已保存"), std::string::npos) << report;
    EXPECT_EQ(report.find("ok"), std::string::npos) << report;
    EXPECT_FALSE(text(shell->form2().labDebugMsg->text()).empty());
    EXPECT_TRUE(file("troops.txt") == before);
    EXPECT_TRUE(f1().isWindowModified()) << "still unsaved";

    fs::remove(moduleDir() / "troops.txt");
    fs::copy_file(outside, moduleDir() / "troops.txt");
    saveByClick();
    EXPECT_EQ(text(shell->form2().Inform_lab->text()),
              "已保存： item_kinds1.txt, troops.txt, party_templates.txt");
    EXPECT_EQ(caption(shell->form2().labDebugMsg), caption(shell->form2().labMsg)) << "the error is gone";
    EXPECT_FALSE(f1().isWindowModified());
}

// Closing the editor while a box is being typed into: the box is left while the windows
// close, and what leaving it does must still find the session there.
TEST_F(UndoTest, ClosingTheEditorWhileABoxHasFocusLeavesItSafely) {
    startDemoAndOpen();
    activate(f1());
    selectTroop(1);
    f1().txtStr->setFocus();
    QTest::keyClicks(f1().txtStr, "6");
    ASSERT_EQ(QApplication::focusWidget(), f1().txtStr);
    shell.reset();
    SUCCEED() << "no access to a destroyed session";
}

TEST_F(UndoTest, PartySizeCommandKeepsUnsavedTemplateEdits) {
    startDemoAndOpen();
    ostrel::PTForm& pt = shell->ptForm();
    const int room = addMemberByClicks();
    ASSERT_GT(room, 0);
    const auto members = session().partyTemplates.gPartyTemplates[static_cast<std::size_t>(room)].members;

    ostrel::ModTesterForm& mt = shell->modTesterForm();
    showWindow(3, mt);
    dialogs.answers = {true};
    click(mt.cmdMoreP);
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_NE(dialogs.questions()[0].find("未保存的部队模板修改"), std::string::npos);
    // The sizes are a change of the table, saved at once with the unsaved edit.
    const auto& after = session().partyTemplates.gPartyTemplates[static_cast<std::size_t>(room)].members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(after[i].troop, members[i].troop) << i;
        if (members[i].troop >= 0) {
            EXPECT_EQ(after[i].maxCount, members[i].maxCount * 10) << i;
        }
    }
    EXPECT_FALSE(pt.isWindowModified()) << "the file holds the table, the edit included";
    // One undo takes the sizes back; the edit is unsaved again.
    undo(mt);
    EXPECT_EQ(session().partyTemplates.gPartyTemplates[static_cast<std::size_t>(room)].members[0].maxCount,
              members[0].maxCount);
    EXPECT_TRUE(pt.isWindowModified()) << "the edit is not in the file any more";
}

// A new template with its spawn trigger, undone and redone by keys: every module file goes back
// to its bytes and forward again, and the module check finds nothing it did not find before.
TEST_F(UndoTest, NewTemplateWithItsTriggerIsOneStepForEveryFile) {
    startDemoAndOpen();
    const char* files[] = {"party_templates.txt", "triggers.txt", "Ostrel_Mod.ini"};
    auto state = [&] {
        std::vector<std::optional<std::string>> out;
        for (const char* f : files)
            out.push_back(fs::exists(moduleDir() / f) ? std::optional<std::string>(file(f)) : std::nullopt);
        return out;
    };
    auto findings = [&] {
        std::vector<std::string> out;
        for (const auto& f : ostrel::CheckModule(session()).findings) out.push_back(ostrel::FindingLine(f));
        return out;
    };
    const auto opened = state();
    const auto openedFindings = findings();

    ostrel::PTForm& pt = shell->ptForm();
    showWindow(0, pt);
    clickLine(pt.ptlist, 12);
    click(pt.cmdCopyForNewParty);
    const int count = session().partyTemplates.gPTCount;
    click(pt.cmdAddTrigger);
    ASSERT_FALSE(dialogs.questions().empty());
    const std::string asked = dialogs.questions().back();
    for (const char* f : files) EXPECT_NE(asked.find(f), std::string::npos) << f << ": " << asked;
    ASSERT_EQ(session().partyTemplates.gPTCount, count + 1);
    EXPECT_FALSE(pt.isWindowModified());
    const auto written = state();
    for (std::size_t i = 0; i < std::size(files); ++i) EXPECT_NE(written[i], opened[i]) << files[i];
    EXPECT_EQ(findings(), openedFindings);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo(pt);
        EXPECT_EQ(session().partyTemplates.gPTCount, count);
        EXPECT_EQ(state(), opened);
        EXPECT_FALSE(pt.isWindowModified());
        EXPECT_EQ(findings(), openedFindings);
        redo(pt);
        EXPECT_EQ(session().partyTemplates.gPTCount, count + 1);
        EXPECT_EQ(state(), written);
        EXPECT_FALSE(pt.isWindowModified());
        EXPECT_EQ(findings(), openedFindings);
    }
    // Undone, then saved: the save writes the table without the template, the trigger is gone.
    undo(pt);
    saveByClick();
    EXPECT_EQ(state(), opened);
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
}

// Party sizes scaled, saved by the save button, and read again: the file keeps the sizes.
TEST_F(UndoTest, PartySizesScaledThenSavedThenReopened) {
    startDemoAndOpen();
    const auto before = session().partyTemplates.gPartyTemplates[1].members[0];
    ostrel::ModTesterForm& mt = shell->modTesterForm();
    showWindow(3, mt);
    typeInto(mt.txtMoreP[0], "2");
    typeInto(mt.txtMoreP[1], "3");
    dialogs.answers = {true};
    click(mt.cmdMoreP);
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_NE(dialogs.questions()[0].find("party_templates.txt"), std::string::npos);
    saveByClick();
    reopenDiscarding();
    const auto& after = session().partyTemplates.gPartyTemplates[1].members[0];
    EXPECT_EQ(after.minCount, before.minCount * 2);
    EXPECT_EQ(after.maxCount, before.maxCount * 3);
}

// A patch, then another program writes menus.txt: undo names the file and asks; Cancel keeps
// the other program's bytes and the step, OK writes the file as it was before the patch. A
// second patch of the same file says it is applied and writes nothing.
TEST_F(UndoTest, UndoOfAPatchAsksWhenTheFileChangedOnDisk) {
    startDemoAndOpen();
    const std::string menus = file("menus.txt");
    ostrel::ModTesterForm& mt = shell->modTesterForm();
    showWindow(3, mt);
    dialogs.answers = {true};
    click(mt.cmdQuickCenterImprove);
    const std::string patched = file("menus.txt");
    ASSERT_NE(patched, menus);
    dialogs.answers = {true};
    click(mt.cmdQuickCenterImprove);
    EXPECT_EQ(file("menus.txt"), patched);
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_NE(dialogs.messages().back().find("menus.txt"), std::string::npos) << dialogs.messages().back();
    EXPECT_EQ(session().edits.steps().size(), 1u);

    const std::string theirs = patched + "menu_extra 0 x none 0 0\r\n";
    foundation_test::writeBytes(moduleDir() / "menus.txt", theirs);
    const std::size_t asked = dialogs.questions().size();
    dialogs.answers = {false};
    undo(mt);
    ASSERT_EQ(dialogs.questions().size(), asked + 1);
    EXPECT_NE(dialogs.questions().back().find("menus.txt"), std::string::npos);
    EXPECT_EQ(file("menus.txt"), theirs);
    EXPECT_TRUE(session().canUndo());
    dialogs.answers = {true};
    undo(mt);
    EXPECT_EQ(file("menus.txt"), menus);
    EXPECT_FALSE(session().canUndo());
}

TEST_F(UndoTest, APendingNewTroopAtSaveIsAcceptedDroppedOrTheSaveCancelled) {
    startDemoAndOpen();
    const std::string before = file("troops.txt");
    const int count = session().troops.gTroopCount;
    activate(f1());
    selectTroop(1);
    typeInto(f1().txtStr, "66");
    click(f1().cmdCopyForNewTroop);
    ASSERT_TRUE(shell->troopEditor().gNewTroopPending);

    saveByClick(); // Cancel: nothing written
    ASSERT_EQ(dialogs.threeWayQuestions().size(), 1u);
    EXPECT_NE(dialogs.threeWayQuestions()[0].find("新兵种尚未确认加入"), std::string::npos);
    EXPECT_EQ(dialogs.threeWayButtons[0], (std::pair<std::string, std::string>{"加入", "丢弃"}));
    EXPECT_TRUE(shell->troopEditor().gNewTroopPending);
    EXPECT_TRUE(file("troops.txt") == before);
    undo(f1());
    EXPECT_EQ(dialogs.messages().size(), 1u) << "undo waits for the new troop";

    dialogs.threeWayAnswers = {Answer::First};
    saveByClick();
    EXPECT_EQ(session().troops.gTroopCount, count + 1);
    EXPECT_FALSE(file("troops.txt") == before);
    EXPECT_FALSE(f1().isWindowModified());
    undo(f1()); // the accepted troop is one step
    EXPECT_EQ(session().troops.gTroopCount, count);
    EXPECT_TRUE(f1().isWindowModified());
    undo(f1());
    saveByClick();
    EXPECT_TRUE(file("troops.txt") == before);
}

} // namespace
} // namespace ostrel_test
