// Pyrnik: the operation-block converter window.

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <string>

#include "windows/converter/main_form.h"
#include "windows/kit/qt_dialogs.h"
#include "core/foundation/files.h"
#include "core/foundation/program_folder.h"
#include "windows/kit/font_engine.h"

int main(int argc, char** argv) {
    ui_common::PreferFreeTypeFonts();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pyrnik"));
    ui_common::QtDialogs dialogs(ui_common::QtDialogs::End::LeaveEventLoop);
    // Qt gives the paths in UTF-8; a plain std::string would be read in the system's code page.
    // A read-only program folder (an install for every user): the INI and the header in a
    // folder of the user's own.
    const auto installed = foundation::PathFromUtf8(QCoreApplication::applicationFilePath().toStdString());
    std::string error;
    auto programFile = foundation::ProgramFileForUser(
        installed, foundation::FolderIsWritable(installed.parent_path()),
        foundation::PathFromUtf8(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toStdString()),
        error);
    if (programFile.empty()) {
        std::fprintf(stderr, "pyrnik: %s\n", error.c_str());
        programFile = installed;
    }
    pyrnik::MainForm form(dialogs, programFile.parent_path());
    dialogs.setOwner(&form);
    // An empty catalogue ends the program during the window's load.
    if (dialogs.endRequested()) return 0;
    form.show();
    return app.exec();
}
