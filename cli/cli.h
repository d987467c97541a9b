#pragma once
// ostrel-cli: load and write a module's tables without windows, through the same session code
// as the editor.
//
//   ostrel-cli roundtrip MODULE_DIR OUT_DIR [--game-dir DIR] [--language CODE]
//   ostrel-cli info MODULE_DIR [--game-dir DIR] [--language CODE]
//
// Reports go to the error stream in the editor's report form. Exit status: 0 nothing
// reported; 1 a table could not be read completely or written; 2 bad command line; 3 the
// tables are fine but display names could not be read (missing or bad CSV files).

#include <iosfwd>
#include <string>
#include <vector>

namespace ostrel {

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace ostrel
