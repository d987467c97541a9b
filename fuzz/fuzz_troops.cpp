// troops.txt reader of both editions, with the round trips through the writer.
#include "fuzz/table_roundtrip.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ostrel::TroopTable;
    ostrel_fuzz::TableRoundTrip<TroopTable>(
        data, size,
        [](TroopTable& t, foundation::TokenStream& ts, foundation::Reporter& r, foundation::Progress& p) {
            return ostrel::ReadTroops(t, ts, r, p, "troops.txt");
        },
        [](TroopTable& t, foundation::Reporter& r) { return ostrel::FormatTroopFile(t, r); },
        [](const TroopTable& a, const TroopTable& b) {
            // Counts and headers must match first; the header then gives the edition used to
            // render each entry.
            if (a.gTroopCount != b.gTroopCount || a.gTroopHeader != b.gTroopHeader) return false;
            const auto edition = ostrel::TroopEditionOf(a.gTroopHeader);
            for (std::int32_t i = 0; i < a.gTroopCount; ++i) {
                const auto& x = a.gTroops[static_cast<std::size_t>(i)];
                const auto& y = b.gTroops[static_cast<std::size_t>(i)];
                // Besides the edition's entry text, the two tables must keep the same index for
                // each troop.
                if (ostrel::TroopEntryText(x, edition) != ostrel::TroopEntryText(y, edition) ||
                    x.index != y.index)
                    return false;
            }
            return true;
        },
        [](const TroopTable& t) {
            // False as soon as one id does not start with "trp_". An id shorter than four
            // characters never compares equal, so "guard" or "tr" make this false.
            for (std::int32_t i = 0; i < t.gTroopCount; ++i)
                if (t.gTroops[static_cast<std::size_t>(i)].id.compare(0, 4, "trp_") != 0) return false;
            return true;
        },
        [](TroopTable& t) {
            // The middle troop's scene flips: 0 becomes 1 and any other value becomes 0. An empty
            // table is left alone.
            if (t.gTroopCount <= 0) return;
            auto& troop = t.gTroops[static_cast<std::size_t>(t.gTroopCount / 2)];
            troop.scene = troop.scene == 0 ? 1 : 0;
        });
    return 0;
}
