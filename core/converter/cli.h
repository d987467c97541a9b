#pragma once
// pyrnik-cli: the converter without its window, for scripting and checks.
//
//   pyrnik-cli block   [--catalogue FILE] [--len L] [--names MODULE_DIR] [INPUT|-]
//   pyrnik-cli scripts [--catalogue FILE] [--len L] [--names MODULE_DIR] scripts.txt
//   pyrnik-cli module  [--catalogue FILE] [--len L] [--why] [--exact] MODULE_DIR OUT_DIR
//   pyrnik-cli build   [--catalogue FILE] [--len L] SOURCE_DIR MODULE_DIR OUT_DIR
//   pyrnik-cli build   [--catalogue FILE] [--len L] SOURCE_DIR --into MODULE_DIR
//
// The catalogue defaults to header_operations.py beside the program, L to 4 (as the window).
// --names writes references with the ids of the module's objects. module names plain
// numbers also through what locals and script parameters carry (--why says how, in a comment
// after each line with such names). module writes one readable
// file per compiled file with operation blocks into OUT_DIR (created when missing), a
// progress line per file and a summary on stderr. Output lines end with LF. Exit status:
// 0 converted, 1 an unknown code, a conversion error or a damaged file, 2 a usage error or
// a file or folder that cannot be read. A missing name file is reported but fails nothing.
// build compiles what module wrote back over the module's own files (module_build.h): into
// OUT_DIR, or with --into the changed files into MODULE_DIR after a dated backup; any error
// (file:line:column) writes nothing and exits 1.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace pyrnik {

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::filesystem::path& programFolder);

}  // namespace pyrnik
