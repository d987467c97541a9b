#pragma once
// Where a program keeps the files it reads and writes beside itself (the editor: settings INI,
// language and help files, the language template, the troop tree page; the converter: its INI
// and the operations header). A program installed for every user (the Debian package puts both
// under /usr/lib/ostrel) cannot write its own folder: it then works in a folder of the user's
// own that holds copies of the shipped files.

#include <filesystem>
#include <string>

namespace foundation {

// True when a file can be created in `folder` (tried with a probe file, removed again).
bool FolderIsWritable(const std::filesystem::path& folder);

// The program file to work from: `programFile` itself when its folder is writable; otherwise
// `userFolder`/<program name>, after copying into `userFolder` every shipped file the program
// reads beside itself (the *.ini files, header_operations.py and the troopsTree folder) that is
// missing there or older than the shipped one. Files the program wrote (the settings INI, the
// language template) are never shipped, so they are never overwritten. A shipped demo game
// (`demo` beside the program, or share/ostrel/demo of the package) is copied to `userFolder`/demo
// once, when that is missing, so the first start opens it and saves into the user's copy. Returns an empty path
// and a reason in `error` when the user folder cannot be made.
std::filesystem::path ProgramFileForUser(const std::filesystem::path& programFile, bool programFolderWritable,
                                         const std::filesystem::path& userFolder, std::string& error);

} // namespace foundation
