/*
 * Converts faction values between their file text and numbers: relations are six-decimal text read
 * as doubles, and colours are decimal words whose low 24 bits are the RGB. RelationValue is the
 * shared parser. RelationText writes a value back, ParseTypedRelation accepts what a user types,
 * and RelationMismatches uses RelationValue to compare the two sides of each faction pair.
 */
#include "core/factions/faction_ops.h"

#include <charconv>
#include <cmath>

#include "core/module/table_description.h"

namespace ostrel {

std::optional<double> RelationValue(std::string_view text) {
    if (!IsSixDecimalsNumber(text)) return std::nullopt;
    double v = 0.0;
    // std::from_chars rejects a leading '+', so the sign is skipped once IsSixDecimalsNumber has
    // accepted the text.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(first, text.data() + text.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::string> RelationText(double value) {
    if (!std::isfinite(value) || value < -1.0 || value > 1.0) return std::nullopt;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    std::string s(buf, r.ptr);
    // A negative value that rounds to zero, such as -0.0000001 or -0.0 itself, prints as
    // "-0.000000" and is written without the sign.
    if (s == "-0.000000") s = "0.000000";
    return s;
}

std::optional<double> ParseTypedRelation(std::string_view typed) {
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    // For example, " 0,25 " becomes "0.25". Whether that text is then accepted is still up to
    // RelationValue.
    std::string t(typed);
    for (char& c : t)
        if (c == ',') c = '.'; // a decimal comma as many keyboards type it
    const auto v = RelationValue(t);
    if (!v || *v < -1.0 || *v > 1.0) return std::nullopt;
    return v;
}

std::vector<RelationMismatch> RelationMismatches(const FactionTable& table) {
    std::vector<RelationMismatch> out;
    // Only factions that are both counted and present are visited. A negative count gives none.
    const std::int32_t n = std::max<std::int32_t>(
        0, std::min<std::int32_t>(table.gFactionCount, static_cast<std::int32_t>(table.gFactions.size())));
    const auto side = [&](std::int32_t from, std::int32_t to) -> const std::string* {
        const auto& row = table.gFactions[static_cast<std::size_t>(from)].relations;
        return static_cast<std::size_t>(to) < row.size() ? &row[static_cast<std::size_t>(to)] : nullptr;
    };
    for (std::int32_t a = 0; a < n; ++a) {
        // Only the places a row holds are looked at: the pass is as long as the relations read.
        const auto& row = table.gFactions[static_cast<std::size_t>(a)].relations;
        const std::int32_t last = std::min<std::int32_t>(n, static_cast<std::int32_t>(row.size()));
        for (std::int32_t b = a + 1; b < last; ++b) {
            const std::string* ab = side(a, b);
            const std::string* ba = side(b, a);
            const auto va = RelationValue(*ab);
            const auto vb = ba ? RelationValue(*ba) : std::nullopt;
            // When both sides parse, they are compared as numbers, so two different texts of one
            // value match. Otherwise the texts must be equal. A missing b side never matches.
            const bool same = ba && (va && vb ? *va == *vb : *ab == *ba);
            if (!same) out.push_back({a, b, *ab, ba ? *ba : std::string()});
        }
        // b's side exists but a's row is too short to hold a's side.
        for (std::int32_t b = std::max(a + 1, last); b < n; ++b)
            if (const std::string* ba = side(b, a)) out.push_back({a, b, std::string(), *ba});
    }
    return out;
}

std::optional<std::uint32_t> ColourRgb(std::string_view colour) {
    std::uint64_t v = 0;
    const auto r = std::from_chars(colour.data(), colour.data() + colour.size(), v);
    if (colour.empty() || r.ec != std::errc() || r.ptr != colour.data() + colour.size()) return std::nullopt;
    // For 4278190335 (0xFF0000FF) this gives 255. A minus sign, trailing text or a value over 64
    // bits fails the whole-token check.
    return static_cast<std::uint32_t>(v & 0xFFFFFFu);
}

std::optional<std::string> ColourWithRgb(std::string_view colour, std::uint32_t rgb) {
    std::uint64_t v = 0;
    const auto r = std::from_chars(colour.data(), colour.data() + colour.size(), v);
    if (colour.empty() || r.ec != std::errc() || r.ptr != colour.data() + colour.size()) return std::nullopt;
    // For example, 4278190335 with rgb 65280 (0x00FF00) gives 4278255360. Any bits of rgb above
    // the low 24 are dropped.
    v = (v & ~std::uint64_t{0xFFFFFF}) | (rgb & 0xFFFFFFu);
    return std::to_string(v);
}

} // namespace ostrel
