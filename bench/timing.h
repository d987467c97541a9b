#pragma once
// The benchmarks' one timing harness: milliseconds since a start, the median of a set of runs,
// and a command timed over several runs (median, so one slow run from the machine does not
// decide the figure).

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace ostrel_bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs f `runs` times (at least once) and gives the median in milliseconds.
inline double timeRuns(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < std::max(1, runs); ++i) {
        const auto t0 = Clock::now();
        f();
        times.push_back(msSince(t0));
    }
    return median(std::move(times));
}

// The best of `runs` runs of f (at least one), in seconds: for throughput figures, where the
// fastest run shows what the code costs without the machine's noise.
template <class F>
double bestSeconds(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < std::max(1, runs); ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

} // namespace ostrel_bench
