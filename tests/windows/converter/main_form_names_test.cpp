// The converter window with a module folder: the choice names the converted text, is
// remembered in pyrnik.ini beside the program, can be cancelled and cleared; a folder that
// is gone or lacks name files is reported in the status line.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <string>

#include "windows/converter/main_form.h"
#include "tests/core/converter/test_support.h"
#include "tests/apps/ostrel/scripted_dialogs.h"

namespace pyrnik {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

class MainFormNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "converter_ui_test";
            static char* argv[] = {arg0, nullptr};
            new QApplication(argc, argv);
        }
    }
    void SetUp() override {
        std::filesystem::copy_file(std::filesystem::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" / "header_operations.py",
                                   program.path() / "header_operations.py");
    }
    std::unique_ptr<MainForm> open() { return std::make_unique<MainForm>(dialogs, program.path()); }
    static std::filesystem::path Fixture() {
        return std::filesystem::path(OSTREL_FIXTURES_DIR) / "compiled_code" / "module";
    }
    static std::string Convert(MainForm& form, const char* block) {
        form.textboxTXT->setPlainText(block);
        form.Command2->click();
        return form.textboxSrc->toPlainText().toStdString();
    }
    std::string settings() const { return ReadBytes(program.path() / "pyrnik.ini"); }

    ScratchDir program;
    ostrel_test::ScriptedDialogs dialogs;
};

constexpr const char* kCall = "1 1 1 936748722493063170";

TEST_F(MainFormNames, AChosenFolderNamesTheTextAndIsRemembered) {
    auto form = open();
    EXPECT_EQ(form->moduleNames(), nullptr);
    EXPECT_EQ(Convert(*form, kCall), "(call_script, tag_script2),\n");  // as always without a folder
    EXPECT_FALSE(std::filesystem::exists(program.path() / "pyrnik.ini"));

    dialogs.files = {(Fixture() / "scripts.txt").string()};
    form->cmdModuleFolder->click();
    ASSERT_NE(form->moduleNames(), nullptr);
    EXPECT_EQ(form->moduleFolder(), Fixture().string());
    EXPECT_EQ(form->labModule->text(), "module");
    EXPECT_EQ(Convert(*form, kCall), "(call_script, \"script_init_town\"),\n");
    EXPECT_EQ(form->StatusLabel->text(), "");
    EXPECT_NE(settings().find("ModuleFolder=" + Fixture().string()), std::string::npos) << settings();

    // A new window reads the choice back.
    auto again = open();
    EXPECT_EQ(again->moduleFolder(), Fixture().string());
    EXPECT_EQ(Convert(*again, kCall), "(call_script, \"script_init_town\"),\n");

    // Cancelling the dialog keeps the choice; clearing it goes back to numbers for good.
    again->cmdModuleFolder->click();
    EXPECT_EQ(again->moduleFolder(), Fixture().string());
    again->cmdModuleClear->click();
    EXPECT_EQ(again->moduleNames(), nullptr);
    EXPECT_EQ(again->labModule->text(), "");
    EXPECT_EQ(Convert(*again, kCall), "(call_script, tag_script2),\n");
    EXPECT_EQ(open()->moduleNames(), nullptr);
}

TEST_F(MainFormNames, AFolderThatIsGoneOrLacksNameFilesIsReported) {
    WriteBytes(program.path() / "pyrnik.ini", "[Pyrnik]\r\nModuleFolder=" + (program.path() / "gone").string() + "\r\n");
    auto form = open();
    EXPECT_EQ(form->moduleNames(), nullptr);
    EXPECT_NE(form->StatusLabel->text().toStdString().find("gone"), std::string::npos);

    // The demo module has 7 of the 22 files that name objects (actions.txt, for animations,
    // is one of the missing): the first missing one is shown, with how many more there are,
    // and the names it has are used.
    const auto demo = std::filesystem::path(OSTREL_SOURCE_DIR) / "demo" / "Modules" / "Demo";
    dialogs.files = {(demo / "troops.txt").string()};
    form->cmdModuleFolder->click();
    const std::string status = form->StatusLabel->text().toStdString();
    EXPECT_NE(status.find("parties.txt not found"), std::string::npos) << status;
    EXPECT_NE(status.find("(+14)"), std::string::npos) << status;
    EXPECT_EQ(Convert(*form, "1 2133 2 360287970189639680 0"), "(assign, \"trp_player\", 0),\n");
}

}  // namespace
}  // namespace pyrnik
