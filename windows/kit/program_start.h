// What both programs do as they start: the font engine, chosen before the application object
// exists, and the program file to work from, found once it exists (the user folder is named
// after the application).
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/foundation/files.h"
#include "core/foundation/program_folder.h"

namespace ui_common {

// On Windows, text is drawn by FreeType as on Linux: the same glyph widths the windows are
// laid out and tested with, and line edits that show their text under Wine, where the GDI
// engine drew none. A platform the user names (-platform, QT_QPA_PLATFORM) is kept.
inline void PreferFreeTypeFonts() {
#ifdef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
}

// The program file whose folder holds the files the program reads and writes beside itself:
// the installed one, or, when its folder is read-only (an install for every user), one in a
// folder of the user's own with copies of the shipped files. When that folder cannot be made,
// the reason goes to the error stream and the installed file is used: written files are then
// refused and reported, the shipped ones still read. Qt gives the paths in UTF-8; a plain
// std::string would be read in the system's code page. Qt writes "/" on every platform: the
// paths are made native here, so every path built from them, shown or stored, has one
// separator.
inline std::filesystem::path ProgramFileToWorkFrom(const char* programName) {
    const auto installed = foundation::PathFromUtf8(
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString());
    const auto userFolder = foundation::PathFromUtf8(
        QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .toStdString());
    std::string error;
    auto programFile = foundation::ProgramFileForUser(
        installed, foundation::FolderIsWritable(installed.parent_path()), userFolder, error);
    if (!programFile.empty()) return programFile;
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return installed;
}

} // namespace ui_common
