// The module tester's commands on a large synthetic module (10,000 troops, 10,000 items, 3,000
// party templates) and its script patch on a large scripts.txt, against a plain read and
// write of the same file.
//
//   bench_module_tester [--troops N] [--items N] [--scripts N]
//
// Targets: each table command under 0.2 s; the party size command (read and scaled write of
// party_templates.txt) under 0.5 s; the scripts.txt patch within 3x of a plain read + write.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "bench/timing.h"
#include "bench/module_data/synthetic_module.h"
#include "core/foundation/files.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/items/item_txt.h"
#include "core/module_tester/batch.h"
#include "core/module_tester/patches.h"
#include "core/troops/troop_txt.h"

namespace fs = std::filesystem;

namespace {

// Panel labels that drop every text, so the session runs without a window.
class Labels final : public ostrel::PanelLabels {
  public:
    void SetStatusText(const std::string&) override {}
    void SetDebugMessage(const std::string&) override {}
    void SetModLabel(const std::string&) override {}
};

// Dialogs that stay silent but answer every OK/Cancel question with OK, so commands that ask for
// confirmation go ahead.
class Dialogs final : public foundation::Dialogs {
  public:
    void messageBox(const std::string&, const std::string&) override {}
    bool askOkCancel(const std::string&, const std::string&) override { return true; }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override {}
};

// One run per measurement; dividing by 1000 turns the millisecond figure from timeRuns into the
// seconds printed.
double seconds(const std::function<void()>& f) { return ostrel_bench::timeRuns(1, f) / 1000.0; }

// A scripts.txt of n scripts shaped like a real one (blocks of 40 operations), with the
// companion limit script in the middle and LF line ends.
std::string SyntheticScripts(int n) {
    std::string out = "scriptsfile version 1\n" + std::to_string(n) + "\n";
    std::string block = " 40";
    // Each of the 40 operations gets a different last operand, so the block is not one string
    // repeated.
    for (int op = 0; op < 40; ++op) block += " 2133 2 1224979098644774912 " + std::to_string(72057594037927936ULL + op);
    block += " ";
    for (int i = 0; i < n; ++i) {
        // The script at index n/2 is replaced, not added, so the file still holds exactly n
        // scripts; with 20,000 it is script 10,000.
        if (i == n / 2) {
            out += ostrel::kPartyLimitNameLines[0] + "\n" + ostrel::kPartyLimitBlocks[0] + "\n";
            continue;
        }
        out += "script_" + std::to_string(i) + " -1\n" + block + "\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    ostrel_bench::SyntheticModuleOptions options;
    int scripts = 20000;
    // Options come in pairs; unknown flags are skipped, a trailing lone argument is ignored, and
    // atoi turns a non-number into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--troops") options.troops = std::atoi(argv[i + 1]);
        else if (a == "--items") options.items = std::atoi(argv[i + 1]);
        else if (a == "--scripts") scripts = std::atoi(argv[i + 1]);
    }
    // Each process gets its own folder, emptied first, so files from an earlier run with the same
    // id do not remain.
    const fs::path dir = fs::temp_directory_path() / ("ostrel_bench_module_tester_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const auto module = ostrel_bench::WriteSyntheticModule(dir / "game", options);

    foundation::CollectingReporter reporter;
    foundation::NullProgress progress;
    foundation::SystemClock clock;
    Dialogs dialogs;
    Labels labels;
    ostrel::EditorSession s(reporter, progress, clock, dialogs, labels);
    // ModPath is the module folder with a trailing separator, set before the loads below.
    s.workspace.ModPath = ostrel::PathToUtf8(module.moduleDir) + ostrel::kPathSeparator;
    // The troop file is only read if the item file loaded.
    if (!ostrel::LoadItemFile(s.items, s.env()) || !ostrel::LoadTroopFile(s.troops, s.env())) {
        std::cerr << "the synthetic module did not load\n";
        return 1;
    }
    // Horses need riding 1 somewhere, or the horse command has nothing to give.
    for (auto& it : s.items.gItems)
        if (ostrel::ItemTypeCode(it.flags) == 1) it.requirement = 1;
    foundation::SystemRandom random;
    ostrel::PowerNpcOptions power;
    power.strengthen = true;
    power.withPlayerItems = true;
    power.key = "trp";

    std::printf("%d troops, %d items\n", s.troops.gTroopCount, s.items.gItemCount);
    // Commands run once each, in this order, so each acts on the records the earlier ones already
    // changed.
    std::printf("batch Str x2          %8.3f s\n", seconds([&] { ostrel::BatchModify(s, "Str", 2, 1, 10000); }));
    std::printf("batch one_handed x2   %8.3f s\n",
                seconds([&] { ostrel::BatchModify(s, "one_handed", 2, 1, 100000); }));
    std::printf("strengthen and equip  %8.3f s\n", seconds([&] { ostrel::PowerNpc(s, power, random); }));
    std::printf("horses                %8.3f s\n", seconds([&] { ostrel::MoreHorse(s); }));
    std::printf("food                  %8.3f s\n", seconds([&] { ostrel::WeakenFood(s); }));
    std::printf("ammunition            %8.3f s\n", seconds([&] { ostrel::MoreAmmo(s); }));
    // Counts the entries recorded by all the commands above.
    std::printf("edit log entries      %8zu\n", s.edits.edits().size());
    std::printf("party sizes (file)    %8.3f s\n", seconds([&] { ostrel::WriteScaledPartyTemplates(s, 5, 10); }));

    const std::string bytes = SyntheticScripts(scripts);
    const fs::path scriptsTxt = module.moduleDir / "scripts.txt";
    {
        std::ofstream out(scriptsTxt, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The baseline writes to plain.txt, so scripts.txt stays unchanged for the patch.
    const double plain = seconds([&] {
        const auto read = foundation::ReadFileBytes(scriptsTxt);
        foundation::AtomicWriteFile(module.moduleDir / "plain.txt", *read);
    });
    const std::array<std::string, 4> boxes = {"20", "10", "5", "25"};
    ostrel::PatchOutcome outcome{};
    // Patches the script file with the four values and a callback that always returns true; the
    // outcome is kept for the report line.
    const double patch = seconds([&] { outcome = ostrel::PatchPartyLimitFile(s, 0, boxes, [] { return true; }); });
    // The ratio is patch over plain: 0.25 s against 0.10 s prints 2.5x, inside the 3x target; NOT
    // PATCHED marks any other outcome.
    std::printf("scripts.txt %.1f MB: plain read + write %.3f s, limit patch %.3f s (%.1fx)%s\n",
                static_cast<double>(bytes.size()) / 1e6, plain, patch, patch / plain,
                outcome == ostrel::PatchOutcome::Patched ? "" : "  NOT PATCHED");
    // Only the first report is printed, along with the total count.
    if (!reporter.reports.empty()) std::printf("reports: %zu, first: %s\n", reporter.reports.size(), reporter.texts()[0].c_str());
    fs::remove_all(dir);
    return 0;
}
