#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "core/cli/cli.h"
#include "core/foundation/files.h"

namespace {

// The folder of this program, for the files that ship beside it.
std::string programDir(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) self = std::filesystem::absolute(foundation::PathFromUtf8(argv0 ? argv0 : ""), ec);
    return foundation::PathToUtf8(self.parent_path());
}

} // namespace

int main(int argc, char** argv) {
    foundation::SetProgramName("ostrel-cli");
    std::vector<std::string> args(argv + 1, argv + argc);
    return ostrel::RunCli(args, std::cout, std::cerr, programDir(argc > 0 ? argv[0] : nullptr));
}
