/*
 * Builds a benchmark's own program folder in the temporary folder: the shipped language files, the
 * synthetic module under Game, and an ostrel.ini whose ModDir points at that module.
 */
#include "bench/module_data/bench_program.h"

#include <fstream>

#include "core/module/workspace.h"

namespace ostrel_bench {

namespace fs = std::filesystem;

BenchProgram WriteBenchProgram(const std::string& benchName, const SyntheticModuleOptions& options,
                               long long processId) {
    BenchProgram p;
    p.root = fs::temp_directory_path() / ("ostrel_bench_" + benchName + "_" + std::to_string(processId));
    // Removing first keeps files from an earlier run with the same name and process id out of the
    // new folder.
    fs::remove_all(p.root);
    fs::create_directories(p.root);
    for (const auto& e : fs::directory_iterator(fs::path(OSTREL_SOURCE_DIR) / "lang"))
        if (e.path().extension() == ".ini") fs::copy_file(e.path(), p.root / e.path().filename());
    p.module = WriteSyntheticModule(p.root / "Game", options);
    std::ofstream ini(p.root / "ostrel.ini", std::ios::binary);
    ini << "[Modules]\r\nModDir=" << ostrel::PathToUtf8(p.module.moduleDir) << ostrel::kPathSeparator << "\r\n";
    p.programFile = p.root / "ostrel";
    return p;
}

} // namespace ostrel_bench
