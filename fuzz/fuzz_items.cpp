// item_kinds1.txt reader of both editions, with the round trips through the writer.
#include "fuzz/table_roundtrip.h"
#include "core/items/item_names.h"
#include "core/items/item_txt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ostrel::ItemTable;
    ostrel_fuzz::TableRoundTrip<ItemTable>(
        data, size,
        [](ItemTable& t, foundation::TokenStream& ts, foundation::Reporter& r, foundation::Progress& p) {
            return ostrel::ReadItems(t, ts, r, p, "item_kinds1.txt");
        },
        [](const ItemTable& t, foundation::Reporter& r) { return ostrel::FormatItemFile(t, r); },
        [](const ItemTable& a, const ItemTable& b) {
            // The header fixes the edition, and the edition decides how each entry is rendered as
            // text for the comparison.
            if (a.gItemCount != b.gItemCount || a.gItemHeader != b.gItemHeader) return false;
            const auto edition = ostrel::ItemEditionOf(a.gItemHeader);
            for (std::int32_t i = 0; i < a.gItemCount; ++i) {
                const auto& x = a.gItems[static_cast<std::size_t>(i)];
                const auto& y = b.gItems[static_cast<std::size_t>(i)];
                // Besides the edition's entry text, index, meshCount and triggerCount must also
                // match.
                if (ostrel::ItemEntryText(x, edition) != ostrel::ItemEntryText(y, edition) ||
                    x.index != y.index || x.meshCount != y.meshCount || x.triggerCount != y.triggerCount)
                    return false;
            }
            return true;
        },
        [](const ItemTable&) { return true; },
        [](ItemTable& t) {
            // An empty table has nothing to change. Otherwise the middle item's price flips: 0
            // becomes 1 and any other price becomes 0. With 5 items, item 2 is edited.
            if (t.gItemCount <= 0) return;
            auto& item = t.gItems[static_cast<std::size_t>(t.gItemCount / 2)];
            item.price = item.price == 0 ? 1 : 0;
        });
    return 0;
}
