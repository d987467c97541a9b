// Start-up of the editor: the control panel's controls, the windows' states, the settings
// INI's switches and the module workspace, with and without a settings INI.

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "windows/items/form3.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

// One expected row of the control panel. An index of -1 marks a control that is not one of an
// array; only a row with index 0 or more is checked against the widget's "index" property. A null
// caption skips the caption check. toolTip is compared exactly, so "" means the control has no
// tip.
struct PanelControl {
    const char* name;
    int index;
    const char* caption;
    bool enabled;
    bool visible;
    const char* toolTip;
};

// The module's folder name as the panel shows it, with the platform's separator.
#ifdef _WIN32
constexpr char kDemoFolder[] = "Demo\\";
#else
// Compared with labelModPath's caption. The panel shows only the module's last folder, with the
// separator that folderText appends.
constexpr char kDemoFolder[] = "Demo/";
#endif

// The control panel's controls with their captions and initial states, after a start-up on
// the demo module (the module button carries the version the module declares).
const PanelControl kPanel[] = {
    {"Cmd_Open", -1, "读取TXT", true, true, ""},
    {"cmdSave", -1, "保存TXT", false, true, ""},
    {"cmdQuit", -1, "关闭", true, true, ""},
    {"cmdHELP", -1, "HELP", true, true, ""},
    {"cmdDebug", -1, "DEBUG", true, true, "Show/Hidden DebugForm"},
    {"cmdClearMsg", -1, "c", true, true, ""},
    {"CheckBackup", -1, "备份", false, true, ""},
    {"CheckShowAuthorPic", -1, "显示作者头像图片", true, true, ""},
    {"cmdSelectMod", 0, "选择Modules[v1153]", true, true, "选择Modules"},
    {"cmdSelectMod", 1, ">", true, true, "Last Module"},
    {"cmdLanguage", 0, "cn-s", true, true, ""},
    {"cmdLanguage", 1, "en", true, true, ""},
    {"cmdLanguage", 2, "ZH-HK", true, true, ""},
    {"cmdChangeForm", 0, "部队编辑器", false, true, ""},
    {"cmdChangeForm", 1, "兵种编辑器", false, true, ""},
    {"cmdChangeForm", 2, "物品编辑器", false, true, ""},
    {"cmdChangeForm", 3, "Mod Tester", false, true, ""},
    {"cmdChangeForm", 4, "势力编辑器", false, true, ""},
    {"MainProgBar", -1, "", true, true, ""},
    {"Inform_lab", -1, "", true, true, ""},
    {"labStatusBar", -1, "", true, true, ""},
    {"labDebugMsg", -1, "", true, true, ""},
    {"labelModPath", -1, kDemoFolder, true, true, ""},
    {"LabCurrent", -1, "", true, true, ""},
    {"Label1", -1, "语言切换", true, true, ""},
    {"labMsg", -1, nullptr, true, false, ""},
    {"cmdCheckModule", -1, "模组检查", true, true, ""},
    {"cmdTableGrid", -1, "表格", true, true, ""},
};

// Adds nothing to ShellTest. Each test therefore gets a fresh temporary program folder and a new
// shell.
class StartupTest : public ShellTest {};

// Starts up on the demo without opening it, then checks every kPanel row by name and index. The
// test then checks that controls() holds exactly the table's rows in the table's order, so a new
// control needs a row at its place in kPanel.
TEST_F(StartupTest, ControlPanelHasEveryControlWithCaptionAndState) {
    copyDemo();
    writeSettings();
    start();
    ostrel::Form2& panel = shell->form2();
    EXPECT_EQ(text(panel.windowTitle()), "Tarvo EDITOR v1.11.0.16");
    EXPECT_TRUE(panel.isVisible());
    for (const auto& c : kPanel) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        // ASSERT_NE returns from the whole test function, so the first control that cannot be
        // found ends the check of every later row.
        QWidget* w = panel.control(QString::fromLatin1(c.name), c.index);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName().toStdString(), c.name);
        if (c.index >= 0) {
            EXPECT_EQ(w->property("index").toInt(), c.index);
        }
        // labMsg is the only row with a null caption; it is also the one row expected to be
        // hidden.
        if (c.caption) {
            EXPECT_EQ(caption(w), c.caption);
        }
        EXPECT_EQ(w->isEnabled(), c.enabled);
        EXPECT_EQ(w->isVisible(), c.visible);
        EXPECT_EQ(text(w->toolTip()), c.toolTip);
    }
    EXPECT_TRUE(panel.CheckBackup->isChecked());
    EXPECT_TRUE(panel.CheckShowAuthorPic->isChecked());
    // The control list holds exactly these controls, in this order.
    ASSERT_EQ(panel.controls().size(), std::size(kPanel));
    for (std::size_t i = 0; i < std::size(kPanel); ++i)
        EXPECT_EQ(panel.controls()[i]->objectName().toStdString(), kPanel[i].name) << i;
}

// The EditorConfig lines give the member counts 5 and 40, which come back later as the template
// editor's trpsMin and trpsMax texts.
TEST_F(StartupTest, WithSettingsTheModuleIsReadyAndOnlyTheTroopEditorShows) {
    copyDemo();
    writeSettings("[EditorConfig]\r\nMinMenberCount=5\r\nMaxMenberCount=40\r\n");
    start();
    EXPECT_TRUE(shell->form1().isVisible());
    // start() alone does not click Cmd_Open, so the troop editor is shown but disabled. For the
    // same reason gTroopCount is expected at -1 further down.
    EXPECT_FALSE(shell->form1().isEnabled());
    EXPECT_FALSE(shell->form1().frmTrps->isEnabled());
    EXPECT_FALSE(shell->form3().isVisible());
    EXPECT_FALSE(shell->ptForm().isVisible());
    EXPECT_FALSE(shell->modTesterForm().isVisible());
    EXPECT_FALSE(shell->debugForm().isVisible());
    // A start-up with a valid settings INI asks nothing and shows no notice through the dialog
    // seam.
    EXPECT_TRUE(dialogs.asked.empty());
    // No place remembered: the panel stands at the screen's top left, not where the platform
    // would put it after the troop editor was placed beside it.
    EXPECT_EQ(shell->form2().pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());

    const auto& ws = shell->session().workspace;
    EXPECT_EQ(ws.ModPath, modPath());
    EXPECT_EQ(ws.ModVersion, "1153");
    // The language key is written as "cns". It matches the lang_cns.ini that the fixture's
    // constructor copied beside the program.
    EXPECT_EQ(setting("Main", "Language"), "cns");
    EXPECT_EQ(setting("Modules", "KestHome"), folderText(gameDir()));
    // Start-up creates Ostrel_Mod.ini in the module folder, even though no file was opened.
    EXPECT_TRUE(fs::exists(moduleDir() / "Ostrel_Mod.ini"));
    EXPECT_EQ(shell->language().gLanguageFile, (dir.path() / "lang_cns.ini").string());
    EXPECT_EQ(shell->session().troops.gTroopCount, -1);

    // The party template editor's default member counts, the skill rows, the flag boxes and
    // the two item type lists.
    EXPECT_EQ(text(shell->ptForm().trpsMin->text()), "5");
    EXPECT_EQ(text(shell->ptForm().trpsMax->text()), "40");
    ostrel::Form1& f1 = shell->form1();
    EXPECT_EQ(text(f1.Nm_skl[0]->text()), "交易");
    EXPECT_EQ(text(f1.Nm_skl[3]->text()), "Reserved Skill");
    EXPECT_EQ(text(f1.Nm_skl[36]->text()), "铁骨");
    EXPECT_EQ(text(f1.troopsFlagChkBox[4]->text()), "英雄NPC");
    EXPECT_EQ(text(f1.troopsFlagChkBox[2]->text()), "未知");
    EXPECT_FALSE(f1.troopsFlagChkBox[2]->isEnabled());
    // Flag box 31 is expected shown and box 32 hidden, which pins where the visible flag boxes
    // end.
    EXPECT_FALSE(f1.troopsFlagChkBox[31]->isHidden());
    EXPECT_TRUE(f1.troopsFlagChkBox[32]->isHidden());
    // The troop editor and the item editor each fill their own type list with the same 21 numbered
    // lines, from "0 全部" to "20 书籍".
    for (QListWidget* types : {f1.itmTypeList, shell->form3().itmTypeList}) {
        ASSERT_EQ(types->count(), 21);
        EXPECT_EQ(text(types->item(0)->text()), "0 全部");
        EXPECT_EQ(text(types->item(20)->text()), "20 书籍");
    }
    EXPECT_EQ(shell->modTesterForm().ComboBatchType->count(), 12);
    EXPECT_EQ(text(shell->modTesterForm().ComboBatchType->currentText()), "--Select--");
    EXPECT_EQ(text(shell->form3().chkPrefix[3]->text()), "3 弯曲的");
}

// Without writeSettings the INI is never created, so no module path is known and the version shows
// as "v?".
TEST_F(StartupTest, WithoutSettingsNoModuleIsChosenAndTheFailureIsReported) {
    start();
    EXPECT_FALSE(fs::exists(settingsIni()));
    EXPECT_EQ(shell->session().workspace.ModPath, "");
    EXPECT_EQ(caption(shell->form2().cmdSelectMod[0]), "选择Modules[v?]");
    // Before a module was ever chosen the workspace step fails; the report stays in the log.
    EXPECT_NE(shell->debugForm().text().find("Functions:initModulesInfo, Err.Number="), std::string::npos);
    EXPECT_EQ(caption(shell->form2().labDebugMsg), "");
    EXPECT_TRUE(shell->form2().Cmd_Open->isEnabled());
    EXPECT_FALSE(shell->form2().cmdSave->isEnabled());
    EXPECT_TRUE(dialogs.asked.empty());
}

// One stored combination of the Main switches, with the check-box states, the question count and
// the INI values expected after start-up. An empty expected string means the key was never
// written.
struct SwitchCase {
    const char* settings;       // lines of section Main
    bool backupChecked;
    bool picturesShown;
    int questions;              // backup questions asked at start-up
    const char* backupStored;   // Main/Backup afterwards
    const char* showPicStored;  // Main/ShowPic afterwards
};

class StartupSwitchTest : public StartupTest, public ::testing::WithParamInterface<SwitchCase> {};

// The single scripted answer OKs any backup question. The cancelled case is covered by
// CancelledBackupQuestionStoresNothing.
TEST_P(StartupSwitchTest, StoredSwitchesSetTheCheckBoxesAndRunTheirHandlers) {
    const auto& c = GetParam();
    copyDemo();
    writeSettings(std::string("[Main]\r\n") + c.settings);
    dialogs.answers = {true};
    start();
    EXPECT_EQ(shell->form2().CheckBackup->isChecked(), c.backupChecked);
    EXPECT_EQ(shell->form2().CheckShowAuthorPic->isChecked(), c.picturesShown);
    EXPECT_EQ(shell->form1().Image1->isVisible(), c.picturesShown);
    EXPECT_EQ(shell->form1().Image2->isVisible(), c.picturesShown);
    // The cast avoids a signed/unsigned comparison with the int count; ASSERT stops the test
    // before questions()[0] is read on a count mismatch.
    ASSERT_EQ(static_cast<int>(dialogs.questions().size()), c.questions);
    if (c.questions) {
        const auto& m = shell->session().messages;
        foundation::NullReporter r;
        // The backup question is language messages 5, 6 and 7 joined by CRLF. The NullReporter
        // discards any report raised while fetching them.
        EXPECT_EQ(dialogs.questions()[0],
                  m.showLanMsg(5, r) + "\r\n" + m.showLanMsg(6, r) + "\r\n" + m.showLanMsg(7, r));
    }
    EXPECT_EQ(setting("Main", "Backup"), c.backupStored);
    EXPECT_EQ(setting("Main", "ShowPic"), c.showPicStored);
}

// With "" nothing is asked or written. "no" and "NO" both ask, leave the box unchecked and store
// "no", so "NO" is normalised. "off" and "hidden" are not taken as no: the boxes stay checked and
// the values are kept as written.
INSTANTIATE_TEST_SUITE_P(Switches, StartupSwitchTest,
                         ::testing::Values(SwitchCase{"", true, true, 0, "", ""},
                                           SwitchCase{"Backup=yes\r\nShowPic=yes\r\n", true, true, 0, "yes", "yes"},
                                           SwitchCase{"Backup=no\r\n", false, true, 1, "no", ""},
                                           SwitchCase{"Backup=NO\r\nShowPic=no\r\n", false, false, 1, "no", "no"},
                                           SwitchCase{"Backup=off\r\nShowPic=hidden\r\n", true, true, 0, "off", "hidden"}));

// "00" is also taken as an off value and raises the question. Cancel leaves the box unchecked and
// keeps "00" in the INI unchanged.
TEST_F(StartupTest, CancelledBackupQuestionStoresNothing) {
    copyDemo();
    writeSettings("[Main]\r\nBackup=00\r\n");
    dialogs.answers = {false};
    start();
    EXPECT_EQ(dialogs.questions().size(), 1u);
    EXPECT_FALSE(shell->form2().CheckBackup->isChecked());
    EXPECT_EQ(setting("Main", "Backup"), "00");
}

// Each click of the picture box rewrites ShowPic ("no", then "yes") and shows or hides both author
// images.
TEST_F(StartupTest, PictureBoxWritesItsSwitchAndTheDebugButtonToggles) {
    copyDemo();
    writeSettings();
    start();
    shell->form2().CheckShowAuthorPic->click();
    EXPECT_FALSE(shell->form1().Image1->isVisible());
    EXPECT_EQ(setting("Main", "ShowPic"), "no");
    shell->form2().CheckShowAuthorPic->click();
    EXPECT_TRUE(shell->form1().Image2->isVisible());
    EXPECT_EQ(setting("Main", "ShowPic"), "yes");

    shell->form2().cmdDebug->click();
    EXPECT_TRUE(shell->debugForm().isVisible());
    shell->form2().cmdDebug->click();
    EXPECT_FALSE(shell->debugForm().isVisible());

    // The clear button empties the red label but keeps it visible.
    shell->SetDebugMessage("something");
    shell->form2().cmdClearMsg->click();
    EXPECT_EQ(caption(shell->form2().labDebugMsg), "");
    EXPECT_TRUE(shell->form2().labDebugMsg->isVisible());

    // Quit with nothing unsaved reaches the dialog seam's endProgram exactly once.
    shell->form2().cmdQuit->click();
    EXPECT_EQ(dialogs.endProgramCalls, 1);
}

// "255" gives FF. "12abc" is not a whole number, so the label keeps the previous "Hex ID:FF". "0"
// is shown as plain "0", without padding.
TEST_F(StartupTest, ShowHexIdConvertsOnlyNumbers) {
    start();
    shell->ShowHexId("255");
    EXPECT_EQ(caption(shell->form2().LabCurrent), "Hex ID:FF");
    shell->ShowHexId("12abc");
    EXPECT_EQ(caption(shell->form2().LabCurrent), "Hex ID:FF");
    shell->ShowHexId("0");
    EXPECT_EQ(caption(shell->form2().LabCurrent), "Hex ID:0");
}

// Clearing and hiding the debug window first means its text and visibility afterwards come only
// from these two reports.
TEST_F(StartupTest, ReportsReachTheRedLabelAndTheDebugLogWithDatedSeparators) {
    start();
    shell->debugForm().Text1->clear();
    shell->debugForm().hide();
    foundation::logErr(shell->reporter(), "GetWord", "", "0", "读取超出了文件末尾");
    foundation::logErr(shell->reporter(), "Functions", "LoadTroopFile", 53, "File not found");
    // The red label holds only the latest report. The log keeps both, joined by "---------" plus
    // the fixed clock's time, which makes the expected text exact.
    EXPECT_EQ(caption(shell->form2().labDebugMsg), "Functions:LoadTroopFile, Err.Number=53 : Error=File not found");
    EXPECT_EQ(shell->debugForm().text(), "GetWord:, Err.Number=0 : Error=读取超出了文件末尾\n---------" +
                                             foundation::FormatDateTime(clock.now()) +
                                             "\nFunctions:LoadTroopFile, Err.Number=53 : Error=File not found");
    EXPECT_TRUE(shell->debugForm().isVisible());
    EXPECT_EQ(text(shell->debugForm().windowTitle()), "DEBUG MSG");
}

// Doubling the width and adding 100 to the height must still leave the text box at 0,0 covering
// the whole window.
TEST_F(StartupTest, DebugWindowKeepsItsTextBoxFillingIt) {
    start();
    ostrel::DebugForm& d = shell->debugForm();
    d.show();
    const QRect before = d.Text1->geometry();
    EXPECT_EQ(before.size(), d.size());
    d.resize(d.width() * 2, d.height() + 100);
    EXPECT_EQ(d.Text1->geometry().size(), d.size());
    EXPECT_EQ(d.Text1->geometry().topLeft(), QPoint(0, 0));
}

// A window closed by its title bar (a close event, as Alt+F4 sends) gives its panel button back:
// the button was left disabled and the window could not be shown again.
TEST_F(StartupTest, AnEditorClosedByItsTitleBarCanBeShownAgain) {
    // The open enables the cmdChangeForm buttons, which kPanel shows disabled straight after
    // start-up.
    startDemoAndOpen();
    // The array order follows the button indices: 0 templates, 1 troops, 2 items, 3 tester.
    QWidget* editors[4] = {&shell->ptForm(), &shell->form1(), &shell->form3(), &shell->modTesterForm()};
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = shell->form2().cmdChangeForm[static_cast<std::size_t>(i)];
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_FALSE(button->isEnabled()) << i;
        ASSERT_TRUE(editors[i]->isVisible()) << i;
        // close() sends the same close event as the title bar or Alt+F4; the button must come back
        // enabled so that a second click shows the window again.
        editors[i]->close();
        EXPECT_FALSE(editors[i]->isVisible()) << i;
        EXPECT_TRUE(button->isEnabled()) << i;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(editors[i]->isVisible()) << i;
    }
}

}  // namespace
}  // namespace ostrel_test
