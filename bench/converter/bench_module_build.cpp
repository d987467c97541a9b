// Times the way back against the way there on one module folder: pyrnik-cli module (decode
// every file with operation blocks), then pyrnik-cli build of what it wrote (every file
// compiled back over the module's own), both through the command as a user runs it, in the
// readable and the --exact forms; then an edit of one number, whose build finds and checks
// the changed block. The build should take no longer than the decode (ratio <= 1).
//   bench_module_build MODULE_DIR [header_operations.py]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "core/converter/cli.h"
#include "core/foundation/files.h"

namespace fs = std::filesystem;

namespace {

// The exit status; module's 1 (codes without a name, said on stderr) still wrote every file.
int Run(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream o;
    std::ostringstream e;
    const int rc = pyrnik::RunCli(args, in, o, e, {});
    const bool ok = rc == 0 || (rc == 1 && args[0] == "module");
    if (!ok) std::fprintf(stderr, "%s", e.str().c_str());
    return ok ? 0 : rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_module_build MODULE_DIR [header_operations.py]\n");
        return 2;
    }
    const fs::path module = argv[1];
    const std::string catalogue = argc > 2 ? argv[2] : PYRNIK_SHIPPED_CATALOGUE;
    std::random_device rd;
    const fs::path work = fs::temp_directory_path() / ("bench_module_build_" + std::to_string(rd()));
    const fs::path src = work / "src";
    const fs::path out = work / "out";
    int failed = 0;
    for (const char* form : {"", "--exact"}) {
        std::vector<std::string> decode = {"module", "--catalogue", catalogue, module.string(), src.string()};
        if (*form) decode.insert(decode.begin() + 1, form);
        const double decodeMs = ostrel_bench::timeRuns(3, [&] { failed += Run(decode) != 0; });
        const std::vector<std::string> build = {"build", "--catalogue", catalogue, src.string(), module.string(),
                                                out.string()};
        const double buildMs = ostrel_bench::timeRuns(3, [&] { failed += Run(build) != 0; });
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(out, ec)) bytes += f.file_size(ec);
        std::printf("%-10s decode %.1f ms, build %.1f ms (%.1f MB compiled): build/decode %.2f (target <= 1)\n",
                    *form ? form : "readable", decodeMs, buildMs, static_cast<double>(bytes) / (1024.0 * 1024.0),
                    buildMs / decodeMs);
    }
    // One number changed in the first script with a number: its block is checked and one word written.
    if (std::optional<std::string> scripts = foundation::ReadFileBytes(src / "scripts.py")) {
        const std::size_t at = scripts->find(", 1)");
        if (at != std::string::npos) {
            scripts->replace(at, 4, ", 2)");
            std::ofstream(src / "scripts.py", std::ios::binary | std::ios::trunc) << *scripts;
            const double editMs = ostrel_bench::timeRuns(3, [&] {
                failed += Run({"build", "--catalogue", catalogue, src.string(), module.string(), out.string()}) != 0;
            });
            std::printf("one number edited: build %.1f ms\n", editMs);
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return failed == 0 ? 0 : 1;
}
