// The control panel's open and save of the demo module, and the window buttons.

#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <ctime>
#include <map>

#include "windows/items/form3.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "core/foundation/report.h"
#include "windows/kit/pointer.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

using foundation_test::readBytes;

// The name of a backup copy made at the given time: date, time and the file name.
std::string backupName(std::chrono::system_clock::time_point when, const std::string& file) {
    // Local time from foundation::LocalTime is formatted as year-month-day_hour.minute.second_,
    // which is 20 characters plus the terminator and fits in buf. The file name goes after it, so
    // the name changes every second; the save test rebuilds it from clock.now() after the save, so
    // it matches only if the save and the check fall in the same second.
    const std::tm tm = foundation::LocalTime(when);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d_%H.%M.%S_", &tm);
    // A const char* plus a std::string yields a new std::string, so the local buffer is copied out
    // before it goes out of scope.
    return buf + file;
}

class OpenSaveTest : public ShellTest {
  protected:
    // Copies every row's text, top to bottom, as UTF-8 std::strings, so whole lists can be
    // compared with each other and with literals that hold Chinese text.
    static std::vector<std::string> lines(const QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
};

TEST_F(OpenSaveTest, OpenFillsEveryListAndEnablesTheEditors) {
    startDemoAndOpen();
    const ostrel::EditorSession& s = shell->session();
    // The counts are asserted first, so the indexing into the list lines below stays in range.
    ASSERT_EQ(s.items.gItemCount, 37);
    ASSERT_EQ(s.troops.gTroopCount, 38);
    ASSERT_EQ(s.partyTemplates.gPTCount, 18);

    const auto troops = lines(shell->form1().tpslist);
    ASSERT_EQ(troops.size(), 38u);
    EXPECT_EQ(troops[0], "  0 Lv00 玩家[NPC]");
    EXPECT_EQ(troops[4], "  4 Lv04 瓦伦新兵.");
    EXPECT_EQ(troops[12], " 12 Lv28 瓦伦骑士.");
    EXPECT_EQ(troops[37], " 37 Lv00 {!}troops_end."); // no display name: the name token stays
    // The party-template window's troop picker must show the same lines as the troop list, in the
    // same order.
    EXPECT_EQ(lines(shell->ptForm().troopsPicker), troops);

    const auto picker = lines(shell->form1().itmpicker);
    ASSERT_EQ(picker.size(), 37u);
    // The item picker's lines have a different layout from the item window's list: no leading
    // padding, and both names; row 0 ends in a space.
    EXPECT_EQ(picker[0], "0 INVALID_ITEM ");
    EXPECT_EQ(picker[4], "4 武装剑 Arming_Sword");
    const auto items = lines(shell->form3().itmlist);
    ASSERT_EQ(items.size(), 37u);
    EXPECT_EQ(items[0], " 0 INVALID_ITEM");
    EXPECT_EQ(items[36], " 36 Items_End");
    const auto templates = lines(shell->ptForm().ptlist);
    ASSERT_EQ(templates.size(), 18u);
    EXPECT_EQ(templates[0], " 0 none");
    EXPECT_EQ(templates[5], " 5 劫掠者团伙");

    ostrel::Form2& panel = shell->form2();
    EXPECT_TRUE(panel.cmdSave->isEnabled());
    for (auto* b : panel.cmdChangeForm)
        EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(shell->form1().isEnabled());
    EXPECT_TRUE(shell->form1().frmTrps->isEnabled());
    EXPECT_TRUE(shell->form3().Frame1->isEnabled());
    EXPECT_EQ(title(shell->form1()), shell->message(9));
    EXPECT_EQ(shell->form1().edittabsFrame, 1);
    EXPECT_EQ(shell->form3().edittabsFrame, 1);
    EXPECT_EQ(caption(panel.Cmd_Open), "Re读取TXT");
    EXPECT_EQ(caption(panel.labDebugMsg), caption(panel.labMsg));
    EXPECT_EQ(panel.MainProgBar->maximum(), 18); // the last loader's count
    // Once the open has ended, the busy pointer must no longer be set.
    EXPECT_FALSE(ostrel::PointerIsBusy());
    // An open over an unchanged session asks no question.
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(OpenSaveTest, SecondOpenKeepsTheCaptionAndReloads) {
    startDemoAndOpen();
    // Changes a display name in memory only; seeing the file's name again after the second open
    // shows that the tables are read anew and not kept.
    shell->session().troops.gTroops[4].dispName = "changed";
    shell->form2().Cmd_Open->click();
    EXPECT_EQ(caption(shell->form2().Cmd_Open), "Re读取TXT");
    // The button's caption takes the "Re" prefix, while cmdOpenTag still holds the first caption.
    EXPECT_EQ(shell->form2().cmdOpenTag.toStdString(), "读取TXT");
    EXPECT_EQ(shell->session().troops.gTroops[4].dispName, "瓦伦新兵");
    EXPECT_EQ(shell->form1().tpslist->count(), 38);
}

TEST_F(OpenSaveTest, MissingCsvFilesLoadTheTablesWithoutNamesAndReport) {
    copyDemo();
    // With the game's languages folder gone, no CSV display names exist, so the lists fall back to
    // the names in the TXT files.
    fs::remove_all(gameDir() / "languages");
    writeSettings();
    start();
    shell->form2().Cmd_Open->click();
    const ostrel::EditorSession& s = shell->session();
    EXPECT_EQ(s.troops.gTroopCount, 38);
    EXPECT_EQ(s.items.gItemCount, 37);
    EXPECT_EQ(s.partyTemplates.gPTCount, 18);
    EXPECT_TRUE(s.gCsvMissing);
    EXPECT_EQ(shell->form1().tpslist->item(4)->text().toStdString(), "  4 Lv04 Varen_Recruit.");
    EXPECT_EQ(shell->ptForm().ptlist->item(5)->text().toStdString(), " 5 Looters");
    EXPECT_EQ(caption(shell->form2().labStatusBar), shell->message(4));
    EXPECT_EQ(caption(shell->form2().labDebugMsg), "Form2:Cmd_Open_Click, Err.Number=0 : Error=");
    EXPECT_TRUE(shell->debugForm().isVisible());
    // The missing language folder is named in the log.
    EXPECT_NE(shell->debugForm().text().find("Functions:ModulesFile"), std::string::npos);
    EXPECT_TRUE(shell->form2().cmdSave->isEnabled());
}

TEST_F(OpenSaveTest, SaveBacksUpAndReproducesTheThreeFiles) {
    startDemoAndOpen();
    const std::vector<std::string> names = {"item_kinds1.txt", "troops.txt", "party_templates.txt"};
    std::map<std::string, std::string> before;
    for (const auto& n : names)
        before[n] = readBytes(moduleDir() / n);
    shell->form2().cmdSave->click();
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(readBytes(moduleDir() / n), before[n]);
        // Each file must be unchanged byte for byte, and its backup must hold the same bytes as
        // before the save.
        const std::string backup = (moduleDir() / "backup" / backupName(clock.now(), n)).string();
        EXPECT_EQ(readBytes(backup), before[n]);
    }
    // The backup folder must hold exactly three entries, one per saved file, with no extra copies.
    EXPECT_EQ(std::distance(fs::directory_iterator(moduleDir() / "backup"), fs::directory_iterator()), 3);
    EXPECT_NE(caption(shell->form2().labDebugMsg).find(caption(shell->form2().labMsg)), std::string::npos);
}

TEST_F(OpenSaveTest, SavedChangesReachTheFile) {
    startDemoAndOpen();
    // Sets a field the file holds, so that the save must write it; the expected line also shows
    // that lines end in CRLF.
    shell->session().troops.gTroops[12].strength = 21;
    shell->form2().cmdSave->click();
    const std::string troops = readBytes(moduleDir() / "troops.txt");
    EXPECT_NE(troops.find("trp_varen_knight Varen_Knight"), std::string::npos);
    EXPECT_NE(troops.find("  21 15 10 10 28\r\n"), std::string::npos);
}

TEST_F(OpenSaveTest, WindowButtonsShowOneEditorAndDisableItsButton) {
    startDemoAndOpen();
    ostrel::Form2& panel = shell->form2();
    QWidget* windows[4] = {&shell->ptForm(), &shell->form1(), &shell->form3(), &shell->modTesterForm()};
    for (int pressed : {2, 0, 3, 1, 1}) {
        SCOPED_TRACE(pressed);
        panel.cmdChangeForm[pressed]->setEnabled(true); // the same button again: clicked by program
        panel.cmdChangeForm[pressed]->click();
        for (int i = 0; i < 4; ++i) {
            // After each press exactly one window is visible, the one at the pressed index of
            // windows, and only its button is disabled.
            EXPECT_EQ(windows[i]->isVisible(), i == pressed);
            EXPECT_EQ(panel.cmdChangeForm[i]->isEnabled(), i != pressed);
        }
    }
}

TEST_F(OpenSaveTest, EmptyTroopFileEndsTheProgramAndStopsTheOpen) {
    copyDemo();
    // An empty troops.txt; the test dialogs only count the end-program call, so the test goes on
    // and checks what the open left behind.
    foundation_test::writeBytes(moduleDir() / "troops.txt", "");
    writeSettings();
    start();
    shell->form2().Cmd_Open->click();
    EXPECT_EQ(dialogs.endProgramCalls, 1);
    EXPECT_EQ(shell->form1().tpslist->count(), 0);
    EXPECT_FALSE(shell->form2().cmdSave->isEnabled());
    EXPECT_EQ(caption(shell->form2().Cmd_Open), "读取TXT");
    EXPECT_FALSE(ostrel::PointerIsBusy());
}

TEST_F(OpenSaveTest, WindowEventsRunWhileATableIsRead) {
    copyDemo();
    writeSettings();
    // Set to zero before start(). The test relies on queued events running while the first loader
    // is still reporting.
    pumpIntervalMs = 0;
    start();
    QProgressBar* bar = shell->form2().MainProgBar;
    // An event posted while the first loader (the items) reports record 1 runs before that
    // loader ends: the bar still has the item count as maximum and no troop is read yet.
    bool posted = false;
    // -1 means the queued lambda never ran; troopsWhenRun starts at 0 so that it can be told apart
    // from the -1 expected below.
    int maximumWhenRun = -1;
    int troopsWhenRun = 0;
    // This slot runs on every value change. The posted flag makes it queue work only once, at
    // value 1. A queued call runs only when events are processed, so seeing its results before
    // Cmd_Open's click returns proves that events were pumped during the load.
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        if (posted || value != 1) return;
        posted = true;
        QMetaObject::invokeMethod(
            bar,
            [&] {
                maximumWhenRun = bar->maximum();
                troopsWhenRun = shell->session().troops.gTroopCount;
            },
            Qt::QueuedConnection);
    });
    shell->form2().Cmd_Open->click();
    ASSERT_TRUE(posted);
    // 37 is the item count, so the bar was still set up by the item loader. A troop count of -1
    // means the troops had not yet been read.
    EXPECT_EQ(maximumWhenRun, 37);
    EXPECT_EQ(troopsWhenRun, -1);
    EXPECT_EQ(shell->session().troops.gTroopCount, 38);
}

} // namespace
} // namespace ostrel_test
