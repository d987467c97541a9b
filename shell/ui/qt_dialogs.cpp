#include "shell/ui/qt_dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

#include "shell/ui/ostrel_window.h"

namespace ostrel {

namespace {

// The program's texts end lines with CR LF; the toolkit wants LF.
QString shown(const std::string& text) {
    return Qs(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString titleOf(const std::string& title) {
    return title.empty() ? QApplication::applicationDisplayName() : Qs(title);
}

QWidget* parentWindow() {
    return QApplication::activeWindow();
}

// A dialog is answered with the normal arrow even while a long command shows the hourglass;
// the hourglass comes back when the dialog closes.
class ArrowWhileAsking {
  public:
    ArrowWhileAsking() : busy_(QApplication::overrideCursor() != nullptr) {
        if (busy_) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowWhileAsking() {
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

std::string QtDialogs::openFile(const std::string& title, const std::string& startFolder,
                                const std::string& filter) {
    const ArrowWhileAsking arrow;
    const QString chosen = QFileDialog::getOpenFileName(owner_ ? owner_.data() : parentWindow(), Qs(title),
                                                        Qs(startFolder), Qs(filter));
    return Ss(chosen);
}

void QtDialogs::endProgram() {
    // At once: no window is asked to close and nothing is asked.
    std::fflush(nullptr);
    std::quick_exit(0);
}

} // namespace ostrel
