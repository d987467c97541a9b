// Pyrnik: the operation-block converter window.

#include <QApplication>

#include "windows/converter/main_form.h"
#include "windows/kit/qt_dialogs.h"
#include "windows/kit/platform_fonts.h"
#include "windows/kit/program_start.h"

int main(int argc, char** argv) {
    ui_common::PreferFreeTypeFonts();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pyrnik"));
    ui_common::UsePlatformInterfaceFont();
    ui_common::QtDialogs dialogs(ui_common::QtDialogs::End::LeaveEventLoop);
    // A read-only program folder (an install for every user): the INI and the header in a
    // folder of the user's own.
    const auto programFile = ui_common::ProgramFileToWorkFrom("pyrnik");
    pyrnik::MainForm form(dialogs, programFile.parent_path());
    dialogs.setOwner(&form);
    // An empty catalogue ends the program during the window's load.
    if (dialogs.endRequested()) return 0;
    form.show();
    return app.exec();
}
