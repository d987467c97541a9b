#pragma once
// pyrnik-cli: the converter without its window, for scripting and checks.
//
//   pyrnik-cli block   [--catalogue FILE] [--len L] [INPUT|-]
//   pyrnik-cli scripts [--catalogue FILE] [--len L] scripts.txt
//
// The catalogue defaults to header_operations.py beside the program, L to 4 (as the window).
// Output lines end with LF. Exit status: 0 converted, 1 an unknown code or a conversion
// error, 2 a usage error or a file that cannot be read.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace pyrnik {

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::filesystem::path& programFolder);

}  // namespace pyrnik
