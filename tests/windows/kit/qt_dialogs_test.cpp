// Qt's answer to the Dialogs seam, driven on the offscreen platform: the dialog that opens,
// the answer it gives, and the mouse pointer while it is open and after it closes.

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <memory>

#include "windows/control_panel/form2.h"
#include "windows/kit/pointer.h"
#include "windows/kit/qt_dialogs.h"
#include "tests/apps/ostrel/shell_test_support.h"

namespace ostrel_test {
namespace {

// Calls answer with the modal dialog of type D once it is open; the dialog can take a few
// turns of the event loop to open, more under a slow platform. The timer lives as long as
// the returned object.
template <class D, class F>
std::unique_ptr<QTimer> answerWhenOpen(F answer) {
    auto poll = std::make_unique<QTimer>();
    QTimer* timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        answer(dialog);
    });
    timer->start(10);
    return poll;
}

struct DialogCase {
    const char* name;
    bool busy;                         // the hourglass shows when the dialog opens
    bool question;                     // askOkCancel rather than messageBox
    QMessageBox::StandardButton press; // the button pressed in the box
    bool expected;                     // askOkCancel's answer
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class QtDialogsTest : public ShellTest, public ::testing::WithParamInterface<DialogCase> {
  protected:
    ~QtDialogsTest() override { ostrel::SetNormalPointer(); }
};

TEST_P(QtDialogsTest, BoxShowsTheArrowAndGivesTheAnswer) {
    const DialogCase& c = GetParam();
    if (c.busy) ostrel::SetBusyPointer();
    ui_common::QtDialogs qt;
    QString shownText;
    bool plain = false;
    Qt::CursorShape during = Qt::BlankCursor;
    bool overridden = false;
    bool seen = false;
    const auto answering = answerWhenOpen<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        shownText = box->text();
        plain = box->textFormat() == Qt::PlainText;
        overridden = QApplication::overrideCursor() != nullptr;
        if (overridden) during = QApplication::overrideCursor()->shape();
        box->button(c.press)->click();
    });
    const std::string text = "line <b>1</b>\r\nline 2";
    bool answer = true;
    if (c.question)
        answer = qt.askOkCancel(text, "title");
    else
        qt.messageBox(text, "title");
    ASSERT_TRUE(seen) << "no message box opened";

    EXPECT_EQ(shownText.toStdString(), "line <b>1</b>\nline 2");
    EXPECT_TRUE(plain);
    if (c.question) {
        EXPECT_EQ(answer, c.expected);
    }
    // While the box is open the pointer is the arrow; the hourglass returns afterwards.
    EXPECT_EQ(overridden, c.busy);
    if (c.busy) {
        EXPECT_EQ(during, Qt::ArrowCursor);
        ASSERT_TRUE(ostrel::PointerIsBusy());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    } else {
        EXPECT_FALSE(ostrel::PointerIsBusy());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QtDialogsTest,
    ::testing::Values(DialogCase{"MessageWhileBusy", true, false, QMessageBox::Ok, false},
                      DialogCase{"MessageIdle", false, false, QMessageBox::Ok, false},
                      DialogCase{"QuestionOk", true, true, QMessageBox::Ok, true},
                      DialogCase{"QuestionCancel", false, true, QMessageBox::Cancel, false}),
    [](const auto& p) { return std::string(p.param.name); });

class QtFileDialogTest : public ShellTest {};

TEST_F(QtFileDialogTest, OpenFileOffersOneFilterInTheStartFolderAndCancelGivesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows shows its own file dialog, which no widget of the program stands for";
#endif
    ui_common::QtDialogs qt;
    QStringList filters;
    QString folder;
    bool seen = false;
    const auto answering = answerWhenOpen<QFileDialog>([&](QFileDialog* fd) {
        seen = true;
        filters = fd->nameFilters();
        folder = fd->directory().absolutePath();
        fd->reject();
    });
    const std::string chosen = qt.openFile("", dir.path().string() + "/", "Mod Key Files (module.ini)");
    ASSERT_TRUE(seen) << "no file dialog opened";
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(filters, QStringList{QStringLiteral("Mod Key Files (module.ini)")});
    EXPECT_EQ(folder, QDir(QString::fromStdString(dir.path().string())).absolutePath());
}

} // namespace
} // namespace ostrel_test
