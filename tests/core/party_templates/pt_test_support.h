#pragma once
// A troop table for the party template tests: troops trp_0 ... with display names on the even
// ones (an odd troop shows how a line without a display name reads).

#include <string>

#include "core/troops/troop_record.h"

namespace ostrel_test {

inline ostrel::TroopTable troopsNamed(int count) {
    ostrel::TroopTable t;
    t.gTroopCount = count;
    t.gTroops.resize(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        t.gTroops[static_cast<std::size_t>(i)].id = "trp_" + std::to_string(i);
        if (i % 2 == 0) t.gTroops[static_cast<std::size_t>(i)].dispName = "Troop " + std::to_string(i);
    }
    return t;
}

} // namespace ostrel_test
