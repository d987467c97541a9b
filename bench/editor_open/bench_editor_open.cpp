// The control panel's open of a large synthetic module, offscreen: the three readers and
// their display names, every list of the windows, the progress bar and information label,
// timed from the click of the open button; the same bytes read plainly for comparison, and
// the save.
//
//   bench_editor_open [--troops N] [--items N] [--party-templates N] [--runs N]
//
// Target: the open under 1.5 s for 10000 troops, 10000 items and 3000 party templates.

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/module_data/bench_program.h"
#include "bench/timing.h"
#include "windows/party_templates/pt_form.h"
#include "apps/ostrel/editor_shell.h"
#include "windows/control_panel/form2.h"
#include "windows/troops/form1.h"

#include <QCoreApplication>

namespace {

namespace fs = std::filesystem;
using ostrel_bench::Clock;
using ostrel_bench::msSince;
using ostrel_bench::timeRuns;

// Every question answered OK, no file chosen, the program never ended.
std::uintmax_t readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(fs::file_size(p)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    ostrel_bench::SyntheticModuleOptions options;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--troops")) options.troops = v;
        else if (!std::strcmp(argv[i], "--items")) options.items = v;
        else if (!std::strcmp(argv[i], "--party-templates")) options.partyTemplates = v;
        else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, v);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A program folder of its own with the shipped language files, and the module beside it.
    const auto program = ostrel_bench::WriteBenchProgram("editor_open", options, QCoreApplication::applicationPid());
    const fs::path& root = program.root;
    const ostrel_bench::SyntheticModule& module = program.module;

    ostrel_bench::QuietDialogs dialogs;
    ostrel::ShellOptions shellOptions;
    shellOptions.programFile = root / "ostrel";
    shellOptions.dialogs = &dialogs;
    ostrel::EditorShell shell(shellOptions);
    const auto t0 = Clock::now();
    shell.start();
    const double startMs = msSince(t0);

    const double openMs = timeRuns(runs, [&] { shell.form2().Cmd_Open->click(); });
    const double saveMs = timeRuns(runs, [&] { shell.form2().cmdSave->click(); });
    std::uintmax_t bytes = 0;
    const double readMs = timeRuns(runs, [&] {
        bytes = readAll(module.moduleDir / "troops.txt") + readAll(module.moduleDir / "item_kinds1.txt") +
                readAll(module.moduleDir / "party_templates.txt");
    });

    const auto& s = shell.session();
    const bool complete = s.troops.gTroopCount == options.troops && s.items.gItemCount == options.items &&
                          s.partyTemplates.gPTCount == options.partyTemplates &&
                          shell.form1().tpslist->count() == options.troops &&
                          shell.ptForm().troopsPicker->count() == options.troops;
    std::printf("module: %d troops, %d items, %d party templates, %.1f MB of TXT files\n", options.troops,
                options.items, options.partyTemplates, static_cast<double>(bytes) / 1e6);
    std::printf("start-up         %8.1f ms\n", startMs);
    std::printf("open (click)     %8.1f ms   median of %d; %.1fx a plain read of the same bytes (%.1f ms)\n", openMs,
                runs, readMs > 0 ? openMs / readMs : 0.0, readMs);
    std::printf("save (click)     %8.1f ms   median of %d, three dated backups each time\n", saveMs, runs);
    std::printf("lists filled     %s\n", complete ? "yes" : "NO");
    std::printf("target: open under 1500 ms: %s\n", openMs < 1500 ? "met" : "MISSED");
    fs::remove_all(root);
    return complete && openMs < 1500 ? 0 : 1;
}
