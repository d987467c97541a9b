// The party template editor on the demo module: template selection, members, the new template
// with its spawn trigger, the dream team with the guardsmen and the summoned team.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/module_decode.h"
#include "core/module/line_file.h"
#include "core/party_templates/dream_team_files.h"
#include "core/party_templates/pt_ops.h"
#include "core/party_templates/trigger_file.h"
#include "windows/party_templates/pt_editor.h"
#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"

namespace ostrel_test {
namespace {

using foundation_test::readBytes;

// Fixture over ShellTest whose helpers reach the party template form, the editor session and the
// module files on disk. Tests either start the shell themselves or call openWindow before touching
// the form's lists.
class PTEditorTest : public ShellTest {
  protected:
    ostrel::PTForm& form() { return shell->ptForm(); }
    ostrel::EditorSession& session() { return shell->session(); }
    // Returns the session's record by reference, so a test sees every edit the form writes through
    // to it. at() throws on an index past the table instead of reading beyond it.
    ostrel::PartyTemplateRecord& pt(int i) {
        return session().partyTemplates.gPartyTemplates.at(static_cast<std::size_t>(i));
    }
    // Loads the demo module and opens the editor through the first form-change button of the
    // control panel.
    void openWindow() {
        startDemoAndOpen();
        shell->form2().cmdChangeForm[0]->click();
    }
    // Clears the picker first so an earlier pick cannot leak into the next add or join, then
    // selects exactly the given rows.
    void pick(std::initializer_list<int> rows) {
        form().troopsPicker->clearSelection();
        for (int r : rows)
            form().troopsPicker->item(r)->setSelected(true);
    }
    // Copies every line of a list widget in row order, for whole-list comparisons.
    static std::vector<std::string> lines(const QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    // Reads a key from Ostrel_Mod.ini in the module directory, where the trigger and new-party
    // records of these tests are checked.
    std::string registry(const std::string& section, const std::string& key) {
        return session().ini.ReadString((moduleDir() / "Ostrel_Mod.ini").string(), section, key);
    }
    // Re-reads the file from disk on each call through LineFile, so it reflects what the last
    // command wrote.
    std::vector<std::string> fileLines(const std::string& file) {
        const ostrel::LineFile f = ostrel::LineFile::FromBytes(readBytes(moduleDir() / file));
        std::vector<std::string> out;
        for (std::size_t i = 0; i < f.size(); ++i)
            out.push_back(f.line(i));
        return out;
    }
};

// Only start() is called, without the demo, since this checks only that the form was built with
// each named control and its first limits.
TEST_F(PTEditorTest, EveryControlExistsWithItsName) {
    start();
    const char* names[] = {"framePT", "ptlist", "TabStrip1", "edittabs", "txtID", "txtName", "txtMenu",
                           "txtFaction", "txtPersonality", "txtFlags", "labEdit", "cmdHELP", "PartyFrame",
                           "troopsList", "trpsMin", "trpsMax", "cmdAddTroopAsMember", "cmdRemoveTroop",
                           "AttribFrame", "txtLevel", "txtStr", "txtAgi", "txtInt", "txtCha", "troopMin",
                           "troopMax", "troopFlags", "cmdCopyForNewParty", "txtItemTxtID", "NPT_spawn_radius",
                           "NPT_num_parties_of_template", "NPT_spawn_time", "cmdAddTrigger", "cmdSaveNewParty",
                           "cmdDelNewParty", "NPT_conf", "cmdFiltrate", "troopsPicker", "Dream_list", "cmdJoinX",
                           "Dream_del", "cmdClear", "labDreamTeamCount", "cmdAddToGuardsman",
                           "cmdInsertToPartyTemplate", "cmdUpdateGuardsman"};
    // findChild matches by object name, and the name is streamed into the failure so a missing
    // control is identified.
    for (const char* n : names)
        EXPECT_NE(form().findChild<QWidget*>(QString::fromLatin1(n)), nullptr) << n;
    EXPECT_FALSE(form().cmdUpdateGuardsman->isEnabled());
    // The caps are 6 characters on the count box and 3 on the spawn-time box. Three digits fit the
    // 1 to 999 range the spawn boxes enforce later.
    EXPECT_EQ(form().trpsMin->maxLength(), 6);
    EXPECT_EQ(form().NPT_spawn_time->maxLength(), 3);
    EXPECT_TRUE(form().troopsPicker->selectionMode() == QAbstractItemView::ExtendedSelection);
}

TEST_F(PTEditorTest, SelectionShowsTheTemplateAndMembersAreAddedAndRemoved) {
    openWindow();
    form().ptlist->setCurrentRow(5);
    EXPECT_EQ(shell->ptEditor().shownTemplate(), 5);
    EXPECT_EQ(text(form().txtID->text()), pt(5).id);
    // The item text id of template 5 is compared as a fixed string.
    EXPECT_EQ(text(form().txtItemTxtID->text()), "576460752303423493");
    const int members = form().troopsList->count();
    ASSERT_GT(members, 0);
    form().troopsList->setCurrentRow(0);
    EXPECT_EQ(text(form().troopMin->text()), std::to_string(pt(5).members[0].minCount));

    // Picking troop 0 adds nothing; troop 4 is added with the box counts as member, then as
    // prisoner with the prisoner mark.
    typeInto(form().trpsMin, "2");
    typeInto(form().trpsMax, "3");
    pick({0});
    form().cmdAddTroopAsMember[0]->click();
    EXPECT_EQ(form().troopsList->count(), members);
    pick({4});
    // Index 1 of cmdAddTroopAsMember adds as prisoner. The new member takes slot index members,
    // the first free one, because used slots are packed at the front.
    form().cmdAddTroopAsMember[1]->click();
    ASSERT_EQ(form().troopsList->count(), members + 1);
    const auto& added = pt(5).members[static_cast<std::size_t>(members)];
    EXPECT_EQ(added.troop, 4);
    EXPECT_EQ(added.minCount, 2);
    EXPECT_EQ(added.maxCount, 3);
    EXPECT_EQ(added.flags, "1");
    EXPECT_EQ(text(form().troopsList->item(members)->text()), "4 瓦伦新兵 (2-3) " + shell->message(28));
    // The list is filled to six lines, and one more add must be refused with message 25.
    while (form().troopsList->count() < 6)
        form().cmdAddTroopAsMember[0]->click();
    form().cmdAddTroopAsMember[0]->click();
    EXPECT_EQ(dialogs.messages().back(), shell->message(25));

    // Removing member 2 packs the slots; the last member cannot go.
    const int third = pt(5).members[2].troop;
    form().troopsList->setCurrentRow(1);
    form().cmdRemoveTroop->click();
    EXPECT_EQ(pt(5).members[1].troop, third);
    EXPECT_EQ(pt(5).members[5].troop, -1);
    EXPECT_EQ(form().troopsList->count(), 5);
    // Members are removed from the top until one remains; the final remove is refused with message
    // 29 and the line stays.
    while (form().troopsList->count() > 1) {
        form().troopsList->setCurrentRow(0);
        form().cmdRemoveTroop->click();
    }
    form().troopsList->setCurrentRow(0);
    form().cmdRemoveTroop->click();
    EXPECT_EQ(dialogs.messages().back(), shell->message(29));
    EXPECT_EQ(form().troopsList->count(), 1);

    // A count box refuses 0, letters, "2.5" and a minimum above the maximum, shows the stored
    // value again, and stores a number in its shortest form.
    for (const char* bad : {"0", "x", "2.5", "25"}) {
        typeInto(form().trpsMin, bad);
        EXPECT_EQ(text(form().trpsMin->text()), "2") << bad;
        EXPECT_TRUE(ostrel::IsMarkedRefused(form().trpsMin)) << bad;
        EXPECT_NE(text(shell->form2().labDebugMsg->text()).find("trpsMin"), std::string::npos) << bad;
        EXPECT_EQ(setting("EditorConfig", "MinMenberCount"), "2") << bad;
    }
    // "003" is accepted as 3, which equals the maximum of 3, and the refused mark is cleared.
    typeInto(form().trpsMin, "003");
    EXPECT_EQ(text(form().trpsMin->text()), "3");
    EXPECT_FALSE(ostrel::IsMarkedRefused(form().trpsMin));
    EXPECT_EQ(setting("EditorConfig", "MinMenberCount"), "3");
}

TEST_F(PTEditorTest, MouseClicksSelectTemplatesMembersAndDreamTeamLines) {
    openWindow();
    // The form is shown so that clickLine and key presses land on visible lines.
    form().show();
    // Looks for the first template with at least two used members, so one line still remains after
    // a remove. The assert fails the test if the demo has none.
    int t = 0; // a template of two members or more
    while (t < session().partyTemplates.gPTCount && ostrel::UsedMemberCount(pt(t)) < 2) ++t;
    ASSERT_LT(t, session().partyTemplates.gPTCount);
    clickLine(form().ptlist, t);
    EXPECT_EQ(shell->ptEditor().shownTemplate(), t);
    EXPECT_EQ(text(form().txtID->text()), pt(t).id);
    ASSERT_GT(form().troopsList->count(), 1);
    clickLine(form().troopsList, 0);
    EXPECT_EQ(text(form().troopMin->text()), std::to_string(pt(t).members[0].minCount));
    EXPECT_FALSE(form().txtLevel->text().isEmpty());
    // The removed member leaves no trace in the frame.
    form().cmdRemoveTroop->click();
    EXPECT_TRUE(form().troopMin->text().isEmpty());
    EXPECT_TRUE(form().txtLevel->text().isEmpty());
    // The keys select too.
    form().ptlist->setFocus();
    // Down arrow moves the current row from t to t + 1, and the editor shows that template at
    // once.
    QTest::keyClick(form().ptlist, Qt::Key_Down);
    EXPECT_EQ(shell->ptEditor().shownTemplate(), t + 1);
    // Dream team: the clicked line is the one removed.
    form().TabStrip1->setCurrentIndex(1);
    // The dream team is cleared so the two joined troops make the whole list. In the default
    // order, picker row 4 is troop 4 and row 12 is troop 12.
    form().cmdClear->click();
    pick({4, 12});
    form().cmdJoinX->click();
    ASSERT_EQ(form().Dream_list->count(), 2);
    clickLine(form().Dream_list, 1);
    form().Dream_del->click();
    EXPECT_EQ(lines(form().Dream_list), (std::vector<std::string>{"  4[  0] 瓦伦新兵 "}));
    // A re-open: no template shown in the fields.
    reopenDiscarding();
    EXPECT_EQ(shell->ptEditor().shownTemplate(), -1);
    EXPECT_TRUE(form().txtID->text().isEmpty());
    EXPECT_EQ(form().troopsList->count(), 0);
}

// In level order the picker's rows no longer match troop numbers, so an add must use the troop
// printed on the line.
TEST_F(PTEditorTest, LevelOrderPicksTheTroopOfTheLineNotTheLineIndex) {
    openWindow();
    // Index 0 of cmdFiltrate switches to sort mode 1 and disables itself; index 1 brings back mode
    // 0.
    form().cmdFiltrate[0]->click(); // "等级排序"
    EXPECT_FALSE(form().cmdFiltrate[0]->isEnabled());
    EXPECT_EQ(shell->ptEditor().gPartySortMode, 1);
    int row = -1;
    // Finds the row starting with " 12 ", which is troop 12. The assert that it is not row 12
    // makes sure the order really moved it; otherwise the check would prove nothing.
    for (int i = 0; i < form().troopsPicker->count(); ++i)
        if (text(form().troopsPicker->item(i)->text()).rfind(" 12 ", 0) == 0) row = i;
    ASSERT_GE(row, 0);
    ASSERT_NE(row, 12);
    form().ptlist->setCurrentRow(5);
    // Template 5 is cut down to one member, so the add lands in slot 1.
    while (form().troopsList->count() > 1) {
        form().troopsList->setCurrentRow(0);
        form().cmdRemoveTroop->click();
    }
    typeInto(form().trpsMin, "1");
    typeInto(form().trpsMax, "4");
    pick({row});
    form().cmdAddTroopAsMember[0]->click();
    // On failure, the dialog messages and the list count are printed to show why the add was
    // refused.
    EXPECT_EQ(pt(5).members[1].troop, 12) << ::testing::PrintToString(dialogs.messages())
                                           << form().troopsList->count();
    form().cmdFiltrate[1]->click();
    EXPECT_EQ(shell->ptEditor().gPartySortMode, 0);
    // Back in mode 0, row 12 starts with troop 12 again.
    EXPECT_EQ(text(form().troopsPicker->item(12)->text()).rfind(" 12 ", 0), 0u);
}

// Must hold on the demo module: a copy kept with its spawn trigger, saved; the guardsmen twice
// give one guardsman trigger; the summoned team replaces the target line.
TEST_F(PTEditorTest, NewTemplateWithSpawnTriggerGuardsmenAndSummonedTeam) {
    // The steps build on each other: copy, spawn trigger, save, dream team, guardsman twice, then
    // summoned team. Each step checks the files on disk.
    openWindow();
    const std::vector<std::string> triggersBefore = fileLines("triggers.txt");
    ASSERT_EQ(triggersBefore[1], "5");
    form().ptlist->setCurrentRow(5);
    const std::string sourceId = pt(5).id;
    // Copying template 5 opens an unsaved template at index 18, one past the 18 existing, and adds
    // a 19th list line. Its id is the source id plus "copy5", and only this template gets an
    // editable txtID.
    form().cmdCopyForNewParty->click();
    EXPECT_TRUE(shell->ptEditor().gEditNewPartyFlag);
    EXPECT_EQ(shell->ptEditor().shownTemplate(), 18);
    EXPECT_EQ(form().ptlist->count(), 19);
    EXPECT_EQ(text(form().txtID->text()), sourceId + "copy5");
    EXPECT_TRUE(form().txtID->isEnabled());
    // The new template's line shows its own name, and follows a typed one.
    EXPECT_NE(text(form().ptlist->item(18)->text()).find(pt(18).name), std::string::npos);
    // Typed id and name go straight into record 18, while record 5 keeps its id.
    typeInto(form().txtID, "pt_demo_new");
    EXPECT_EQ(pt(18).id, "pt_demo_new");
    typeInto(form().txtName, "Fresh_Band");
    EXPECT_EQ(text(form().ptlist->item(18)->text()), " 18 Fresh_Band");
    typeInto(form().txtName, "Fresh Band"); // a blank: refused
    EXPECT_EQ(pt(18).name, "Fresh_Band");
    EXPECT_EQ(pt(5).id, sourceId);
    // Another template shown meanwhile cannot have its id typed over; the new line brings the
    // new template's frame back.
    form().ptlist->setCurrentRow(2);
    EXPECT_FALSE(form().txtID->isEnabled());
    // PartyFrame[0] is the frame visible while an existing template is shown; PartyFrame[1] comes
    // back with the new one.
    EXPECT_TRUE(form().PartyFrame[0]->isVisibleTo(&form()));
    form().ptlist->setCurrentRow(18);
    EXPECT_TRUE(form().txtID->isEnabled());
    EXPECT_TRUE(form().PartyFrame[1]->isVisibleTo(&form()));

    // The spawn boxes refuse, as the user types or leaves them, what the trigger cannot hold:
    // the message names the box, the value and the range, and the box shows the stored value.
    QLineEdit* time = form().NPT_spawn_time;
    // Builds the expected refusal from the caption of labSpawnTime, the typed value and the 1 to
    // 999 range.
    auto refused = [&](const std::string& value) {
        return "“" + caption(form().control("labSpawnTime")) + "”不能是“" + value + "”：必须是 1 到 999 之间的整数。";
    };
    // "2." typed over the selected text is refused at the keystroke, and the box goes back to the
    // stored 24.
    time->selectAll();
    QTest::keyClicks(time, "2.");
    EXPECT_EQ(text(time->text()), "24");
    EXPECT_EQ(dialogs.messages().back(), refused("2."));
    // "0" is refused when Return is pressed, and the count stays 18, so a refused value does not
    // save the template.
    time->selectAll();
    QTest::keyClicks(time, "0");
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_EQ(text(time->text()), "24");
    EXPECT_EQ(dialogs.messages().back(), refused("0"));
    EXPECT_EQ(session().partyTemplates.gPTCount, 18);
    QLineEdit* parties = form().NPT_num_parties_of_template;
    // "05" is accepted, shown as 5 and stored in the editor configuration.
    parties->selectAll();
    QTest::keyClicks(parties, "05");
    QTest::keyClick(parties, Qt::Key_Return);
    EXPECT_EQ(text(parties->text()), "5");
    EXPECT_EQ(setting("EditorConfig", "NPT_num_parties_of_template"), "5");
    // The click on cmdAddTrigger saves the template and writes its trigger. The recorded question
    // must start with messages 22 to 24 joined by CR LF and name all three files it writes.
    QTest::mouseClick(form().cmdAddTrigger, Qt::LeftButton);
    // Messages 22 to 24, then what is written: the three files, at once, one undo step.
    const std::string asked = dialogs.questions().back();
    EXPECT_EQ(asked.rfind(shell->message(22) + "\r\n" + shell->message(23) + "\r\n" + shell->message(24), 0), 0u)
        << asked;
    for (const char* f : {"party_templates.txt", "triggers.txt", "Ostrel_Mod.ini"})
        EXPECT_NE(asked.find(f), std::string::npos) << f;
    // Afterwards the table holds 19 templates and the new-template mode is off. The registry
    // records one new trigger, for template 18, and 19 as the new-party entry.
    EXPECT_EQ(session().partyTemplates.gPTCount, 19);
    EXPECT_FALSE(shell->ptEditor().gEditNewPartyFlag);
    EXPECT_EQ(registry("Trigger", "NewTriggerCount"), "1");
    EXPECT_EQ(registry("Trigger", "Trigger0"), "18");
    EXPECT_EQ(registry("Party", "NewParty0"), "19");
    // Expected triggers: the count goes from 5 to 6, and one line is appended from
    // SpawnTriggerLine with 18, the spawn time 24, the party count 5 and 64.
    std::vector<std::string> expected = triggersBefore;
    expected[1] = "6";
    expected.push_back(ostrel::SpawnTriggerLine(18, 24, 5, 64));
    EXPECT_EQ(fileLines("triggers.txt"), expected);
    // The template landed with its trigger: party_templates.txt holds it already.
    EXPECT_EQ(fileLines("party_templates.txt")[1], "19");
    // So the table is as its file: no unsaved mark in the title, nothing to ask at quitting.
    EXPECT_FALSE(session().unsaved(ostrel::TableKind::PartyTemplates));
    EXPECT_FALSE(form().isWindowModified());

    // Saving rewrites party_templates.txt with 19 templates; the last line begins with the typed
    // id and a space.
    shell->form2().cmdSave->click();
    const std::vector<std::string> pts = fileLines("party_templates.txt");
    ASSERT_EQ(pts[1], "19");
    EXPECT_EQ(pts.back().rfind("pt_demo_new ", 0), 0u);

    // The dream team: troops 4 and 12 joined at once, written as guardsmen twice.
    form().TabStrip1->setCurrentIndex(1);
    EXPECT_TRUE(form().edittabs[1]->isVisibleTo(&form()));
    form().cmdClear->click();
    pick({4, 12});
    form().cmdJoinX->click();
    EXPECT_EQ(text(form().labDreamTeamCount->text()), "2");
    EXPECT_EQ(lines(form().Dream_list), (std::vector<std::string>{"  4[  0] 瓦伦新兵 ", " 12[  1] 瓦伦骑士 "}));
    // The first guardsman add appends trigger 7 and records 7 as GuardsManTriggerId.
    form().cmdAddToGuardsman->click();
    EXPECT_EQ(registry("Zeb_Team", "GuardsManTriggerId"), "7");
    EXPECT_EQ(text(shell->form2().labDebugMsg->text()), "近卫兵已添加为第 7 个触发器。");
    // After troop 4 is removed, the second add replaces trigger 7 instead of appending. The id
    // stays 7, the count becomes 1 and the count line stays 7.
    form().Dream_list->setCurrentRow(0);
    form().Dream_del->click();
    form().cmdAddToGuardsman->click();
    EXPECT_EQ(registry("Zeb_Team", "GuardsManTriggerId"), "7");
    EXPECT_EQ(registry("Zeb_Team", "GuardsManCount"), "1");
    expected[1] = "7";
    // One-troop state matching the dream team after the deletion, used to build the guardsman and
    // summoned-team lines.
    ostrel::DreamTeamState twelve;
    twelve.gDreamTeam[0] = 12;
    twelve.gDreamTeamCount = 1;
    expected.push_back(ostrel::GuardsmanTriggerLine(twelve));
    EXPECT_EQ(fileLines("triggers.txt"), expected);

    // The written file reads back with the shipped catalogue: every trigger is found.
    pyrnik::ConverterState state;
    foundation::CollectingReporter rep;
    ASSERT_TRUE(pyrnik::loadOperationCodeFromBytes(
                    state, readBytes(fs::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" / "header_operations.py"), rep)
                    .loaded);
    const pyrnik::DecodedFile d =
        pyrnik::DecodeModuleFile(state, "triggers.txt", readBytes(moduleDir() / "triggers.txt"), nullptr, 5, rep);
    EXPECT_EQ(d.records, 7);
    EXPECT_EQ(d.failedBlocks, 0);
    EXPECT_NE(d.text.find("spawn_around_party"), std::string::npos);

    // Predicts mission_templates.txt by replacing each target line with the summoned-team line for
    // troop 12. On the demo the label reads Total:1.
    std::vector<std::string> missions = fileLines("mission_templates.txt");
    form().cmdInsertToPartyTemplate->click();
    EXPECT_EQ(text(shell->form2().labDebugMsg->text()), "Total:1");
    for (auto& l : missions)
        if (ostrel::IsSummonedTeamTarget(l)) l = ostrel::SummonedTeamLine(twelve);
    EXPECT_EQ(fileLines("mission_templates.txt"), missions);
}

// Copying template 3 and then pressing cmdDelNewParty must bring back 18 lines with no current
// row, txtID locked and the first frame shown.
TEST_F(PTEditorTest, DroppingTheNewTemplateLeavesTheTableAsItWas) {
    openWindow();
    form().ptlist->setCurrentRow(3);
    form().cmdCopyForNewParty->click();
    EXPECT_TRUE(form().PartyFrame[1]->isVisibleTo(&form()));
    form().cmdDelNewParty->click();
    EXPECT_EQ(form().ptlist->count(), 18);
    EXPECT_EQ(form().ptlist->currentRow(), -1);
    EXPECT_FALSE(form().txtID->isEnabled());
    EXPECT_TRUE(form().PartyFrame[0]->isVisibleTo(&form()));
    EXPECT_EQ(session().partyTemplates.gPTCount, 18);
    // A save afterwards writes 18 templates, and triggers.txt stays byte for byte the shipped demo
    // file.
    shell->form2().cmdSave->click();
    EXPECT_EQ(fileLines("party_templates.txt")[1], "18");
    // A dropped template never gets a spawn trigger.
    EXPECT_EQ(readBytes(moduleDir() / "triggers.txt"), readBytes(fs::path(OSTREL_SOURCE_DIR) / "demo" / "Modules" /
                                                                     "Demo" / "triggers.txt"));
}

// The demo module laid out as a real module may be: LF only, an empty line after each trigger,
// and a registry whose guardsman number points at the author's own trigger. Every command
// keeps the layout, changes only its own lines and never replaces the author's trigger.
TEST_F(PTEditorTest, AnLfModuleWithEmptyLinesKeepsItsLayoutAndItsOwnTriggers) {
    // The module is set up by hand instead of through openWindow, so its files can be rewritten
    // before the shell opens them.
    copyDemo();
    writeSettings();
    // Rewrites a file with LF endings and returns the bytes written. When asked, it adds an empty
    // line after each line from index 2 on, that is after the header and count lines.
    auto relay = [&](const std::string& file, bool emptyLines) {
        const ostrel::LineFile f = ostrel::LineFile::FromBytes(readBytes(moduleDir() / file));
        std::string out;
        for (std::size_t i = 0; i < f.size(); ++i)
            out += f.line(i) + (emptyLines && i >= 2 ? "\n\n" : "\n");
        foundation_test::writeBytes(moduleDir() / file, out);
        return out;
    };
    const std::string triggers = relay("triggers.txt", true);
    const std::string missions = relay("mission_templates.txt", false);
    // The registry points at trigger 2, which the command must not take for a guardsman trigger,
    // so it appends instead.
    foundation_test::writeBytes(moduleDir() / "Ostrel_Mod.ini", "[Zeb_Team]\r\nGuardsManTriggerId=2\r\n");
    start();
    shell->form2().Cmd_Open->click();
    shell->form2().cmdChangeForm[0]->click();

    form().ptlist->setCurrentRow(1);
    QTest::mouseClick(form().cmdCopyForNewParty, Qt::LeftButton);
    QTest::mouseClick(form().cmdAddTrigger, Qt::LeftButton);
    form().TabStrip1->setCurrentIndex(1);
    form().cmdClear->click();
    pick({4});
    QTest::mouseClick(form().cmdJoinX, Qt::LeftButton);
    QTest::mouseClick(form().cmdAddToGuardsman, Qt::LeftButton);
    EXPECT_EQ(text(shell->form2().labDebugMsg->text()),
              "记录的触发器 2 不是近卫兵触发器，没有替换它；近卫兵已添加为第 7 个触发器。");
    EXPECT_EQ(registry("Zeb_Team", "GuardsManTriggerId"), "7");
    ostrel::DreamTeamState four;
    four.gDreamTeam[0] = 4;
    four.gDreamTeamCount = 1;
    // Expected bytes: the header, count 7, then everything from the newline after the old count
    // "5" unchanged. find locates "\n5\n", and +2 skips "\n5". The spawn and guardsman lines
    // follow, each with an empty line after it.
    std::string expected = "triggersfile version 1\n7" + triggers.substr(triggers.find("\n5\n") + 2) +
                           ostrel::SpawnTriggerLine(18, 24, 20, 64) + "\n\n" + ostrel::GuardsmanTriggerLine(four) +
                           "\n\n";
    EXPECT_EQ(readBytes(moduleDir() / "triggers.txt"), expected);

    // The replacement must keep LF endings and the number of lines.
    QTest::mouseClick(form().cmdInsertToPartyTemplate, Qt::LeftButton);
    EXPECT_EQ(text(shell->form2().labDebugMsg->text()), "Total:1");
    const std::string after = readBytes(moduleDir() / "mission_templates.txt");
    EXPECT_EQ(after.find('\r'), std::string::npos);
    std::vector<std::string> lines = fileLines("mission_templates.txt");
    EXPECT_EQ(lines.size(), ostrel::LineFile::FromBytes(missions).size());
    // Again: nothing changes, so nothing is written and no backup made.
    const auto backups = [&] {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(moduleDir() / "backup")) ++n;
        return n;
    };
    const int before = backups();
    QTest::mouseClick(form().cmdInsertToPartyTemplate, Qt::LeftButton);
    EXPECT_EQ(backups(), before);
    EXPECT_EQ(readBytes(moduleDir() / "mission_templates.txt"), after);
    // No message may appear either; front() in the failure output shows the first one.
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
}

TEST_F(PTEditorTest, EnglishCaptionsHoldNoChinese) {
    openWindow();
    // After switching to language 1, every caption must stay below U+2E80, where the CJK blocks
    // begin, and the two tabs must read Base and Dream Team.
    shell->form2().cmdLanguage[1]->click();
    for (QWidget* w : form().findChildren<QWidget*>()) {
        const QString c = ostrel::CaptionOf(w);
        for (QChar ch : c)
            EXPECT_LT(ch.unicode(), 0x2E80) << w->objectName().toStdString() << ": " << c.toStdString();
    }
    for (int i = 0; i < form().TabStrip1->count(); ++i)
        EXPECT_EQ(form().TabStrip1->tabText(i).toStdString(), i == 0 ? "Base" : "Dream Team");
}

// A new template dropped, or accepted and undone, is no longer shown in any field.
TEST_F(PTEditorTest, ANewTemplateDroppedOrUndoneLeavesNoFieldShowingIt) {
    openWindow();
    // Runs once dropping the copy and once saving it then undoing with Ctrl+Z. The form is made
    // the active window so the shortcut reaches it.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        clickLine(form().ptlist, 5);
        QTest::mouseClick(form().cmdCopyForNewParty, Qt::LeftButton);
        ASSERT_EQ(shell->ptEditor().shownTemplate(), 18);
        if (accept) {
            QTest::mouseClick(form().cmdSaveNewParty, Qt::LeftButton);
            ASSERT_EQ(session().partyTemplates.gPTCount, 19);
            form().activateWindow();
            QApplication::setActiveWindow(&form());
            QTest::keyClick(&form(), Qt::Key_Z, Qt::ControlModifier);
        } else {
            QTest::mouseClick(form().cmdDelNewParty, Qt::LeftButton);
        }
        // Both paths must end with 18 templates, no shown template, empty fields and an empty
        // member list.
        EXPECT_EQ(session().partyTemplates.gPTCount, 18);
        EXPECT_EQ(form().ptlist->count(), 18);
        EXPECT_EQ(shell->ptEditor().shownTemplate(), -1);
        EXPECT_TRUE(form().txtID->text().isEmpty());
        EXPECT_TRUE(form().txtName->text().isEmpty());
        EXPECT_EQ(form().troopsList->count(), 0);
    }
}

} // namespace
} // namespace ostrel_test
