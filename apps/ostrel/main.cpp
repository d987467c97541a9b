// Ostrel, the module data editor. It takes no arguments: the module and the language come
// from the settings INI beside the program (or, when the program's folder is read-only, in a
// folder of the user's own with copies of the shipped files).

#include <QApplication>

#include "apps/ostrel/editor_shell.h"
#include "windows/kit/platform_fonts.h"
#include "windows/kit/program_start.h"

int main(int argc, char** argv) {
    ui_common::PreferFreeTypeFonts();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    ui_common::UsePlatformInterfaceFont();
    QApplication::setApplicationDisplayName(QStringLiteral("Ostrel"));

    ostrel::ShellOptions options;
    options.programFile = ui_common::ProgramFileToWorkFrom("ostrel");
    options.versionMajor = OSTREL_VERSION_MAJOR;
    options.versionMinor = OSTREL_VERSION_MINOR;
    options.versionRevision = OSTREL_VERSION_REVISION;

    ostrel::EditorShell shell(options);
    shell.start();
    return QApplication::exec();
}
