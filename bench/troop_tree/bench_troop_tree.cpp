// The troop tree export of a large synthetic module: load of its troops (not timed), then the
// export with the shipped template, best and median of several runs.
//
//   bench_troop_tree [--troops N] [--runs N] [--keep PAGE]
//
// Target: under 200 ms for 10,000 troops. --keep copies the last page (with its icons) to PAGE
// for a look in a browser.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/module_data/synthetic_module.h"
#include "bench/timing.h"
#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "bench/silent_dialogs.h"
#include "core/foundation/seams.h"
#include "core/foundation/token_stream.h"
#include "core/module/messages.h"
#include "core/module/workspace.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_txt.h"
#include "core/troops/troop_tree.h"

namespace fs = std::filesystem;

namespace {

} // namespace

// Runs the whole benchmark in order: parse flags, write the synthetic module, load its troops,
// export the tree `runs` times, print best and median, optionally keep the page, then delete the
// temporary folder. Only a failed load or export gives exit status 1; a median over 200 ms prints
// SLOW but still returns 0.
int main(int argc, char** argv) {
    int troops = 10000;
    int runs = 7;
    std::string keep;
    // Each flag takes the next argument as its value, and any other word, or a flag with no value
    // after it, prints the usage and exits with 2. Only --runs is raised to at least 1; --troops
    // goes to the generator as atoi gives it.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--troops" && i + 1 < argc) troops = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
        else {
            std::cerr << "usage: bench_troop_tree [--troops N] [--runs N] [--keep PAGE]\n";
            return 2;
        }
    }

    // The folder has a fixed name and is removed before use, so files left by an earlier run do
    // not mix into this one.
    const fs::path root = fs::temp_directory_path() / "ostrel_bench_troop_tree";
    fs::remove_all(root);
    ostrel_bench::SyntheticModuleOptions options;
    options.troops = troops;
    // Only troops are exported, so items and party templates are kept small to make the module
    // quick to write.
    options.items = 100;
    options.partyTemplates = 10;
    const auto module = ostrel_bench::WriteSyntheticModule(root / "Game", options);

    ostrel::WorkspaceSettings settings;
    // Both folders are handed over as UTF-8 text ending in the platform's separator, the form the
    // workspace settings hold.
    settings.ModPath = ostrel::PathToUtf8(module.moduleDir) + ostrel::kPathSeparator;
    settings.KestHome = ostrel::PathToUtf8(module.gameDir) + ostrel::kPathSeparator;
    settings.Language = "en";
    bool csvMissing = false;
    // The reporter collects texts instead of showing them, so a failed load or export can print
    // them all to stderr before exiting.
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini{reporter};
    foundation::TokenStream tokens{reporter};
    foundation::NullProgress progress;
    foundation::SystemClock clock;
    ostrel_bench::SilentDialogs dialogs;
    ostrel::NullPanelLabels labels;
    ostrel::MessageCatalogue messages;
    ostrel::ModuleEnv env{settings, csvMissing, ini,    tokens,   reporter, progress,
                          clock,    dialogs,    labels, messages, {},       {}};
    ostrel::TroopTable table;
    // The TXT file is loaded first, and the CSV load runs only if it succeeded; a failure of
    // either ends the bench with status 1.
    if (!ostrel::LoadTroopFile(table, env) || !ostrel::LoadTroopCSVFile(table, env)) {
        for (const auto& t : reporter.texts()) std::cerr << t << '\n';
        return 1;
    }
    // The generator's chains of three get a second upgrade on every third troop, so the trees
    // branch and some troops are reached from two others.
    for (int i = 0; i + 2 < table.gTroopCount; i += 3)
        table.gTroops[static_cast<std::size_t>(i)].upgrade2 = std::to_string(i + 2);

    // The template and its three icons are copied into the temporary folder, so the export writes
    // its page beside them and never into the source tree named by OSTREL_SOURCE_DIR.
    const fs::path folder = root / "troopsTree";
    fs::create_directories(folder);
    for (const char* f : {"template.htm", "open.gif", "close.gif", "dian.gif"})
        fs::copy_file(fs::path(OSTREL_SOURCE_DIR) / "troopsTree" / f, folder / f, fs::copy_options::overwrite_existing);
    const std::string templatePath = ostrel::PathToUtf8(folder / "template.htm");
    const std::string outputPath = ostrel::PathToUtf8(folder / "troopsTree.html");

    std::vector<double> ms;
    // Every run overwrites the same output file; `last` keeps the final result for the block count
    // and page size in the summary.
    ostrel::TroopTreeResult last;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = ostrel_bench::Clock::now();
        last = ostrel::buildTroopTreeFile(table, templatePath, outputPath, reporter, dialogs, progress);
        const double took = ostrel_bench::msSince(t0);
        // A run that did not write its page ends the bench at once, and its time is not recorded.
        if (!last.written) {
            for (const auto& t : reporter.texts()) std::cerr << t << '\n';
            return 1;
        }
        ms.push_back(took);
    }
    // runs is at least 1, so ms holds at least one time and min_element points at a real element.
    const double best = *std::min_element(ms.begin(), ms.end());
    // median sorts a copy and takes the element at index size/2, the upper middle for an even
    // count: times 10, 12, 15, 20 give 15.
    const double med = ostrel_bench::median(ms);
    std::printf("troop tree export: %d troops, %zu blocks, page %.2f MB: best %.1f ms, median %.1f ms "
                "(target < 200 ms) %s\n",
                table.gTroopCount, last.troops.size(), static_cast<double>(last.page.size()) / 1e6, best, med,
                med < 200 ? "ok" : "SLOW");

    // The page is copied with the three icons beside it, so it shows them when opened from the new
    // place; missing parent folders are created first.
    if (!keep.empty()) {
        const fs::path to = fs::absolute(fs::path(keep));
        fs::create_directories(to.parent_path());
        fs::copy_file(folder / "troopsTree.html", to, fs::copy_options::overwrite_existing);
        for (const char* f : {"open.gif", "close.gif", "dian.gif"})
            fs::copy_file(folder / f, to.parent_path() / f, fs::copy_options::overwrite_existing);
    }
    fs::remove_all(root);
    return 0;
}
