#pragma once
// Shared by the fuzz targets: a hard stop that libFuzzer reports as a finding, and the seams
// the readers need.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"

namespace ostrel_fuzz {

// A broken property is a finding: print what differed and abort, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(std::string_view what, std::string_view a = {}, std::string_view b = {}) {
    std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!a.empty() || !b.empty()) {
        std::fprintf(stderr, "--- first (%zu bytes)\n%.*s\n--- second (%zu bytes)\n%.*s\n", a.size(),
                     static_cast<int>(a.size() < 4000 ? a.size() : 4000), a.data(), b.size(),
                     static_cast<int>(b.size() < 4000 ? b.size() : 4000), b.data());
    }
    std::abort();
}

inline void Check(bool ok, std::string_view what, std::string_view a = {}, std::string_view b = {}) {
    if (!ok) Fail(what, a, b);
}

}  // namespace ostrel_fuzz
