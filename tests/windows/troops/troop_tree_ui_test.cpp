// The troop editor's "生成兵种树" button on the demo module: the page beside the program.

#include <QPushButton>

#include "windows/control_panel/form2.h"
#include "windows/kit/pointer.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "core/troops/troop_tree.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

using foundation_test::readBytes;

class TroopTreeUiTest : public ShellTest {
  protected:
    // The shipped template and icons in the program folder, as the build and install put them.
    void copyTroopsTree() {
        fs::copy(fs::path(OSTREL_SOURCE_DIR) / "troopsTree", dir.path() / "troopsTree", fs::copy_options::recursive);
    }
    fs::path page() const { return dir.path() / "troopsTree" / "troopsTree.html"; }
    // The tools frame, as it is once a troop is selected.
    void pressButton() {
        dialogs.asked.clear();
        shell->form1().enableEdit(true);
        shell->form1().cmdBuildTroopsTree->click();
    }
};

TEST_F(TroopTreeUiTest, ButtonWritesThePageBesideTheProgram) {
    copyTroopsTree();
    startDemoAndOpen();
    const std::string label = text(shell->form2().labDebugMsg->text());
    pressButton();

    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, "message");
    EXPECT_EQ(dialogs.asked[0].title, "OK");
    EXPECT_EQ(dialogs.asked[0].text, "运行完毕，请查看[" + ostrel::TroopTreeOutputPath(ostrel::PathToUtf8(dir.path())) + "]。");
    const std::string html = readBytes(page());
    EXPECT_NE(html.find("    var node4 = RootNode.addNode(\"node4\", \"4=瓦伦新兵(lv.4)\", "), std::string::npos);
    EXPECT_NE(html.find("    var node5 = node4.addNode(\"node5\", "), std::string::npos);
    EXPECT_NE(html.find("function TreeNode("), std::string::npos); // the template's head part
    EXPECT_FALSE(ostrel::PointerIsBusy());
    EXPECT_EQ(text(shell->form2().labDebugMsg->text()), label); // nothing reported
}

TEST_F(TroopTreeUiTest, MissingTemplateIsReportedAndWritesNothing) {
    startDemoAndOpen();
    pressButton();

    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_FALSE(fs::exists(page()));
    EXPECT_NE(text(shell->form2().labDebugMsg->text()).find("buildTroopTreeFile"), std::string::npos)
        << text(shell->form2().labDebugMsg->text());
    EXPECT_FALSE(ostrel::PointerIsBusy());
}

} // namespace
} // namespace ostrel_test
