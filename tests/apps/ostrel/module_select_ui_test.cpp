// Module choice on the control panel: the file dialog, the version mark, the swap back.

#include <QListWidget>
#include <QPushButton>

#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

class ModuleSelectUiTest : public ShellTest {
  protected:
    // A second module beside the demo, declaring no version.
    std::string makeOther() {
        const fs::path other = gameDir() / "Modules" / "Other";
        fs::create_directories(other);
        for (const char* f : {"troops.txt", "item_kinds1.txt", "party_templates.txt"})
            fs::copy_file(moduleDir() / f, other / f);
        foundation_test::writeBytes(other / "module.ini", "module_name = Other\r\n");
        return folderText(other);
    }
};

TEST_F(ModuleSelectUiTest, ChoosingAModuleDiscardsTheTablesAndSwapsBack) {
    startDemoAndOpen();
    const std::string other = makeOther();
    dialogs.answers = {true};
    dialogs.files = {other + "module.ini"};
    shell->form2().cmdSelectMod[0]->click();

    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_EQ(dialogs.questions()[0], shell->message(10) + "\r\n\r\n" + shell->message(11));
    const auto files = dialogs.texts("openFile");
    ASSERT_EQ(files.size(), 1u);
    // The dialog starts where the open module's neighbours are: the game's Modules folder.
    EXPECT_EQ(files[0], folderText(gameDir() / "Modules"));
    EXPECT_EQ(shell->session().troops.gTroopCount, -1);
    EXPECT_FALSE(shell->form2().cmdSave->isEnabled());
    for (auto* b : shell->form2().cmdChangeForm)
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(shell->form1().isEnabled());
    EXPECT_EQ(shell->session().workspace.ModPath, other);
    EXPECT_EQ(caption(shell->form2().cmdSelectMod[0]), "选择Modules[v]");
    EXPECT_EQ(text(shell->form2().cmdSelectMod[0]->toolTip()), "选择Modules");
    EXPECT_EQ(caption(shell->form2().labelModPath), folderText("Other"));
    EXPECT_EQ(setting("Modules", "ModDir"), other);
    EXPECT_EQ(setting("Modules", "lastMod"), modPath());
    EXPECT_TRUE(fs::exists(fs::path(other) / "Ostrel_Mod.ini"));

    // ">" swaps back without asking (no module is loaded), and again.
    shell->form2().cmdSelectMod[1]->click();
    EXPECT_EQ(shell->session().workspace.ModPath, modPath());
    EXPECT_EQ(caption(shell->form2().cmdSelectMod[0]), "选择Modules[v1153]");
    EXPECT_EQ(caption(shell->form2().labStatusBar), "Set ModPath = " + modPath() + "#");
    shell->form2().cmdSelectMod[1]->click();
    EXPECT_EQ(shell->session().workspace.ModPath, other);
    EXPECT_EQ(dialogs.questions().size(), 1u);

    // The new module opens as usual.
    shell->form2().Cmd_Open->click();
    EXPECT_EQ(shell->session().troops.gTroopCount, 38);
}

// The first run: no settings INI; the module is chosen in the dialog and opens with its
// display names, and the next start finds it again.
TEST_F(ModuleSelectUiTest, FirstRunChoosesTheModuleAndOpensIt) {
    copyDemo();
    start();
    dialogs.files = {modPath() + "module.ini"};
    shell->form2().cmdSelectMod[0]->click();
    EXPECT_TRUE(dialogs.questions().empty()); // nothing loaded, nothing to lose
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0],
              shell->message(12) + "[module.ini]" + shell->message(13) + "\r\n" + shell->message(14));
    EXPECT_EQ(shell->session().workspace.ModPath, modPath());
    EXPECT_EQ(caption(shell->form2().cmdSelectMod[0]), "选择Modules[v1153]");
    EXPECT_EQ(caption(shell->form2().labelModPath), folderText("Demo"));
    EXPECT_EQ(setting("Modules", "ModDir"), modPath());
    EXPECT_EQ(setting("Modules", "lastMod"), "");
    EXPECT_EQ(setting("Main", "Language"), "cns"); // the game's language.txt

    shell->form2().Cmd_Open->click();
    EXPECT_EQ(shell->session().troops.gTroopCount, 38);
    EXPECT_FALSE(shell->session().gCsvMissing);
    EXPECT_EQ(text(shell->form1().tpslist->item(4)->text()), "  4 Lv04 瓦伦新兵.");
    EXPECT_TRUE(shell->form2().cmdSave->isEnabled());

    shell.reset();
    start();
    EXPECT_EQ(shell->session().workspace.ModPath, modPath());
    EXPECT_EQ(caption(shell->form2().cmdSelectMod[0]), "选择Modules[v1153]");
}

TEST_F(ModuleSelectUiTest, CancellingTheQuestionKeepsTheLoadedModule) {
    startDemoAndOpen();
    dialogs.answers = {false};
    shell->form2().cmdSelectMod[0]->click();
    EXPECT_EQ(shell->session().troops.gTroopCount, 38);
    EXPECT_TRUE(shell->form2().cmdSave->isEnabled());
    EXPECT_TRUE(dialogs.texts("openFile").empty());
}

TEST_F(ModuleSelectUiTest, AFolderWithoutTroopsIsRefused) {
    startDemoAndOpen();
    fs::create_directories(dir.path() / "Empty");
    foundation_test::writeBytes(dir.path() / "Empty" / "module.ini", "x");
    dialogs.answers = {true};
    dialogs.files = {(dir.path() / "Empty" / "module.ini").string()};
    shell->form2().cmdSelectMod[0]->click();
    EXPECT_EQ(dialogs.messages().back(),
              shell->message(12) + "[module.ini]" + shell->message(13) + "\r\nMiss file :troops.txt");
    EXPECT_EQ(shell->session().workspace.ModPath, modPath());
    EXPECT_EQ(shell->session().troops.gTroopCount, -1); // the tables are gone all the same
}

} // namespace
} // namespace ostrel_test
