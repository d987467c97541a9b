// Ostrel, the module data editor. It takes no arguments: the module and the language come
// from the settings INI beside the program (or, when the program's folder is read-only, in a
// folder of the user's own with copies of the shipped files).

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <string>

#include "apps/ostrel/editor_shell.h"
#include "core/module/workspace.h"
#include "core/foundation/program_folder.h"
#include "windows/kit/font_engine.h"

int main(int argc, char** argv) {
    ui_common::PreferFreeTypeFonts();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ostrel"));

    ostrel::ShellOptions options;
    const auto installed = ostrel::PathFromUtf8(QCoreApplication::applicationFilePath().toStdString());
    const auto userFolder = ostrel::PathFromUtf8(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toStdString());
    std::string error;
    options.programFile = foundation::ProgramFileForUser(installed, foundation::FolderIsWritable(installed.parent_path()),
                                                     userFolder, error);
    if (options.programFile.empty()) {
        // Written files will be refused and reported; the shipped ones are still read.
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        options.programFile = installed;
    }
    options.versionMajor = OSTREL_VERSION_MAJOR;
    options.versionMinor = OSTREL_VERSION_MINOR;
    options.versionRevision = OSTREL_VERSION_REVISION;

    ostrel::EditorShell shell(options);
    shell.start();
    return QApplication::exec();
}
