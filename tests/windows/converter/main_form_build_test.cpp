// The converter window's way back: the pseudo source below turned into the block above by the
// ↑TXT button, with edits typed as a user does and errors shown at their line.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <string>

#include "core/converter/sample.h"
#include "tests/apps/ostrel/scripted_dialogs.h"
#include "tests/core/converter/test_support.h"
#include "windows/converter/main_form.h"

namespace pyrnik {
namespace {

using testing::ScratchDir;

class MainFormBuild : public ::testing::Test {
protected:
    // Widgets need a QApplication; it is created once per process, and argc/argv are static
    // because QApplication keeps referring to them for its lifetime.
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "converter_ui_test";
            static char* argv[] = {arg0, nullptr};
            new QApplication(argc, argv);
        }
    }
    void SetUp() override {
        // The form reads header_operations.py from its program folder when constructed, so the
        // file is copied in first.
        std::filesystem::copy_file(std::filesystem::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" / "header_operations.py",
                                   program.path() / "header_operations.py");
        form = std::make_unique<MainForm>(dialogs, program.path());
        // Shown so that mouse clicks and keyboard focus reach the widgets.
        form->show();
    }
    static void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    // Selects the first occurrence of text in the source box, as a double click or a drag would.
    void select(const QString& text) {
        // find returns a null cursor when the text is absent; the assert fails the test rather
        // than letting it type into an unselected box.
        QTextCursor c = form->textboxSrc->document()->find(text);
        ASSERT_FALSE(c.isNull()) << text.toStdString();
        // The cursor carries the selection, so the keyClicks that follow replace the found text.
        form->textboxSrc->setTextCursor(c);
        form->textboxSrc->setFocus();
    }
    std::string above() const { return form->textboxTXT->toPlainText().toStdString(); }

    ScratchDir program;
    ostrel_test::ScriptedDialogs dialogs;
    std::unique_ptr<MainForm> form;
};

TEST_F(MainFormBuild, TheDecodedSampleBuildsBackToItself) {
    // Command3 fills the upper box with the sample and Command2 decodes it into the source box;
    // every build test starts from this pair.
    Click(form->Command3);
    Click(form->Command2);
    ASSERT_NE(form->textboxSrc->toPlainText().indexOf("(party_set_slot, tag_local_variable0, 55, -1),"), -1);
    // cmdBuild encodes the source back into the upper box; an unedited decode must give
    // SampleBlock() byte for byte with an empty status.
    Click(form->cmdBuild);
    EXPECT_EQ(above(), std::string(SampleBlock()));
    EXPECT_EQ(form->StatusLabel->text(), "");
}

TEST_F(MainFormBuild, ATypedNumberChangesThatWordOnly) {
    Click(form->Command3);
    Click(form->Command2);
    select("55, -1");
    QTest::keyClicks(form->textboxSrc, "56, -1");
    Click(form->cmdBuild);
    std::string expected(SampleBlock());
    // 7 is the length of " 55 -1 "; only that word pair may change in the rebuilt block.
    expected.replace(expected.find(" 55 -1 "), 7, " 56 -1 ");
    EXPECT_EQ(above(), expected);
}

TEST_F(MainFormBuild, AnErrorIsShownAtItsLineAndTheBlockStays) {
    Click(form->Command3);
    Click(form->Command2);
    select("(end_try),");  // the third line
    QTest::keyClicks(form->textboxSrc, "(troop_add_golds, 1, 2),");
    Click(form->cmdBuild);
    // A failed build leaves the upper box holding the previous block.
    EXPECT_EQ(above(), std::string(SampleBlock()));
    EXPECT_TRUE(form->StatusLabel->text().startsWith("line 3, column 2: unknown operation \"troop_add_golds\""))
        << form->StatusLabel->text().toStdString();
    // blockNumber counts from zero, so 2 is the third line; both the cursor and the single extra
    // selection must mark it.
    EXPECT_EQ(form->textboxSrc->textCursor().blockNumber(), 2);
    ASSERT_EQ(form->textboxSrc->extraSelections().size(), 1);
    EXPECT_EQ(form->textboxSrc->extraSelections()[0].cursor.blockNumber(), 2);
}

TEST_F(MainFormBuild, NamesOfTheChosenModuleReadBack) {
    // The scripted dialog answers the folder choice with a file inside the fixture module.
    dialogs.files = {(std::filesystem::path(OSTREL_FIXTURES_DIR) / "compiled_code" / "module" / "scripts.txt").string()};
    Click(form->cmdModuleFolder);
    form->textboxTXT->setPlainText("1 1 1 936748722493063170");
    Click(form->Command2);
    ASSERT_EQ(form->textboxSrc->toPlainText().toStdString(), "(call_script, \"script_init_town\"),\n");
    select("script_init_town");
    QTest::keyClicks(form->textboxSrc, "script_game_start");
    Click(form->cmdBuild);
    // The renamed script is encoded back as a different last word; the other words of the block
    // stay as typed.
    EXPECT_EQ(above(), "1 1 1 936748722493063168");
}

}  // namespace
}  // namespace pyrnik
