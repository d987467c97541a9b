// Times the converter with a module's names: loading the name table of a module folder,
// converting every block of its scripts.txt with names, and the whole-module command
// (every file with operation blocks decoded and written).
//   bench_module_names MODULE_DIR [header_operations.py]
// Targets: names < 50 ms, scripts.txt with names < 0.5 s, whole module (with the kinds of
// locals and script parameters, with and without --why) < 2 s.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "bench/timing.h"
#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "core/compiled_code/module_names.h"
#include "core/compiled_code/scripts_file.h"
#include "core/converter/cli.h"
#include "core/foundation/files.h"
#include "core/foundation/report.h"

namespace fs = std::filesystem;
using ostrel_bench::Clock;

namespace {

using ostrel_bench::bestSeconds;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_module_names MODULE_DIR [header_operations.py]\n");
        return 2;
    }
    const fs::path module = argv[1];
    // Without a second argument, the catalogue path is PYRNIK_SHIPPED_CATALOGUE.
    const std::string catalogue = argc > 2 ? argv[2] : PYRNIK_SHIPPED_CATALOGUE;

    foundation::NullReporter quiet;
    std::size_t sink = 0;
    // Each of the five loads adds its id total to sink, so the loads are not thrown away.
    const double namesS = bestSeconds(5, [&] { sink += pyrnik::LoadModuleNames(module, quiet).total(); });
    // The table is loaded once more outside the timer. The conversions below borrow it through a
    // pointer, so it must outlive them.
    const pyrnik::ModuleNames names = pyrnik::LoadModuleNames(module, quiet);
    std::printf("name table of %s: %zu ids in %.1f ms (target < 50 ms)\n", module.string().c_str(), names.total(),
                namesS * 1000);

    pyrnik::ConverterState state;
    // The catalogue is loaded from bytes, with no dialog object. A missing file and a failed load
    // both exit 2.
    const std::optional<std::string> cat = foundation::ReadFileBytes(catalogue);
    if (!cat || !pyrnik::loadOperationCodeFromBytes(state, *cat, quiet).loaded) {
        std::fprintf(stderr, "cannot load the catalogue %s\n", catalogue.c_str());
        return 2;
    }
    // A module without scripts.txt skips this timing and goes on to the whole-module runs. It is
    // not an error.
    if (const std::optional<std::string> scripts = foundation::ReadFileBytes(module / "scripts.txt")) {
        std::size_t blocks = 0;
        const double scriptsS = bestSeconds(5, [&] {
            const pyrnik::ScriptsFile f = pyrnik::ReadScriptsFile(*scripts, quiet);
            for (const pyrnik::CompiledScript& s : f.scripts) {
                // Passing the name table lets the conversion use the module's names. Only the
                // output size is kept, in sink.
                sink += pyrnik::ConvertBlock(state, s.block, 4, &names, quiet).output.size();
            }
            // Every run assigns the same block count, so keeping the last one is enough.
            blocks = f.scripts.size();
        });
        std::printf("scripts.txt with names: %zu blocks, %.1f MB in %.1f ms (target < 500 ms)\n", blocks,
                    static_cast<double>(scripts->size()) / (1024.0 * 1024.0), scriptsS * 1000);
    }

    // A random suffix gives each run its own output folder under the temporary directory.
    std::random_device rd;
    const fs::path out = fs::temp_directory_path() / ("bench_module_names_" + std::to_string(rd()));
    // RunCli's exit status is ignored here. Only the size of its error text goes into sink, and
    // the three runs write into the same folder.
    const double moduleS = bestSeconds(3, [&] {
        std::istringstream in;
        std::ostringstream o;
        std::ostringstream e;
        pyrnik::RunCli({"module", "--catalogue", catalogue, module.string(), out.string()}, in, o, e, {});
        sink += e.str().size();
    });
    std::error_code ec;
    std::uintmax_t written = 0;
    // Only the folder's top-level files are summed. A missing folder sets ec and yields no
    // entries, so the total stays 0.
    for (const auto& f : fs::directory_iterator(out, ec)) written += f.file_size(ec);
    // The folder is emptied before the --why runs, so their sizes are not mixed with these.
    fs::remove_all(out, ec);
    std::printf("whole module (pyrnik-cli module, kinds of locals and parameters inferred): %.1f MB written in "
                "%.1f ms (target < 2000 ms)\n",
                static_cast<double>(written) / (1024.0 * 1024.0), moduleS * 1000);
    const double whyS = bestSeconds(3, [&] {
        std::istringstream in;
        std::ostringstream o;
        std::ostringstream e;
        pyrnik::RunCli({"module", "--why", "--catalogue", catalogue, module.string(), out.string()}, in, o, e, {});
        sink += e.str().size();
    });
    // The total is reset, then summed over the --why output.
    written = 0;
    for (const auto& f : fs::directory_iterator(out, ec)) written += f.file_size(ec);
    fs::remove_all(out, ec);
    std::printf("whole module with --why: %.1f MB written in %.1f ms (target < 2000 ms)\n",
                static_cast<double>(written) / (1024.0 * 1024.0), whyS * 1000);
    // Exit 1 means nothing at all was produced. No target here affects the exit status.
    return sink == 0 ? 1 : 0;
}
