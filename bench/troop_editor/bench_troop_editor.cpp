// The troop editor on a large synthetic module, offscreen: a selection fills every control
// (42 skill sliders, 64 flag boxes, the inventory list, the fields); a click on "Level"
// rebuilds the list in level order.
//
//   bench_troop_editor [--troops N] [--items N] [--runs N]
//
// Targets: median selection under 16 ms (one frame), the sort by level under 100 ms.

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
#include <string>
#include <vector>

#include "bench/module_data/bench_program.h"
#include "bench/timing.h"
#include "apps/ostrel/editor_shell.h"
#include "windows/control_panel/form2.h"
#include "windows/troops/form1.h"
#include "windows/troops/troop_editor.h"

namespace {

namespace fs = std::filesystem;
using ostrel_bench::Clock;
using ostrel_bench::median;
using ostrel_bench::msSince;

} // namespace

int main(int argc, char** argv) {
    ostrel_bench::SyntheticModuleOptions options;
    options.partyTemplates = 100;
    int runs = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--troops")) options.troops = v;
        else if (!std::strcmp(argv[i], "--items")) options.items = v;
        else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, v);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A program folder of its own with the shipped language files, and the module beside it.
    const auto program = ostrel_bench::WriteBenchProgram("troop_editor", options, QCoreApplication::applicationPid());
    const fs::path& root = program.root;
    ostrel_bench::QuietDialogs dialogs;
    ostrel::ShellOptions shellOptions;
    shellOptions.programFile = root / "ostrel";
    shellOptions.dialogs = &dialogs;
    ostrel::EditorShell shell(shellOptions);
    shell.start();
    shell.form2().Cmd_Open->click();
    ostrel::Form1& f = shell.form1();
    f.show();
    QCoreApplication::processEvents();

    std::vector<double> select;
    const int count = shell.session().troops.gTroopCount;
    for (int i = 0; i < runs; ++i) {
        const int t = static_cast<int>((static_cast<long long>(i) * 7919) % std::max(1, count));
        const auto t0 = Clock::now();
        shell.troopEditor().selectTroop(t);
        QCoreApplication::processEvents();
        select.push_back(msSince(t0));
    }
    std::vector<double> sort;
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        f.cmdSortTroopsList[1]->click();
        QCoreApplication::processEvents();
        sort.push_back(msSince(t0));
        f.cmdSortTroopsList[0]->click();
    }
    const double sel = median(select);
    const double srt = median(sort);
    std::printf("module: %d troops, %d items\n", count, shell.session().items.gItemCount);
    std::printf("select a troop   %8.2f ms   median of %d (max %.2f ms)\n", sel, runs,
                *std::max_element(select.begin(), select.end()));
    std::printf("sort by level    %8.2f ms   median of 5\n", srt);
    std::printf("target: selection under 16 ms: %s; sort under 100 ms: %s\n", sel < 16 ? "met" : "MISSED",
                srt < 100 ? "met" : "MISSED");
    fs::remove_all(root);
    return sel < 16 && srt < 100 ? 0 : 1;
}
