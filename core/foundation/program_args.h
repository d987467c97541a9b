#pragma once
// What a command-line program takes from the system as it starts: its arguments and its own
// file, as UTF-8, and a console that shows UTF-8. On Windows both come from the UTF-16 forms
// the system keeps, so a path with Chinese characters or blanks arrives whole whatever the
// user's code page is; the narrow argv would have passed through the ANSI code page (where
// such characters become "?" or bytes that are no UTF-8).

#include <filesystem>
#include <string>
#include <vector>

namespace foundation {

// The arguments after the program's name, as UTF-8 texts.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The running program's file: from the system where it says (Windows, Linux), otherwise argv0
// made absolute. Empty when none of these is known.
std::filesystem::path RunningProgramFile(const char* argv0);

// On Windows, a console given UTF-8 bytes shows them as UTF-8 (the programs print module
// names and paths as UTF-8); elsewhere nothing to do.
void UseUtf8Console();

// Wide text (UTF-16 on Windows) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& text);

}  // namespace foundation
