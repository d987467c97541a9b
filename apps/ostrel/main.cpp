// Ostrel, the module data editor. It takes no arguments: the module and the language come
// from the settings INI beside the program.

#include <QApplication>

#include "apps/ostrel/editor_shell.h"
#include "core/module/workspace.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ostrel"));

    ostrel::ShellOptions options;
    options.programFile = ostrel::PathFromUtf8(QCoreApplication::applicationFilePath().toStdString());
    options.versionMajor = OSTREL_VERSION_MAJOR;
    options.versionMinor = OSTREL_VERSION_MINOR;
    options.versionRevision = OSTREL_VERSION_REVISION;

    ostrel::EditorShell shell(options);
    shell.start();
    return QApplication::exec();
}
