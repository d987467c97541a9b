// party_templates.txt reader, with the round trips through the writer (scaling off).
#include "fuzz/table_roundtrip.h"
#include "core/party_templates/pt_txt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ostrel::PartyTemplateTable;
    ostrel_fuzz::TableRoundTrip<PartyTemplateTable>(
        data, size,
        [](PartyTemplateTable& t, foundation::TokenStream& ts, foundation::Reporter& r,
           foundation::Progress& p) { return ostrel::ReadPartyTemplates(t, ts, r, p, "party_templates.txt"); },
        [](const PartyTemplateTable& t, foundation::Reporter& r) {
            // Every format uses default-constructed scale settings.
            ostrel::PartySizeScaleSettings scale;
            return ostrel::FormatPartyTemplateFile(t, scale, r);
        },
        [](const PartyTemplateTable& a, const PartyTemplateTable& b) {
            // Headers must match first. The writer drops short ids, so x keeps only a's templates
            // whose id is longer than two characters, while y takes all of b's. For example, ids
            // "pt_a" and "ab" in a give one line in x.
            if (a.gPTHeader != b.gPTHeader) return false;
            // The writer skips templates whose id has at most two characters, so compare the
            // templates it wrote, in order.
            std::vector<std::string> x, y;
            for (std::int32_t i = 0; i < a.gPTCount; ++i) {
                const auto& pt = a.gPartyTemplates[static_cast<std::size_t>(i)];
                if (pt.id.size() > 2) x.push_back(ostrel::PartyTemplateLineText(pt));
            }
            for (std::int32_t i = 0; i < b.gPTCount; ++i)
                y.push_back(ostrel::PartyTemplateLineText(b.gPartyTemplates[static_cast<std::size_t>(i)]));
            return x == y;
        },
        [](const PartyTemplateTable& t) {
            // One id of two characters or fewer is enough to make this false, since that template
            // is not written back and the output cannot equal the input.
            for (std::int32_t i = 0; i < t.gPTCount; ++i)
                if (t.gPartyTemplates[static_cast<std::size_t>(i)].id.size() <= 2) return false;
            return true;
        },
        [](PartyTemplateTable& t) {
            // The middle template's menu flips: "1" becomes "2" and any other value becomes "1".
            // An empty table is left alone.
            if (t.gPTCount <= 0) return;
            auto& pt = t.gPartyTemplates[static_cast<std::size_t>(t.gPTCount / 2)];
            pt.menu = pt.menu == "1" ? "2" : "1";
        });
    return 0;
}
