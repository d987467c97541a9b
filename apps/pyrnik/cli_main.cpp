// pyrnik-cli: converts operation blocks without the window (see converter/cli.h).

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "core/converter/cli.h"

namespace {

// The folder of the running program, where the shipped catalogue sits.
std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code ec;
#ifdef __linux__
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
#endif
    const std::filesystem::path p = std::filesystem::absolute(argv0 ? argv0 : "", ec);
    return ec ? std::filesystem::current_path(ec) : p.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::ios::sync_with_stdio(false);
    return pyrnik::RunCli(args, std::cin, std::cout, std::cerr, ProgramFolder(argc > 0 ? argv[0] : nullptr));
}
