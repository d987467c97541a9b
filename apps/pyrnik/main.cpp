// Pyrnik: the operation-block converter window.

#include <QApplication>

#include <filesystem>

#include "windows/converter/main_form.h"
#include "windows/kit/qt_dialogs.h"
#include "core/foundation/files.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pyrnik"));
    ui_common::QtDialogs dialogs(ui_common::QtDialogs::End::LeaveEventLoop);
    // Qt gives the folder in UTF-8; a plain std::string would be read in the system's code page.
    pyrnik::MainForm form(dialogs,
                          foundation::PathFromUtf8(QCoreApplication::applicationDirPath().toStdString()));
    dialogs.setOwner(&form);
    // An empty catalogue ends the program during the window's load.
    if (dialogs.endRequested()) return 0;
    form.show();
    return app.exec();
}
