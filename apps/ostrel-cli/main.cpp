/*
 * Starts the command-line program: it sets up a UTF-8 console and arguments, then returns RunCli's
 * result, passing the standard streams and the program file's folder.
 */
#include <iostream>
#include <string>
#include <vector>

#include "core/cli/cli.h"
#include "core/foundation/files.h"
#include "core/foundation/program_args.h"

int main(int argc, char** argv) {
    foundation::SetProgramName("ostrel-cli");
    foundation::UseUtf8Console();
    const std::vector<std::string> args = foundation::Utf8Arguments(argc, argv);
    // With argc of zero there is no argv[0], so null is passed instead.
    const auto self = foundation::RunningProgramFile(argc > 0 ? argv[0] : nullptr);
    return ostrel::RunCli(args, std::cout, std::cerr, foundation::PathToUtf8(self.parent_path()));
}
