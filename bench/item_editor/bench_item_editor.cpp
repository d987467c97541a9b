// The item editor on a large synthetic module, offscreen: selecting an item (every box of the
// five tabs, the 192 bit boxes among them) and choosing a type in the type list.
//
//   bench_item_editor [--items N] [--runs N]
//
// Targets: median selection under 16 ms; a type that lists 5000 items under 100 ms.

#include <QApplication>
#include <QCoreApplication>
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
#include "core/foundation/u64.h"
#include "windows/items/form3.h"
#include "windows/items/item_editor.h"
#include "apps/ostrel/editor_shell.h"
#include "windows/control_panel/form2.h"

namespace {

namespace fs = std::filesystem;
using ostrel_bench::Clock;
using ostrel_bench::median;
using ostrel_bench::msSince;

} // namespace

int main(int argc, char** argv) {
    ostrel_bench::SyntheticModuleOptions options;
    int runs = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--items")) options.items = v;
        else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, v);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A program folder of its own with the shipped language files, and the module beside it.
    const auto program = ostrel_bench::WriteBenchProgram("item_editor", options, QCoreApplication::applicationPid());
    const fs::path& root = program.root;

    ostrel_bench::QuietDialogs dialogs;
    ostrel::ShellOptions shellOptions;
    shellOptions.programFile = root / "ostrel";
    shellOptions.dialogs = &dialogs;
    ostrel::EditorShell shell(shellOptions);
    shell.start();
    shell.form2().Cmd_Open->click();
    shell.form2().cmdChangeForm[2]->click();
    ostrel::Form3& f = shell.form3();
    ostrel::ItemTable& items = shell.session().items;

    // Every other item becomes a one-handed weapon (type 2): that type lists half the items.
    int ofType2 = 0;
    for (int i = 0; i < items.gItemCount; i += 2) {
        auto& flags = items.gItems[static_cast<std::size_t>(i)].flags;
        flags = foundation::U64ToDecimal((foundation::U64FromDecimal(flags) & ~foundation::U64{0xFF}) | 2);
    }
    for (int i = 0; i < items.gItemCount; ++i)
        if (ostrel::ItemTypeCode(items.gItems[static_cast<std::size_t>(i)].flags) == 2) ++ofType2;

    // Selection: different items each time, so every box changes.
    std::vector<double> select;
    const int count = f.itmlist->count();
    for (int r = 0; r < runs; ++r) {
        const int row = static_cast<int>((static_cast<long long>(r) * 7919) % count);
        const auto t0 = Clock::now();
        f.itmlist->setCurrentRow(row);
        QCoreApplication::processEvents();
        select.push_back(msSince(t0));
    }
    const bool selected = shell.itemEditor().gItemIndex() >= 0;

    // The type choice: all items and type 2 in turn.
    std::vector<double> type2;
    std::vector<double> all;
    for (int r = 0; r < std::max(3, runs / 20); ++r) {
        auto t0 = Clock::now();
        f.itmTypeList->setCurrentRow(2);
        QCoreApplication::processEvents();
        type2.push_back(msSince(t0));
        t0 = Clock::now();
        f.itmTypeList->setCurrentRow(0);
        QCoreApplication::processEvents();
        all.push_back(msSince(t0));
    }
    f.itmTypeList->setCurrentRow(2);
    const bool listed = f.itmlist->count() == ofType2;

    const double selectMs = median(select);
    const double typeMs = median(type2);
    std::printf("module: %d items; type 2 lists %d of them\n", items.gItemCount, ofType2);
    std::printf("select an item   %8.2f ms   median of %d (max %.2f ms)\n", selectMs, runs,
                *std::max_element(select.begin(), select.end()));
    std::printf("choose type 2    %8.2f ms   median of %zu (%d items listed)\n", typeMs, type2.size(), ofType2);
    std::printf("choose all items %8.2f ms   median of %zu\n", median(all), all.size());
    std::printf("target: selection under 16 ms: %s; type under 100 ms: %s\n", selectMs < 16 ? "met" : "MISSED",
                typeMs < 100 ? "met" : "MISSED");
    fs::remove_all(root);
    return selected && listed && selectMs < 16 && typeMs < 100 ? 0 : 1;
}
