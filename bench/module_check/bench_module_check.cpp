// The module check over a module folder: the open (timed once, for comparison), then the
// check, best and median of several runs, and its findings by kind.
//
//   bench_module_check MODULE_DIR [--runs N]
//
// Target: well under one second on the largest shared real module.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/foundation/report.h"
#include "bench/silent_dialogs.h"
#include "core/foundation/seams.h"
#include "core/module/workspace.h"
#include "core/module_check/module_check.h"
#include "core/session/session.h"

namespace {

// Milliseconds since start, as a double, from the same steady clock the caller used for start.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    std::string module;
    int runs = 7;
    // --runs takes the next argument, clamped to at least 1. The first argument not starting with
    // "--" is the module. Anything else prints usage and exits 2: a second folder, an unknown
    // option, or --runs with no value.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (module.empty() && a.rfind("--", 0) != 0) module = a;
        else {
            std::cerr << "usage: bench_module_check MODULE_DIR [--runs N]\n";
            return 2;
        }
    }
    // Options alone, with no module folder, also get the usage text.
    if (module.empty()) {
        std::cerr << "usage: bench_module_check MODULE_DIR [--runs N]\n";
        return 2;
    }

    foundation::CollectingReporter reporter;
    foundation::NullProgress progress;
    foundation::SystemClock clock;
    ostrel_bench::SilentDialogs dialogs;
    ostrel::NullPanelLabels labels;
    ostrel::EditorSession session(reporter, progress, clock, dialogs, labels);
    // The module is located with two empty strings for the other settings. Problems go to the
    // collecting reporter, which is never printed.
    ostrel::LocateModule(session.workspace, module, "", "", reporter);
    const auto openStart = std::chrono::steady_clock::now();
    // The open is timed once, since the check needs loaded data and it only gives a scale for
    // comparison.
    session.openData();
    const double openMs = msSince(openStart);

    std::vector<double> times;
    ostrel::CheckReport report;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        // Each run replaces report, so the findings printed are those of the last run.
        report = ostrel::CheckModule(session);
        times.push_back(msSince(start));
    }
    // After sorting, front() is the best time and times[size/2] the median. With an even count
    // this is the upper middle: 4 runs give index 2.
    std::sort(times.begin(), times.end());
    std::map<std::string, int> kinds;
    // A std::map lists the kinds in alphabetical order, each with its count.
    for (const ostrel::CheckFinding& f : report.findings) ++kinds[f.kind];

    std::printf("%s: %d troops, %d items, %d party templates; open %.1f ms\n", module.c_str(),
                session.troops.gTroopCount, session.items.gItemCount, session.partyTemplates.gPTCount, openMs);
    std::printf("check: best %.2f ms, median %.2f ms of %d runs (target < 1000 ms); %d errors, %d warnings\n",
                times.front(), times[times.size() / 2], runs, report.errors, report.warnings);
    for (const auto& [kind, n] : kinds) std::printf("  %s: %d\n", kind.c_str(), n);
    // The exit status is always 0. The target is printed, not enforced.
    return 0;
}
