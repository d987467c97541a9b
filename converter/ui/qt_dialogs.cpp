/*
 * Puts Qt's message boxes and open-file dialog behind the Dialogs interface, converting each
 * std::string to a QString and parenting every dialog to the widget last given by the constructor
 * or setParent.
 */
#include "converter/ui/qt_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

namespace pyrnik {

void QtDialogs::messageBox(const std::string& text, const std::string& title) {
    QMessageBox::information(parent_, QString::fromStdString(title), QString::fromStdString(text));
}

// Cancel and closing the box both count as not Ok and give false.
bool QtDialogs::askOkCancel(const std::string& text, const std::string& title) {
    return QMessageBox::question(parent_, QString::fromStdString(title), QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::string QtDialogs::openFile(const std::string& title, const std::string& startFolder,
                                const std::string& filter) {
    return QFileDialog::getOpenFileName(parent_, QString::fromStdString(title),
                                        QString::fromStdString(startFolder), QString::fromStdString(filter))
        .toStdString();
}

// QCoreApplication::exit does nothing while no event loop runs, so the flag records the request
// for the caller to check before starting the loop.
void QtDialogs::endProgram() {
    ended_ = true;
    QCoreApplication::exit(0);
}

}  // namespace pyrnik
