#pragma once
// ostrel-cli: load and write a module's tables without windows, through the same session code
// as the editor.
//
//   ostrel-cli roundtrip MODULE_DIR OUT_DIR [--game-dir DIR] [--language CODE]
//   ostrel-cli info MODULE_DIR [--game-dir DIR] [--language CODE]
//   ostrel-cli tree MODULE_DIR [OUT.html] [--game-dir DIR] [--language CODE]
//   ostrel-cli check MODULE_DIR [--json] [--game-dir DIR] [--language CODE]
//   ostrel-cli export MODULE_DIR TABLE OUT.(csv|xlsx) [--game-dir DIR] [--language CODE]
//   ostrel-cli import MODULE_DIR TABLE IN.(csv|xlsx) [--dry-run] [--game-dir DIR] [--language CODE]
//
// export writes one table (troops, items, party_templates) as a sheet; import lists what the
// sheet's cells change and what it refuses, then (without --dry-run) applies the changes and
// saves the table as the editor's save does. Exit status 4: some cells, columns or ids were
// refused or unknown (the rest was imported).
//
// tree writes the troop tree page from the template in programDir/troopsTree (by default to
// troopsTree/troopsTree.html there, as the editor's button does) and copies the page's icons
// beside another output file.
//
// check prints the module check's findings, one per line or as JSON; its exit status is 0
// without an error finding, 1 with one, 2 for a bad command line.
//
// -h or --help prints this usage on the output stream, exit status 0.
//
// Reports go to the error stream in the editor's report form. tree exits 0 once the page is
// written, whatever it warned of. Exit status: 0 nothing
// reported; 1 a table could not be read completely or written; 2 bad command line; 3 the
// tables are fine but display names could not be read (missing or bad CSV files).

#include <iosfwd>
#include <string>
#include <vector>

namespace ostrel {

// programDir: the folder of the program, which holds the troopsTree folder.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& programDir = {});

} // namespace ostrel
