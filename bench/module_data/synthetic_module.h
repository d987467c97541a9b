#pragma once
// A large synthetic module for benchmarks: a game folder with language.txt, the three
// display-name CSV files and Modules/<name> holding troops.txt, item_kinds1.txt,
// party_templates.txt and module.ini. The content is deterministic and shaped like real
// modules (long flag words, full inventories, meshes, trigger lines, factions).
//
// Link the target module_data_bench_support to use it from another benchmark.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrel_bench {

struct SyntheticModuleOptions {
    int troops = 10000;
    int items = 10000;
    int partyTemplates = 3000;
    bool newerEdition = true; // "troopsfile version 2" / "itemsfile version 3"
    std::string moduleName = "Synthetic";
    std::string language = "en";
    std::uint32_t seed = 12345;
};

struct SyntheticModule {
    std::filesystem::path gameDir;   // holds language.txt and languages/<code>/
    std::filesystem::path moduleDir; // gameDir/Modules/<name>
    std::uintmax_t troopsBytes = 0;
    std::uintmax_t itemsBytes = 0;
    std::uintmax_t partyTemplatesBytes = 0;
};

// Writes the module below gameDir (created if needed). Throws std::runtime_error when a
// file cannot be written.
SyntheticModule WriteSyntheticModule(const std::filesystem::path& gameDir,
                                     const SyntheticModuleOptions& options = {});

} // namespace ostrel_bench
