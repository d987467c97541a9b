/*
 * Answers the item editor's questions about the table and single records without touching either.
 * It builds the list of item numbers for a type and text filter, reads the item number back from a
 * list line, and builds damage labels. It turns the 64-bit flag words, held as decimal text, into
 * bits and back. It also checks typed box values before they are stored, counts the free item
 * slots, finds duplicate ids and makes a new record by copying another. Each function is
 * independent; none keeps state between calls.
 */
#include "core/items/item_ops.h"

#include <cmath>
#include <limits>

#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"
#include "core/items/item_txt.h"

namespace ostrel {

namespace {

// Only A..Z are folded, so bytes of multi-byte UTF-8 text must match exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Brute-force search: each start position of text is tried, and part is compared byte by byte with
// ASCII case folded.
bool containsNoCase(std::string_view text, std::string_view part) {
    // An empty part is found in any text, which makes an empty filter match every item.
    if (part.empty()) return true;
    if (part.size() > text.size()) return false;
    // Writing i + part.size() <= text.size() avoids unsigned underflow; the size check above
    // already rules out a part longer than text.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < part.size() && lowerAscii(text[i + k]) == lowerAscii(part[k]))
            ++k;
        if (k == part.size()) return true;
    }
    return false;
}

// Only spaces and tabs are trimmed, from both ends; other whitespace stays.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool ItemMatchesFilter(const ItemRecord& item, std::int32_t number, std::string_view filter) {
    filter = trimBlanks(filter);
    // Only a filter that trims to nothing passes every item; otherwise the item number as decimal
    // text, the id, the display name and the name are each searched.
    if (filter.empty()) return true;
    return containsNoCase(std::to_string(number), filter) || containsNoCase(item.id, filter) ||
           containsNoCase(item.dispName, filter) || containsNoCase(item.name, filter);
}

std::vector<std::int32_t> ItemsOfType(const ItemTable& table, int typeCode, std::string_view filter) {
    std::vector<std::int32_t> out;
    // The count is bounded by both gItemCount and the vector size; a table with no module
    // (gItemCount -1) gives n <= 0 and an empty list.
    const std::int32_t n = std::min<std::int64_t>(table.gItemCount, static_cast<std::int64_t>(table.gItems.size()));
    if (n <= 0) return out;
    // Every item passes only when there is no type code and no filter, so only then is the final
    // size known to be n.
    if (typeCode == 0 && trimBlanks(filter).empty()) out.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const ItemRecord& it = table.gItems[static_cast<std::size_t>(i)];
        // A type code of 0 skips the type test.
        if (typeCode != 0 && ItemTypeCode(it.flags) != typeCode) continue;
        if (!ItemMatchesFilter(it, i, filter)) continue;
        out.push_back(i);
    }
    return out;
}

// Used to map a chosen list line back to its item. For example, "  12 sword" trims to "12 sword",
// and its first piece "12" yields 12.
std::int32_t ItemNumberOfLine(std::string_view line) {
    line = trimBlanks(line);
    const std::size_t end = line.find_first_of(" \t");
    const std::string_view first = line.substr(0, end);
    if (first.empty()) return -1;
    const char c = first[0];
    // A first piece that does not start with a sign or digit is rejected before any parse, so a
    // line that begins with a name gives -1.
    if (!(c == '-' || c == '+' || (c >= '0' && c <= '9'))) return -1;
    const auto v = foundation::IntegerToken(first);
    return v ? *v : -1;
}

// The value's range picks the label. For example, 100 gives base alone, 300 gives "base (44)", and
// 600 gives "base (88" + blunt + ")".
std::string DamageLabel(std::string_view base, std::int32_t value, std::string_view blunt) {
    std::string out(base);
    if (value < 256) return out;
    if (value < 512) return out + " (" + std::to_string(value - 256) + ")";
    return out + " (" + std::to_string(static_cast<std::int64_t>(value) - 512) + std::string(blunt) + ")";
}

// Bit k of the word goes to bits[k]; for "5", bits 0 and 2 are true and the rest false.
std::array<bool, 64> WordBits(std::string_view decimalText) {
    const foundation::U64 w = foundation::U64FromDecimal(decimalText);
    std::array<bool, 64> bits{};
    for (int k = 0; k < 64; ++k)
        bits[static_cast<std::size_t>(k)] = ((w >> k) & 1u) != 0;
    return bits;
}

// The loop runs from bit 63 down, shifting before each add, so bits[63] ends up highest. For
// example, bits 0 and 2 set give 5, written "5".
std::string WordFromBits(const std::array<bool, 64>& bits) {
    foundation::U64 w = 0;
    for (int k = 63; k >= 0; --k) {
        foundation::U64ShiftLeft1(w);
        foundation::U64AddByte(w, bits[static_cast<std::size_t>(k)] ? 1 : 0);
    }
    return foundation::U64ToDecimal(w);
}

std::string FlipWordBit(std::string_view decimalText, int k) {
    foundation::U64 w = foundation::U64FromDecimal(decimalText);
    // A k outside 0..63 leaves the word unchanged, and its decimal text is still returned.
    if (k >= 0 && k < 64) foundation::U64FlipBit(w, k);
    return foundation::U64ToDecimal(w);
}

std::optional<std::int32_t> NumericBoxValue(std::string_view text) { return foundation::IntegerToken(text); }

std::optional<std::int32_t> MeshCountValue(std::string_view text) {
    const auto v = foundation::IntegerToken16(text);
    // Accepts 0 through kMaxItemMeshes (16); an unparsable text or a value outside that range
    // gives nullopt.
    if (!v || *v < 0 || *v > kMaxItemMeshes) return std::nullopt;
    return *v;
}

ItemRecord NewItemCopy(const ItemRecord& src, std::string_view suffix) {
    ItemRecord n;
    // The index is copied from src unchanged; the copy keeps src's number until the caller appends
    // it and numbers it.
    n.index = src.index;
    n.id = src.id + std::string(suffix);
    n.name = src.name + std::string(suffix);
    n.textureName = src.textureName + std::string(suffix);
    n.meshCount = src.meshCount;
    // Mesh and trigger slots are copied only up to the count and the slot capacity, so unused
    // slots of src are left behind in the copy.
    for (std::int32_t m = 0; m < src.meshCount && m < kMaxItemMeshes; ++m) {
        n.meshNames[static_cast<std::size_t>(m)] = src.meshNames[static_cast<std::size_t>(m)];
        n.meshFlags[static_cast<std::size_t>(m)] = src.meshFlags[static_cast<std::size_t>(m)];
    }
    n.flags = src.flags;
    n.attackActions = src.attackActions;
    n.price = src.price;
    n.prefixMask = src.prefixMask;
    n.weight = src.weight;
    n.abundance = src.abundance;
    n.headArmor = src.headArmor;
    n.bodyArmor = src.bodyArmor;
    n.legArmor = src.legArmor;
    n.requirement = src.requirement;
    n.hitPoints = src.hitPoints;
    n.speedRating = src.speedRating;
    n.missileSpeed = src.missileSpeed;
    n.weaponRange = src.weaponRange;
    n.maxAmmo = src.maxAmmo;
    n.thrustDamage = src.thrustDamage;
    n.swingDamage = src.swingDamage;
    // The newer edition's factions line belongs to the item and goes with it.
    n.factions = src.factions;
    n.triggerCount = src.triggerCount;
    for (std::int32_t k = 0; k < src.triggerCount && k < kMaxItemTriggers; ++k)
        n.triggerLines[static_cast<std::size_t>(k)] = src.triggerLines[static_cast<std::size_t>(k)];
    // dispName stays empty and edited is false because the copy starts as a fresh record.
    n.edited = false;
    return n;
}

std::int32_t ItemRoomLeft(const ItemTable& table) {
    // A gItemCount of -1 (no module) counts as 0 used, so the room is kMaxItems. With 32000 items
    // the room is 768; it never goes below 0.
    const std::int64_t used = std::max<std::int64_t>(0, table.gItemCount);
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, kMaxItems - used));
}

std::optional<std::int32_t> ItemNumberValue(std::string_view text) {
    const auto v = foundation::WholeNumberIn(text, kItemNumberRange);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

bool IsStorableWeight(std::string_view text) {
    const std::optional<double> v = SixDecimalsValue(text);
    // Rejects an unparsable text, a negative value, and a value above the float maximum.
    return v && *v >= 0.0 && *v <= static_cast<double>(std::numeric_limits<float>::max());
}

bool IsWordText(std::string_view text) {
    static constexpr std::string_view kMost = "18446744073709551615";
    if (text.empty() || text.size() > kMost.size()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    // Both texts are all digits, so at equal length comparing the text gives the numeric order.
    // "18446744073709551616" has the same length as kMost but is larger, so it is rejected.
    return text.size() < kMost.size() || text <= kMost;
}

std::int32_t OtherItemWithId(const ItemTable& table, std::int32_t index, std::string_view id) {
    // The exact, case-sensitive id compare runs over items bounded by both gItemCount and the
    // vector size; index is skipped, so an item never matches itself.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, table.gItemCount)), table.gItems.size());
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<std::int32_t>(i) != index && table.gItems[i].id == id) return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace ostrel
