// pyrnik-cli: converts operation blocks without the window (see converter/cli.h).

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "core/converter/cli.h"
#include "core/foundation/program_args.h"

int main(int argc, char** argv) {
    foundation::UseUtf8Console();
    const std::vector<std::string> args = foundation::Utf8Arguments(argc, argv);
    std::ios::sync_with_stdio(false);
    std::filesystem::path self = foundation::RunningProgramFile(argc > 0 ? argv[0] : nullptr);
    std::error_code ec;
    // The catalogue sits beside the program; with no program file known, the working folder.
    const std::filesystem::path folder = self.empty() ? std::filesystem::current_path(ec) : self.parent_path();
    return pyrnik::RunCli(args, std::cin, std::cout, std::cerr, folder);
}
