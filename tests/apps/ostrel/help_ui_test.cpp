// HELP buttons of every window: pages in the debug window, the missing help file and an
// undefined page.

#include <QPushButton>

#include "windows/items/form3.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

class HelpUiTest : public ShellTest {};

TEST_F(HelpUiTest, EveryHelpButtonShowsItsPageInEnglish) {
    startDemoAndOpen();
    shell->form2().cmdLanguage[1]->click();
    // The troop editor's frames (and their HELP buttons) are enabled while a troop is selected.
    shell->form1().enableEdit(true);
    // The item editor's pages (and their HELP buttons) are enabled once an item is selected.
    shell->form2().cmdChangeForm[2]->click();
    clickLine(shell->form3().itmlist, 1);
    std::vector<std::pair<QPushButton*, std::string>> buttons = {{shell->form2().cmdHELP, "[Control panel]"}};
    for (int i : {0, 1, 2, 3, 5}) buttons.push_back({shell->form1().cmdHelp[i], "[Troop editor"});
    for (auto* b : shell->form3().cmdHelp) buttons.push_back({b, "[Item editor"});
    for (auto* b : shell->ptForm().cmdHELP) buttons.push_back({b, "[Party template editor"});
    for (auto* b : shell->modTesterForm().cmdModTesterHelp) buttons.push_back({b, "[Mod Tester"});
    for (const auto& [button, start] : buttons) {
        SCOPED_TRACE(button->window()->objectName().toStdString() + " " + button->property("index").toString().toStdString());
        shell->debugForm().Text1->clear();
        shell->debugForm().hide();
        button->click();
        EXPECT_TRUE(shell->debugForm().isVisible());
        EXPECT_EQ(text(shell->debugForm().windowTitle()), "HELP MSG");
        const std::string t = shell->debugForm().text();
        EXPECT_EQ(t.rfind("\n" + start, 0), 0u) << t;
        for (unsigned char c : t) ASSERT_LT(c, 0x80) << t;
    }
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(HelpUiTest, MissingHelpFileGivesTheTemplateAndTheSecondClickShowsIt) {
    fs::remove(dir.path() / "lang_cns_help.ini");
    start();
    shell->debugForm().Text1->setPlainText(QStringLiteral("earlier"));
    shell->form2().cmdHELP->click();
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0], "Can not found HELP FILE [ " + (dir.path() / "lang_cns_help.ini").string() + " ] !");
    EXPECT_EQ(dialogs.messages()[1], "HELP:Form2_Help  0 没有定义！");
    EXPECT_EQ(shell->debugForm().text(), "earlier");

    shell->form2().cmdHELP->click();
    EXPECT_EQ(dialogs.messages().size(), 2u);
    std::string expected = "earlier\n---------" + foundation::FormatDateTime(clock.now()) + "\n";
    for (int i = 0; i < 6; ++i) expected += "\n[Form2_Help] init help message string 0_" + std::to_string(i);
    EXPECT_EQ(shell->debugForm().text(), expected);
    // The troop editor's page 0 is not in the template under its window's section name.
    shell->showHelp("Form1_Help", 0);
    EXPECT_EQ(dialogs.messages().back(), "HELP:Form1_Help  0 没有定义！");
}

}  // namespace
}  // namespace ostrel_test
