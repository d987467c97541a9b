// Load and save of the three tables of a large synthetic module, against a plain read and a
// plain (synced) write of the same bytes, and the tables' memory against the files' size.
//
//   bench_module_data [--troops N] [--items N] [--party-templates N] [--classic] [--runs N]
//
// Targets: load plus save of all three tables under one second and within 3x of the plain
// read and write; load plus save with one record of each table changed within 10 % of that
// (unchanged records are copied as read, so one edit costs little); tables in memory no larger
// than 4x the files.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "bench/module_data/synthetic_module.h"
#include "bench/timing.h"
#include "bench/silent_dialogs.h"
#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/foundation/token_stream.h"
#include "core/items/item_names.h"
#include "core/items/item_txt.h"
#include "core/party_templates/pt_txt.h"
#include "core/module/messages.h"
#include "core/module/workspace.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

// --- live heap bytes, counted through the global allocation functions ------------------------

namespace {
// One thread: plain counters keep the counting cheap enough not to distort the timings.
long long gLiveBytes = 0;
// The number of blocks still allocated. Each one costs allocator overhead that gLiveBytes does not
// see.
long long gLiveBlocks = 0;
// 16 bytes holds the size_t and keeps the returned pointer on the 16-byte boundary malloc gives.
constexpr std::size_t kHeader = 16; // keeps the block's size; keeps 16-byte alignment

// Allocates n + kHeader bytes, stores n at the start and returns the address just past the header.
// A new of 100 bytes takes 116 from malloc and adds 100 to gLiveBytes.
void* countedAlloc(std::size_t n) {
    void* p = std::malloc(n + kHeader);
    // Throwing bad_alloc keeps the rule that a plain operator new never returns null.
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    gLiveBytes += static_cast<long long>(n);
    ++gLiveBlocks;
    return static_cast<char*>(p) + kHeader;
}

// Steps back over the header to read the size stored at allocation. A null pointer is ignored, as
// delete of null must be.
void countedFree(void* q) noexcept {
    if (!q) return;
    void* p = static_cast<char*>(q) - kHeader;
    gLiveBytes -= static_cast<long long>(*static_cast<std::size_t*>(p));
    --gLiveBlocks;
    std::free(p);
}
} // namespace

// Replacing the global forms sends every allocation made with new, in this program and the
// libraries it calls, through the counters.
void* operator new(std::size_t n) {
    return countedAlloc(n);
}
void* operator new[](std::size_t n) {
    return countedAlloc(n);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
// The sized deletes ignore the size the compiler passes and take the one stored in the header, so
// both kinds of delete subtract the same amount.
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}

namespace {

namespace fs = std::filesystem;
using ostrel_bench::Clock;
using ostrel_bench::msSince;
using ostrel_bench::timeRuns;

// Sizes the string from the file size first, so the bytes arrive in one read with no growth.
std::string plainRead(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(fs::file_size(p)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// As durable as the editor's own write: the bytes reach the disk before the file is closed.
void plainWrite(const fs::path& p, const std::string& bytes) {
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // fflush hands the stdio buffer to the system. _commit or fsync then waits until the bytes are
    // on disk, which matches a synced save.
    std::fflush(f);
#ifdef _WIN32
    _commit(_fileno(f));
#else
    ::fsync(fileno(f));
#endif
    std::fclose(f);
}

// One table's results. Times are medians in ms, mb is in decimal megabytes, and memory is counted
// in bytes and blocks.
struct Row {
    std::string name;
    double mb = 0;
    double loadMs = 0, readMs = 0, saveMs = 0, formatMs = 0, writeMs = 0, namesMs = 0, editedSaveMs = 0;
    double memoryBytes = 0, memoryBlocks = 0;
};

// The members are built in declaration order, so everything env refers to is declared above it.
// Moving env higher would hand it references to members not yet built.
struct Env {
    explicit Env(const ostrel_bench::SyntheticModule& m) {
        // Both folders end with the separator, so file names can be appended directly.
        settings.ModPath = ostrel::PathToUtf8(m.moduleDir) + ostrel::kPathSeparator;
        settings.KestHome = ostrel::PathToUtf8(m.gameDir) + ostrel::kPathSeparator;
        settings.Language = "en";
    }
    ostrel::WorkspaceSettings settings;
    bool csvMissing = false;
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
};

template <class Table>
Row measure(const std::string& name, const fs::path& file, int runs, Table& table,
            const std::function<bool()>& load, const std::function<bool()>& names,
            const std::function<bool()>& save, const std::function<bool()>& format,
            const std::function<void(int)>& edit, foundation::CollectingReporter& reporter) {
    // The order is plain read, plain write, load, names, save, text only, save after an edit, then
    // memory. Each save starts from the table the loads left.
    Row row;
    row.name = name;
    row.mb = static_cast<double>(fs::file_size(file)) / 1e6;
    std::string bytes;
    row.readMs = timeRuns(runs, [&] { bytes = plainRead(file); });
    // The plain write goes to a sibling ".plain" file, so the module's own file is never
    // overwritten. The copy is removed afterwards.
    const fs::path copy = file.parent_path() / (file.filename().string() + ".plain");
    row.writeMs = timeRuns(runs, [&] { plainWrite(copy, bytes); });
    fs::remove(copy);
    // Frees the read buffer, so it is not held while the table is measured.
    bytes.clear();
    bytes.shrink_to_fit();

    row.loadMs = timeRuns(runs, [&] {
        if (!load()) std::cerr << name << ": load failed\n";
    });
    row.namesMs = timeRuns(runs, [&] { names(); });
    row.saveMs = timeRuns(runs, [&] {
        if (!save()) std::cerr << name << ": save failed\n";
    });
    // The text alone, without the backup copy and the synced write.
    row.formatMs = timeRuns(runs, [&] {
        if (!format()) std::cerr << name << ": format failed\n";
    });
    // One record changed (to a value it did not have before) before each save.
    int editRun = 0;
    row.editedSaveMs = timeRuns(runs, [&] {
        // The edit gets 1, 2, 3… With price += run the value keeps growing, so each save writes a
        // record that really changed.
        edit(++editRun);
        if (!save()) std::cerr << name << ": save after an edit failed\n";
    });

    table = Table{}; // frees the old records, so the load below allocates all it keeps
    // The baseline is taken on the emptied table. The difference below is what load and names keep
    // live; temporaries freed in between cancel out.
    const long long bytes0 = gLiveBytes, blocks0 = gLiveBlocks;
    load();
    names();
    row.memoryBytes = static_cast<double>(gLiveBytes - bytes0);
    row.memoryBlocks = static_cast<double>(gLiveBlocks - blocks0);
    // Only the first report is shown. Clearing the reports lets the next table start with none.
    if (!reporter.reports.empty()) std::cerr << name << ": " << reporter.reports.front().text() << "\n";
    reporter.reports.clear();
    return row;
}

} // namespace

int main(int argc, char** argv) {
    ostrel_bench::SyntheticModuleOptions options;
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag at the end with no value gets 0. For --runs that is clamped to 1.
        auto value = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--troops")
            options.troops = value();
        else if (a == "--items")
            options.items = value();
        else if (a == "--party-templates")
            options.partyTemplates = value();
        else if (a == "--runs")
            runs = std::max(1, value());
        else if (a == "--classic")
            options.newerEdition = false;
        else {
            std::cerr << "usage: bench_module_data [--troops N] [--items N] [--party-templates N] "
                         "[--classic] [--runs N]\n";
            return 2;
        }
    }

    // The steady clock's tick count makes the folder name unique to this run. Any leftover with
    // the same name is removed first.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path root = fs::temp_directory_path() / ("ostrel_bench_module_data_" + std::to_string(stamp));
    fs::remove_all(root);
    const auto module = ostrel_bench::WriteSyntheticModule(root / "Game", options);
    std::printf("synthetic module: %d troops, %d items, %d party templates, %s edition, median of %d runs\n",
                options.troops, options.items, options.partyTemplates,
                options.newerEdition ? "newer" : "classic", runs);

    Env e(module);
    ostrel::TroopTable troops;
    ostrel::ItemTable items;
    ostrel::PartyTemplateTable pts;
    ostrel::PartySizeScaleSettings scale;
    std::vector<Row> rows;
    // Each table's edit changes the record at its middle index.
    rows.push_back(measure(
        "item_kinds1.txt", module.moduleDir / "item_kinds1.txt", runs, items,
        [&] { return ostrel::LoadItemFile(items, e.env); },
        [&] { return ostrel::LoadItemCSVFile(items, e.env); },
        [&] { return ostrel::saveItemfile(items, e.env); },
        [&] { return ostrel::FormatItemFile(items, e.reporter).has_value(); },
        [&](int run) { items.gItems[items.gItems.size() / 2].price += run; }, e.reporter));
    rows.push_back(measure(
        "troops.txt", module.moduleDir / "troops.txt", runs, troops,
        [&] { return ostrel::LoadTroopFile(troops, e.env); },
        [&] { return ostrel::LoadTroopCSVFile(troops, e.env); },
        [&] { return ostrel::saveTroopFile(troops, e.env); },
        [&] { return ostrel::FormatTroopFile(troops, e.reporter).has_value(); },
        [&](int run) { troops.gTroops[troops.gTroops.size() / 2].scene += run; }, e.reporter));
    rows.push_back(measure(
        "party_templates.txt", module.moduleDir / "party_templates.txt", runs, pts,
        [&] { return ostrel::LoadPTFile(pts, e.env); },
        [&] { return ostrel::LoadPartyTemplateCSVFile(pts, e.env); },
        [&] { return ostrel::savePartyTemplateFile(pts, scale, e.env); },
        [&] { return ostrel::FormatPartyTemplateFile(pts, scale, e.reporter).has_value(); },
        [&](int run) { pts.gPartyTemplates[pts.gPartyTemplates.size() / 2].menu = "edit" + std::to_string(run); },
        e.reporter));

    std::printf("\n%-20s %7s %8s %9s %8s %6s %8s %9s %9s %9s %6s %8s %9s\n", "file", "MB", "load ms",
                "load MB/s", "read ms", "ratio", "save ms", "save MB/s", "format ms", "write ms", "ratio",
                "names ms", "mem/file");
    // A Row reused as a running sum over the three tables.
    Row total;
    for (const Row& r : rows) {
        // The printed ratios are load/read, save/write and table memory per byte of file.
        std::printf("%-20s %7.2f %8.1f %9.1f %8.2f %6.1f %8.1f %9.1f %9.1f %9.2f %6.1f %8.1f %9.2f\n",
                    r.name.c_str(), r.mb, r.loadMs, r.mb / (r.loadMs / 1000), r.readMs, r.loadMs / r.readMs,
                    r.saveMs, r.mb / (r.saveMs / 1000), r.formatMs, r.writeMs, r.saveMs / r.writeMs,
                    r.namesMs, r.memoryBytes / (r.mb * 1e6));
        total.mb += r.mb;
        total.loadMs += r.loadMs;
        total.readMs += r.readMs;
        total.saveMs += r.saveMs;
        total.formatMs += r.formatMs;
        total.writeMs += r.writeMs;
        total.namesMs += r.namesMs;
        total.editedSaveMs += r.editedSaveMs;
        total.memoryBytes += r.memoryBytes;
        total.memoryBlocks += r.memoryBlocks;
    }
    // both is the editor's load plus save. plain is the same bytes read and written with no
    // parsing or formatting.
    const double both = total.loadMs + total.saveMs;
    const double plain = total.readMs + total.writeMs;
    std::printf("\nload + save of the three tables: %.1f ms (target under 1000 ms)\n", both);
    std::printf("plain read + write of the same bytes: %.1f ms; ratio %.2f (target at most 3)\n", plain,
                both / plain);
    // The edited saves replace the plain saves in this sum. Load 300 + save 500 = 800; with edited
    // saves totalling 540, edited is 840, which prints +5.0 %.
    const double edited = total.loadMs + total.editedSaveMs;
    std::printf("load + save with one record of each table changed: %.1f ms, %+.1f %% (target at most +10 %%)\n",
                edited, 100.0 * (edited - both) / both);
    std::printf(
        "of the save, building the texts: %.1f ms; the rest is the backup copy and the synced write\n",
        total.formatMs);
    std::printf("display names (three CSV files): %.1f ms\n", total.namesMs);
    // The second figure adds 16 bytes per live block, for the malloc overhead the byte count
    // leaves out.
    std::printf(
        "tables in memory: %.1f MB for %.1f MB of files = %.2fx (target at most 4x); with 16 bytes of "
        "allocator overhead per block: %.2fx\n",
        total.memoryBytes / 1e6, total.mb, total.memoryBytes / (total.mb * 1e6),
        (total.memoryBytes + 16 * total.memoryBlocks) / (total.mb * 1e6));
    std::error_code ec;
    fs::remove_all(root, ec);
    // The exit status is always 0. The targets are printed, not enforced.
    return 0;
}
