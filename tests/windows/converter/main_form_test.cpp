// The converter window, offscreen: load with the shipped catalogue, the sample conversion,
// the buttons, the literal generator, the clipboard and the resize rule.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "core/converter/sample.h"
#include "windows/converter/main_form.h"
#include "tests/core/converter/test_support.h"

// fontconfig keeps its caches for the life of the process; under LeakSanitizer that is not
// a leak of ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
#endif

namespace pyrnik {
namespace {

using testing::FixturePath;
using testing::ReadBytes;
using testing::RecordingDialogs;
using testing::ScratchDir;
using testing::WriteBytes;

class MainFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "converter_ui_test";
            static char* argv[] = {arg0, nullptr};
            new QApplication(argc, argv);
        }
    }

    // The catalogue that ships beside the program.
    static std::filesystem::path ShippedFolder() { return std::filesystem::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik"; }

    // Each form reads its catalogue from folder; all forms in a test share the one dialogs
    // recorder.
    std::unique_ptr<MainForm> open(const std::filesystem::path& folder) {
        return std::make_unique<MainForm>(dialogs, folder);
    }

    static std::string Text(const QPlainTextEdit* box) { return box->toPlainText().toStdString(); }

    // It outlives the forms, so messages and endCalls add up across every form opened in one test,
    // which MissingAndEmptyCatalogueAtStart counts on.
    RecordingDialogs dialogs;
};

// Code lines up in columns only in a font whose characters are all as wide.
TEST_F(MainFormTest, CodeBoxesUseAFixedWidthFont) {
    auto form = open(ShippedFolder());
    // The three boxes that show code or the operation table.
    for (QWidget* box : std::initializer_list<QWidget*>{form->textboxTXT, form->textboxSrc, form->OPList}) {
        const QFontMetrics metrics(box->font());
        // In a fixed-width font ten i's and ten W's advance the same distance; in a proportional
        // font the i's come out narrower.
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
                  metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWW")))
            << box->objectName().toStdString() << " " << QFontInfo(box->font()).family().toStdString();
    }
}

TEST_F(MainFormTest, LoadsTheShippedCatalogue) {
    auto form = open(ShippedFolder());
    EXPECT_EQ(form->windowTitle(), "Pyrnik");  // the converter's own name
    EXPECT_GT(form->state().catalogue.gOPCount(), 1000);
    // The list holds one row per catalogue operation, each showing its code and then its name.
    EXPECT_EQ(form->OPList->count(), form->state().catalogue.gOPCount());
    EXPECT_EQ(form->OPList->item(0)->text(), "2147483648 neg");
    EXPECT_EQ(form->StatusLabel->text(), "");  // no placeholder text
    EXPECT_EQ(Text(form->textboxSrc), "");  // the table text of the load is not shown
    EXPECT_EQ(Text(form->textboxTXT), "TXT\n");
    // The Len box starts at "4" and accepts at most two characters.
    EXPECT_EQ(form->textValLen->text(), "4");
    EXPECT_EQ(form->textValLen->maxLength(), 2);
    EXPECT_EQ(form->state().gScanPos, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainFormTest, InitTestDataThenTryPyrnikConvertsTheSample) {
    auto form = open(ShippedFolder());
    // Text placed in the output box first, so the test shows that Command3 clears it.
    form->textboxSrc->setPlainText("old");
    form->Command3->click();
    EXPECT_EQ(Text(form->textboxTXT), std::string(SampleBlock()));
    EXPECT_EQ(Text(form->textboxSrc), "");

    form->Command2->click();
    std::string expected = ReadBytes(FixturePath("sample_expected.txt"));
    // The fixture may hold CR LF endings, while the box's plain text uses '\n' alone, so the '\r'
    // characters are removed before comparing.
    std::erase(expected, '\r');
    EXPECT_EQ(Text(form->textboxSrc), expected);
    EXPECT_EQ(form->StatusLabel->text(), "");
    EXPECT_EQ(Text(form->textboxTXT), std::string(SampleBlock()));  // untouched on success
    // The conversion must leave no override cursor set once it returns.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // copy2 puts the output on the clipboard.
    QGuiApplication::clipboard()->setText("something else");
    // Command6 copies the output box; the clipboard is preset to other text so a copy that did
    // nothing cannot pass.
    form->Command6->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
}

TEST_F(MainFormTest, UnknownCodeShowsItsMessageAndCopiesTheTail) {
    ScratchDir dir;
    // A catalogue with one operation, code 1, so every other code is unknown.
    WriteBytes(dir.path() / "header_operations.py", "op = 1\r\n");
    auto form = open(dir.path());
    // Two operations declared: code 1 with no arguments, then code 99, which the catalogue lacks.
    form->textboxTXT->setPlainText("2 1 0\n99 0");
    form->Command2->click();
    EXPECT_EQ(form->StatusLabel->text(), "找不到[99]对应的code！");
    EXPECT_EQ(Text(form->textboxSrc), "(op),\n");
    // On an unknown code the output keeps what was converted before it, and the unconverted tail
    // "99 0" is appended to the upper box after a blank line.
    EXPECT_EQ(Text(form->textboxTXT), "2 1 0\n99 0\n\n99 0");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A short input is reported in the status label, with the lines before it kept.
    form->textboxTXT->setPlainText("2 1 0");
    // "2 1 0" declares two operations but holds only one, so reading runs past the end; the status
    // takes the error text and the first operation stays converted.
    form->Command2->click();
    EXPECT_EQ(form->StatusLabel->text(), "MainForm:Command2_Click, Err.Number=62 : Error=Input past end of file");
    EXPECT_EQ(Text(form->textboxSrc), "(op),\n");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Letters, a word that is no number and a negative count, typed and converted as a user does:
// each gives a message naming the operation and the word, never an empty result in silence.
TEST_F(MainFormTest, MalformedBlocksShowAMessage) {
    ScratchDir dir;
    WriteBytes(dir.path() / "header_operations.py", "assign = 2133\r\n");
    auto form = open(dir.path());
    // Shown so that typed keys reach the box.
    form->show();
    struct Case {
        const char* typed;
        const char* output;
        const char* status;
    };
    // The last case is sound and runs on the same form, so it also shows that an earlier message
    // is cleared.
    for (const Case& c : {Case{"abc", "", "malformed block: the operation count \"abc\" is not a whole number"},
                          Case{"1 2133 2 14]0;A 5", "",
                               "malformed block: operation 1 of 1 (assign), argument 1 of 2: \"14]0;A\" is not a "
                               "whole number of 64 bits"},
                          Case{"1 2133 -1 1 2", "",
                               "malformed block: operation 1 of 1 (assign): the argument count \"-1\" is negative"},
                          Case{"1 2133 2 1 2", "(assign, 1, 2),\n", ""}}) {
        // Cleared first because keyClicks insert at the cursor rather than replacing the box.
        form->textboxTXT->clear();
        QTest::keyClicks(form->textboxTXT, QString::fromUtf8(c.typed));
        QTest::mouseClick(form->Command2, Qt::LeftButton, Qt::NoModifier, form->Command2->rect().center());
        EXPECT_EQ(Text(form->textboxSrc), c.output) << c.typed;
        EXPECT_EQ(form->StatusLabel->text().toStdString(), c.status) << c.typed;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// Input that used to convert in silence: words left after the declared operations (letters
// typed after a block, a count typed too small), an empty box and a Len box holding no
// number. Each now says what was wrong; a sound block with blanks after it says nothing.
TEST_F(MainFormTest, EveryBadInputGetsAMessage) {
    ScratchDir dir;
    WriteBytes(dir.path() / "header_operations.py", "assign = 2133\r\n");
    auto form = open(dir.path());
    form->show();
    struct Case {
        const char* block;
        const char* len;
        const char* output;
        const char* status;
    };
    // A declared count smaller than the words present converts only that many operations and names
    // the first word left over; trailing blanks alone are accepted, and a Len that is no number
    // stops the conversion with an empty output.
    for (const Case& c :
         {Case{"1 2133 2 1 2 x", "4", "(assign, 1, 2),\n",
               "the block ends after its 1 operations; the words from \"x\" on were not converted"},
          Case{"1 2133 2 1 2 2133 2 3 4", "4", "(assign, 1, 2),\n",
               "the block ends after its 1 operations; the words from \"2133\" on were not converted"},
          Case{"1 2133 2 1 2   ", "4", "(assign, 1, 2),\n", ""},
          Case{"", "4", "", "no block to convert: type or paste the words of an operation block above"},
          Case{"   ", "4", "", "no block to convert: type or paste the words of an operation block above"},
          Case{"1 2133 2 1 2", "x", "", "Len \"x\" is not a whole number"},
          Case{"1 2133 2 1 2", "", "", "Len \"\" is not a whole number"}}) {
        form->textboxTXT->clear();
        // Cleared so that a case converting nothing shows an empty box rather than the previous
        // case's output.
        form->textboxSrc->clear();
        QTest::keyClicks(form->textboxTXT, QString::fromUtf8(c.block));
        form->textValLen->clear();
        QTest::keyClicks(form->textValLen, QString::fromUtf8(c.len));
        QTest::mouseClick(form->Command2, Qt::LeftButton, Qt::NoModifier, form->Command2->rect().center());
        EXPECT_EQ(Text(form->textboxSrc), c.output) << c.block << " / " << c.len;
        EXPECT_EQ(form->StatusLabel->text().toStdString(), c.status) << c.block << " / " << c.len;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // The build button reads the same box.
    form->textValLen->clear();
    QTest::keyClicks(form->textValLen, "y");
    // cmdBuild validates the Len box and reports it with the same message.
    QTest::mouseClick(form->cmdBuild, Qt::LeftButton, Qt::NoModifier, form->cmdBuild->rect().center());
    EXPECT_EQ(form->StatusLabel->text().toStdString(), "Len \"y\" is not a whole number");
}

TEST_F(MainFormTest, ZeroLengthBoxBecomesFive) {
    ScratchDir dir;
    WriteBytes(dir.path() / "header_operations.py", "op = 1\r\n");
    auto form = open(dir.path());
    // A Len of 0 is replaced by 5 during conversion, as the check after the click shows.
    form->textValLen->setText("0");
    form->textboxTXT->setPlainText("1 1 2 123456 1234567");
    form->Command2->click();
    EXPECT_EQ(form->textValLen->text(), "5");
    // Only the second argument gets the &H form; 0x12D687 is 1234567, padded to sixteen hex
    // digits.
    EXPECT_EQ(Text(form->textboxSrc), "(op, 123456, 1234567=&H000000000012D687),\n");
}

TEST_F(MainFormTest, LoadOperationCodeButtonShowsTheTable) {
    ScratchDir dir;
    // The form starts with one operation; the file is then rewritten with two and reloaded through
    // Command1.
    WriteBytes(dir.path() / "header_operations.py", "a = 1\r\n");
    auto form = open(dir.path());
    EXPECT_EQ(form->OPList->count(), 1);
    WriteBytes(dir.path() / "header_operations.py", "a = 1\nb = 0x20\n");
    form->Command1->click();
    EXPECT_EQ(form->OPList->count(), 2);
    // The hex literal 0x20 is read as 32 and listed as "0032"; the output box receives the table
    // as OPInfo assignments.
    EXPECT_EQ(form->OPList->item(1)->text(), "0032 b");
    EXPECT_EQ(Text(form->textboxSrc),
              "OPInfo(0).code = \"1\"\nOPInfo(0).py = \"a\"\n\nOPInfo(1).code = \"32\"\nOPInfo(1).py = \"b\"\n\n");

    // A load that fails keeps the list and the output box.
    std::filesystem::remove(dir.path() / "header_operations.py");
    // Reloading after the file is deleted fails: the status shows the error, while the list, the
    // catalogue count and the output box keep their earlier content.
    form->Command1->click();
    EXPECT_EQ(form->StatusLabel->text(), "Module1:loadOperationCode, Err.Number=53 : Error=File not found");
    EXPECT_EQ(form->OPList->count(), 2);
    EXPECT_EQ(form->state().catalogue.gOPCount(), 2);
    EXPECT_NE(Text(form->textboxSrc), "");
}

TEST_F(MainFormTest, MissingAndEmptyCatalogueAtStart) {
    ScratchDir dir;
    {
        // Scoped so this form is destroyed before the next one is opened; a missing catalogue only
        // sets the status and does not end the program.
        auto form = open(dir.path());
        EXPECT_EQ(form->StatusLabel->text(), "Module1:loadOperationCode, Err.Number=53 : Error=File not found");
        EXPECT_EQ(dialogs.endCalls, 0);
    }
    WriteBytes(dir.path() / "header_operations.py", "");
    auto form = open(dir.path());
    const std::string path = (dir.path() / "header_operations.py").string();
    // An empty catalogue file instead brings up a message naming the full path, and end is called
    // once.
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"当前目录中并无[" + path + "]文件"});
    EXPECT_EQ(dialogs.endCalls, 1);
}

TEST_F(MainFormTest, ClearButtonsAndQuit) {
    auto form = open(ShippedFolder());
    form->textboxTXT->setPlainText("in");
    form->textboxSrc->setPlainText("out");
    // Command5 clears only the upper box and Command4 only the output; cmdQuit asks the dialogs to
    // end the program.
    form->Command5->click();
    EXPECT_EQ(Text(form->textboxTXT), "");
    EXPECT_EQ(Text(form->textboxSrc), "out");
    form->Command4->click();
    EXPECT_EQ(Text(form->textboxSrc), "");
    form->cmdQuit->click();
    EXPECT_EQ(dialogs.endCalls, 1);
}

TEST_F(MainFormTest, LiteralGenerator) {
    auto form = open(ShippedFolder());
    form->textboxTXT->setPlainText(QString(120, QLatin1Char('x')));
    // 120 characters are cut into pieces of 50, 50 and 20, numbered keyTXT(1) to keyTXT(3).
    form->cmdVBMultiLine->click();
    const std::string x50(50, 'x');
    EXPECT_EQ(Text(form->textboxSrc), "keyTXT(1) = \"" + x50 + "\"\nkeyTXT(2) = \"" + x50 +
                                          "\"\nkeyTXT(3) = \"" + std::string(20, 'x') + "\"\n");

    // Quotes are doubled; a line break of the box is written as vbCrLf.
    form->textboxTXT->setPlainText("say \"hi\"\nbye");
    // With checkboxMode on, each line is written as keyTXT(i) followed by i = i + 1; a limit of
    // 100 keeps this text on one line.
    form->checkboxMode->setChecked(true);
    form->txtLineMaxLength->setText("100");
    form->cmdVBMultiLine->click();
    EXPECT_EQ(Text(form->textboxSrc), "keyTXT(i) = \"say \"\"hi\"\"\" & vbCrLf & \"bye\"\ni = i + 1\n");

    form->txtLineMaxLength->setText("99999");
    // A limit of 99999 is reported through a message box as an Overflow error, not in the status
    // line.
    form->cmdVBMultiLine->click();
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"MainForm::cmdVBMultiLine_Click ERROR!\r\nErr.Number=6Err.Description=Overflow"});
}

TEST_F(MainFormTest, ResizeKeepsControlsInProportion) {
    auto form = open(ShippedFolder());
    const std::vector<QWidget*> controls = {form->Frame1,    form->textboxTXT,     form->Label1,       form->Command2,
                                      form->Label2,    form->textValLen,     form->textboxSrc,   form->OPList,
                                      form->Command5,  form->Command4,       form->Command6,     form->cmdVBMultiLine,
                                      form->txtLineMaxLength, form->checkboxMode, form->cmdQuit, form->Command1,
                                      form->Command3,  form->StatusLabel};
    std::vector<QRect> before;
    for (QWidget* w : controls) {
        ASSERT_FALSE(w->objectName().isEmpty());
        // Every control must carry a "tag" property; the check names any control that lacks one.
        ASSERT_TRUE(w->property("tag").isValid()) << w->objectName().toStdString();
        before.push_back(w->geometry());
    }
    form->show();
    // recordedSize is the size the control places belong to; doubling only the width must double
    // each x and width and keep each y and height.
    const QSize start = form->recordedSize();
    form->resize(start.width() * 2, start.height());
    // Lets the resize events be delivered before the geometries are read.
    QApplication::processEvents();
    ASSERT_EQ(form->width(), start.width() * 2);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect g = controls[i]->geometry();
        const std::string name = controls[i]->objectName().toStdString();
        EXPECT_EQ(g.x(), before[i].x() * 2) << name;
        EXPECT_EQ(g.width(), before[i].width() * 2) << name;
        EXPECT_EQ(g.y(), before[i].y()) << name;
        EXPECT_EQ(g.height(), before[i].height()) << name;
    }
    // Back to the recorded size: back to the recorded places.
    form->resize(start);
    QApplication::processEvents();
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), before[i]);
}

}  // namespace
}  // namespace pyrnik
