// The texts the program holds itself (notices, questions, labels it fills at run time) follow
// the chosen language like the captions do; and an open without display names says in plain
// words where it looked for them.

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

#include "core/items/item_ops.h"
#include "windows/items/form3.h"
#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "core/troops/troop_tree.h"
#include "windows/troops/form1.h"
#include "windows/troops/troop_editor.h"

namespace ostrel_test {
namespace {

class ProgramTextsTest : public ShellTest {
  protected:
    // The text of the one notice an action showed ("" when it showed none or several).
    std::string noticeOf(const std::function<void()>& action) {
        // Clears the record first, so messages() holds only what this action showed.
        dialogs.asked.clear();
        action();
        const auto shown = dialogs.messages();
        // Zero notices or several both give "", so an action that shows an extra notice fails the
        // comparison and cannot match on its first notice.
        return shown.size() == 1 ? shown[0] : std::string();
    }
    std::string red() { return caption(shell->form2().labDebugMsg); }
    // One character, kPathSeparator, used to build the expected paths in the report.
    std::string sep() const { return std::string(1, ostrel::kPathSeparator); }
};

TEST_F(ProgramTextsTest, EveryOwnTextFollowsTheChosenLanguage) {
    // The troop-tree case writes its page under dir.path() (see page below); this copies the
    // source tree's troopsTree folder there first.
    fs::copy(fs::path(OSTREL_SOURCE_DIR) / "troopsTree", dir.path() / "troopsTree",
             fs::copy_options::recursive);
    startDemoAndOpen();
    const std::string page = ostrel::TroopTreeOutputPath(ostrel::PathToUtf8(dir.path()));

    // Each case holds a closure that performs its action and returns the text it showed, with the
    // expected text in each language. The closures run once per language pass, so each must be
    // able to run again.
    struct Case {
        const char* name;
        std::function<std::string()> shown;
        std::string chinese;
        std::string english;
    };
    const Case cases[] = {
        {"an undefined help page", [&] { return noticeOf([&] { shell->showHelp("Form2_Help", 9); }); },
         "HELP:Form2_Help  9 没有定义！", "HELP:Form2_Help  9 is not defined!"},
        {"the troop tree is written",
         [&] {
             return noticeOf([&] {
                 // Editing is switched on before the build button is clicked.
                 shell->form1().enableEdit(true);
                 shell->form1().cmdBuildTroopsTree->click();
             });
         },
         "运行完毕，请查看[" + page + "]。", "Done. See [" + page + "]."},
        {"the troop editor's About box",
         [&] {
             // The troop window's button is pressed before the About tab is clicked.
             shell->form2().cmdChangeForm[1]->click();
             return noticeOf([&] { shell->troopEditor().TabStrip1_Click(); });
         },
         "Tarvo兵种编辑器\n编辑 troops.txt、item_kinds1.txt 与 party_templates.txt。\n"
         "感谢所有提供测试模组与建议的玩家。\n\n另:请把本文件copy到item_kinds1.txt所在目录再运行.\n\n"
         "安全起见，每次保存时都会自动生成备份文件",
         "Tarvo Troop Editor\nEdits troops.txt, item_kinds1.txt and party_templates.txt.\n"
         "Thanks to every player who sent test modules and suggestions.\n\n"
         "Also: copy this program into the folder of item_kinds1.txt before you run it.\n\n"
         "For safety, every save makes a backup file automatically."},
        {"an item copied as a new item",
         [&] {
             shell->form2().cmdChangeForm[2]->click();
             ostrel::Form3& f = shell->form3();
             // Picks type row 2 and then scans for the row whose line parses to item number 4,
             // because a row's position need not equal its item number.
             f.itmTypeList->setCurrentRow(2);
             for (int row = 0; row < f.itmlist->count(); ++row)
                 if (ostrel::ItemNumberOfLine(text(f.itmlist->item(row)->text())) == 4)
                     f.itmlist->setCurrentRow(row);
             f.cmdCopyItem[0]->click();
             // This case shows no notice; its text is read from the debug label.
             return red();
         },
         "别忘记保存", "Remember to save"},
        {"removing from a dream team that is already empty",
         [&] {
             shell->form2().cmdChangeForm[0]->click();
             ostrel::PTForm& f = shell->ptForm();
             // Clears the team, selects troop 4 and joins it, so the dream list has a line. The
             // count is then forced to 0 while the line stays, so the delete reaches the
             // already-empty notice.
             f.cmdClear->click();
             f.troopsPicker->clearSelection();
             f.troopsPicker->item(4)->setSelected(true);
             f.cmdJoinX->click();
             shell->session().dreamTeam.gDreamTeamCount = 0; // the list still shows the line
             f.Dream_list->setCurrentRow(0);
             return noticeOf([&] { f.Dream_del->click(); });
         },
         "已经没了,还删...", "The list is already empty: there is nothing to remove."},
        {"the credits after an open",
         [&] {
             reopenDiscarding(); // the cases above left unsaved edits
             return red();
         },
         "Ostrel 模块数据编辑器 —— 读取完成。请从下面的按钮进入各个编辑器，修改后点[保存TXT]。",
         "Ostrel module editor: the module is loaded. Open an editor with the buttons below; \"Save TXT\" "
         "writes "
         "your changes."},
    };
    // Three passes: Chinese, then English after cmdLanguage[1], then Chinese again after
    // cmdLanguage[0]. So each text must be looked up when it is shown, not fixed at start.
    for (const Case& c : cases)
        EXPECT_EQ(c.shown(), c.chinese) << c.name;
    shell->form2().cmdLanguage[1]->click();
    for (const Case& c : cases)
        EXPECT_EQ(c.shown(), c.english) << c.name;
    shell->form2().cmdLanguage[0]->click();
    for (const Case& c : cases)
        EXPECT_EQ(c.shown(), c.chinese) << c.name << " (back in Chinese)";
}

// As the control panel's help says: the "en" choice lasts until the program ends; the next
// start takes the game's language from its language.txt again.
TEST_F(ProgramTextsTest, TheNextStartFollowsTheGamesLanguageAgain) {
    startDemoAndOpen();
    shell->form2().cmdLanguage[1]->click();
    EXPECT_EQ(setting("Main", "Language"), "en");
    // Destroys the shell; start() then builds a new one that reads the same settings and game
    // files.
    shell.reset();
    start();
    EXPECT_EQ(setting("Main", "Language"), "cns");
    EXPECT_EQ(caption(shell->form2().Cmd_Open), "读取TXT");
    EXPECT_EQ(noticeOf([&] { shell->showHelp("Form2_Help", 9); }), "HELP:Form2_Help  9 没有定义！");
}

TEST_F(ProgramTextsTest, NamesComeFromTheModulesOwnLanguageFolder) {
    copyDemo();
    fs::create_directories(moduleDir() / "languages");
    // Moves the cns CSV folder from the game into the module's own languages folder. Names are
    // still found, so no CSV is missing and the debug window stays hidden.
    fs::rename(gameDir() / "languages" / "cns", moduleDir() / "languages" / "cns");
    writeSettings();
    start();
    shell->form2().Cmd_Open->click();

    const ostrel::EditorSession& s = shell->session();
    EXPECT_FALSE(s.gCsvMissing);
    EXPECT_EQ(s.troops.gTroops[4].dispName, "瓦伦新兵");
    EXPECT_FALSE(shell->debugForm().isVisible());
    EXPECT_EQ(red(), "Ostrel 模块数据编辑器 —— 读取完成。请从下面的按钮进入各个编辑器，修改后点[保存TXT]。");
}

// With no display-name files anywhere the open keeps its reports and adds one that names every
// path it tried, in the chosen language.
struct NoNamesCase {
    // Index into cmdLanguage pressed before the open: 0 in the Chinese row, 1 in the English row.
    int languageButton;
    // The text expected after the "Functions:ModulesFile, Err.Number=0 : Error=" prefix in the
    // log.
    std::string modulesFileReport;
    // Pieces of the plain report: the first line, the prefix before each path tried, and the
    // closing line.
    std::string head, missing, tail;
};
const NoNamesCase kNoNamesCases[] = {
    {0, "在Modules的languages目录下，找不到对应的CSV文件，请检查你的语言包的安装是否正确 ! ",
     "没有读到显示名称（游戏语言“cns”的CSV文件）。查找过：", "  不存在： ",
     "没有显示名称的记录将显示TXT文件中的名称。"},
    {1,
     "The display-name CSV files were not found in the languages folder: check that the game's language pack "
     "is "
     "installed correctly!",
     "No display names were read (CSV files of the game language \"cns\"). Looked for:", "  missing: ",
     "Records without a display name show the names from the TXT files instead."},
};

// The parameter is an index into kNoNamesCases, not a language button.
class WithoutNames : public ProgramTextsTest, public ::testing::WithParamInterface<int> {};

TEST_P(WithoutNames, TheOpenSaysWhereItLooked) {
    const NoNamesCase& c = kNoNamesCases[GetParam()];
    copyDemo();
    fs::remove_all(gameDir() / "languages");
    writeSettings();
    start();
    shell->form2().cmdLanguage[c.languageButton]->click();
    shell->form2().Cmd_Open->click();

    const ostrel::EditorSession& s = shell->session();
    EXPECT_TRUE(s.gCsvMissing);
    EXPECT_EQ(s.troops.gTroopCount, 38);
    EXPECT_EQ(shell->form1().tpslist->item(4)->text().toStdString(), "  4 Lv04 Varen_Recruit.");
    // The reports the open always made.
    EXPECT_EQ(red(), "Form2:Cmd_Open_Click, Err.Number=0 : Error=");
    EXPECT_TRUE(shell->debugForm().isVisible());
    const std::string log = shell->debugForm().text();
    const std::size_t required =
        log.find("Functions:ModulesFile, Err.Number=0 : Error=" + c.modulesFileReport);
    const std::size_t open = log.find("Form2:Cmd_Open_Click, Err.Number=0 : Error=");
    std::string words = c.head;
    // Files go in this order, and for each file the game folder comes before the module folder.
    // For troops.csv the line is "\n" + missing + the game folder, languages, cns, troops.csv
    // joined by the separator, then the same under the module folder.
    for (const char* file : {"item_kinds.csv", "troops.csv", "party_templates.csv"})
        for (const fs::path& folder : {gameDir(), moduleDir()})
            words += "\n" + c.missing + ostrel::PathToUtf8(folder) + sep() + "languages" + sep() + "cns" +
                     sep() + file;
    words += "\n" + c.tail;
    const std::size_t plain = log.find(words);
    // Asserted before the order checks so that npos is never compared; on failure the whole log is
    // printed.
    ASSERT_NE(required, std::string::npos) << log;
    ASSERT_NE(plain, std::string::npos) << log;
    EXPECT_LT(required, open);
    EXPECT_LT(open, plain);
}

// Values 0 and 1 run both rows of kNoNamesCases.
INSTANTIATE_TEST_SUITE_P(ChineseAndEnglish, WithoutNames, ::testing::Values(0, 1));

} // namespace
} // namespace ostrel_test
