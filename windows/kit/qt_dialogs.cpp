/*
 * Implements the Dialogs seam with Qt's message boxes, colour dialog and file dialog. Every call
 * first builds an ArrowWhileAsking guard, then turns the UTF-8 texts into QString, uses the
 * application display name when the title is empty, and parents the box to the active window. The
 * open-file dialog prefers the owner given through setOwner while that widget still exists.
 * endProgram either asks the event loop to quit or flushes the streams and ends the process at
 * once.
 */
#include "windows/kit/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace ui_common {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The programs' texts end lines with CR LF; the toolkit wants LF.
QString shown(const std::string& text) {
    return fromUtf8(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString titleOf(const std::string& title) {
    return title.empty() ? QApplication::applicationDisplayName() : fromUtf8(title);
}

QWidget* parentWindow() {
    return QApplication::activeWindow();
}

// A dialog is answered with the normal arrow even while a long command shows the hourglass;
// the hourglass comes back when the dialog closes.
class ArrowWhileAsking {
  public:
    // The arrow is pushed on top of the override stack rather than replacing the wait cursor, so
    // popping it again uncovers the hourglass; with no override set, nothing is pushed.
    ArrowWhileAsking() : busy_(QApplication::overrideCursor() != nullptr) {
        if (busy_) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowWhileAsking() {
        // Pops only while some override remains, because SetNormalPointer may have emptied the
        // whole stack while the dialog was open.
        if (busy_ && QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

  private:
    bool busy_;
};

} // namespace

void QtDialogs::messageBox(const std::string& text, const std::string& title) {
    const ArrowWhileAsking arrow;
    QMessageBox box(QMessageBox::NoIcon, titleOf(title), shown(text), QMessageBox::Ok, parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::askOkCancel(const std::string& text, const std::string& title) {
    const ArrowWhileAsking arrow;
    QMessageBox box(QMessageBox::Question, titleOf(title), shown(text), QMessageBox::Ok | QMessageBox::Cancel,
                    parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

std::optional<std::uint32_t> QtDialogs::pickColour(std::uint32_t current, const std::string& title) {
    const ArrowWhileAsking arrow;
    // The top byte of current is masked off, so only 0xRRGGBB reaches the dialog; the answer is
    // masked the same way, so opaque red, 0xFFFF0000 from rgb(), comes back as 0x00FF0000.
    const QColor picked = QColorDialog::getColor(QColor::fromRgb(current & 0xFFFFFFu), parentWindow(), titleOf(title));
    // A cancelled colour dialog yields an invalid colour.
    if (!picked.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(picked.rgb() & 0xFFFFFFu);
}

foundation::Dialogs::Answer QtDialogs::askThreeWay(const std::string& text, const std::string& title,
                                                   const std::string& first, const std::string& second) {
    const ArrowWhileAsking arrow;
    QMessageBox box(QMessageBox::Question, titleOf(title), shown(text), QMessageBox::NoButton, parentWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton* firstButton = box.addButton(fromUtf8(first), QMessageBox::AcceptRole);
    QPushButton* secondButton = box.addButton(fromUtf8(second), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(firstButton);
    box.setEscapeButton(cancel);
    // Escape and closing the box trigger the cancel button, so any reply other than the two named
    // buttons counts as Cancel.
    box.exec();
    if (box.clickedButton() == firstButton) return Answer::First;
    if (box.clickedButton() == secondButton) return Answer::Second;
    return Answer::Cancel;
}

std::string QtDialogs::openFile(const std::string& title, const std::string& startFolder,
                                const std::string& filter) {
    const ArrowWhileAsking arrow;
    const QString chosen = QFileDialog::getOpenFileName(owner_ ? owner_.data() : parentWindow(), fromUtf8(title),
                                                        fromUtf8(startFolder), fromUtf8(filter));
    // Qt's dialog answers with "/"; the program stores and shows the platform's separator.
    return QDir::toNativeSeparators(chosen).toUtf8().toStdString();
}

void QtDialogs::endProgram() {
    ended_ = true;
    // ended_ is set before either branch, so a caller whose event loop has not started yet can
    // still see the request through endRequested().
    if (end_ == End::LeaveEventLoop) {
        QCoreApplication::exit(0);
        return;
    }
    // No destructors and no exit handlers, as quick_exit, which MinGW's runtime lacks.
    std::fflush(nullptr);
    // _Exit does not flush stdio buffers, so the flush of every open stream comes first to keep
    // pending output.
    std::_Exit(0);
}

} // namespace ui_common
