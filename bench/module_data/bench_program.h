#pragma once
// What the editor benchmarks share: a program folder of their own and dialogs that nobody
// answers.

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/module_data/synthetic_module.h"
#include "core/foundation/seams.h"

namespace ostrel_bench {

// Messages go to stderr, every question is answered OK, no file is ever chosen.
struct QuietDialogs final : foundation::Dialogs {
    void messageBox(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    bool askOkCancel(const std::string&, const std::string&) override { return true; }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override { std::fprintf(stderr, "the program would end here\n"); }
};

struct BenchProgram {
    std::filesystem::path root;        // the program folder: language files and ostrel.ini
    std::filesystem::path programFile; // root / "ostrel"
    SyntheticModule module;            // below root / "Game"
};

// A fresh program folder in the temporary folder, named after the benchmark and the process:
// the shipped language files, the synthetic module, and a settings INI pointing at it.
// Throws std::runtime_error (or a filesystem error) when a file cannot be written.
BenchProgram WriteBenchProgram(const std::string& benchName, const SyntheticModuleOptions& options,
                               long long processId);

} // namespace ostrel_bench
