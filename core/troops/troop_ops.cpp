/*
 * Changes a troop record in place for the editors: packed skills, flag bits, the 64-slot
 * inventory, new-troop names and the checks on typed values. Each skillWords entry is the decimal
 * text of an unsigned 64-bit word holding eight 4-bit skills, so every read parses the text with
 * U64FromDecimal and every write stores U64ToDecimal. An inventory slot is empty when its item
 * number is -1, and Clear_Blank keeps the occupied slots packed at the front, which
 * RemoveInventorySlot relies on after emptying one. The list helpers map a selected or filtered
 * row back to a troop number from the lines TroopListLines builds.
 */
#include "core/troops/troop_ops.h"

#include <algorithm>
#include <ranges>

#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"
#include "core/troops/troop_names.h"

namespace ostrel {

namespace {
constexpr const char* kModule = "Functions";
} // namespace

std::int32_t GetSkill(const TroopTable& table, std::int32_t t, int skillNo, foundation::Reporter& reporter) {
    // -1 is tested before the range check, so "no troop selected" reads as 0 without a report.
    if (t == -1) return 0;
    if (t < 0 || static_cast<std::size_t>(t) >= table.gTroops.size() || skillNo < 1 || skillNo > 42) {
        logErr(reporter, kModule, "GetSkill", foundation::err::SubscriptOutOfRange,
               foundation::ErrorDescription(foundation::err::SubscriptOutOfRange));
        return 0;
    }
    // Skill k sits in word (k-1)/8, starting at bit 4*((k-1)%8); skill 10 gives word 1 and bits
    // 4..7.
    const int w = (skillNo - 1) / 8;
    const int n = (skillNo - 1) % 8;
    const foundation::U64 word = foundation::U64FromDecimal(
        table.gTroops[static_cast<std::size_t>(t)].skillWords[static_cast<std::size_t>(w)]);
    return static_cast<std::int32_t>((word >> (4 * n)) & 0xF);
}

void PutSkill(TroopRecord& troop, std::int16_t value, int skillNo, foundation::Reporter& reporter) {
    if (skillNo < 1 || skillNo > 42) {
        logErr(reporter, kModule, "PutSkill", foundation::err::SubscriptOutOfRange,
               foundation::ErrorDescription(foundation::err::SubscriptOutOfRange));
        return;
    }
    if (value < 0 || value > 15) {
        logErr(reporter, kModule, "PutSkill", 5,
               "Invalid procedure call or argument (skill value " + std::to_string(value) + ")");
        return;
    }
    const int w = (skillNo - 1) / 8;
    const int n = (skillNo - 1) % 8;
    std::string& text = troop.skillWords[static_cast<std::size_t>(w)];
    // Only the low 32 bits of the stored word survive a write, so any higher bits in the text are
    // dropped.
    foundation::U64 word = foundation::U64FromDecimal(text) & 0xFFFFFFFFull;
    // For skill 10 and value 3 this clears bits 4..7 and ORs in 0x30, leaving the word's other
    // seven skills untouched.
    word &= ~(foundation::U64{0xF} << (4 * n));
    word |= static_cast<foundation::U64>(value) << (4 * n);
    text = foundation::U64ToDecimal(word);
}

std::string getTXTID(std::int16_t tag, std::int32_t number) {
    // The tag's low byte becomes the top byte; the number is added through its decimal text,
    // where a minus sign counts as a zero digit.
    const foundation::U64 top = static_cast<foundation::U64>(static_cast<std::uint16_t>(tag) & 0xFF) << 56;
    return foundation::U64ToDecimal(
        top + foundation::U64FromDecimal(std::to_string(number)));
}

} // namespace ostrel

namespace ostrel {

namespace {

std::string ZeroPadded(long long n, std::size_t width) {
    // Pads the magnitude and puts the sign back in front: -7 at width 2 gives "-07".
    std::string s = std::to_string(n < 0 ? -n : n);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return n < 0 ? "-" + s : s;
}

// Only A..Z are lowered, so every other byte, including each byte of a multi-byte UTF-8 character,
// must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::int32_t computeListID(int selectedRow, std::string_view lineText, int sortMode) {
    if (selectedRow < 0) return -1;
    // Any sortMode other than 1 takes the row index as the troop number, and mode 1 reads the
    // number from the line itself.
    if (sortMode != 1) return selectedRow;
    std::size_t b = lineText.find_first_not_of(' ');
    if (b == std::string_view::npos) return 0;
    std::size_t e = lineText.find(' ', b);
    // For "  7 Lv05 A." the first non-blank is at 2 and the next blank at 3, giving "7"; a piece
    // that is not an integer gives -1.
    const auto v = foundation::IntegerToken(lineText.substr(b, e == std::string_view::npos ? e : e - b));
    return v ? *v : -1;
}

std::vector<int> FilterRows(const std::vector<std::string>& lines, std::string_view needle) {
    std::vector<int> rows;
    std::string n;
    // The needle is lowered once here, so the predicate below only needs to lower the line's
    // character.
    for (char c : needle) n += LowerAscii(c);
    rows.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (n.empty()) {
            rows.push_back(static_cast<int>(i));
            continue;
        }
        const std::string& l = lines[i];
        const auto hit = std::search(l.begin(), l.end(), n.begin(), n.end(),
                                     [](char a, char b) { return LowerAscii(a) == b; });
        if (hit != l.end()) rows.push_back(static_cast<int>(i));
    }
    return rows;
}

std::int32_t SkillOf(const TroopRecord& troop, int skillNo) {
    // Unlike GetSkill, a skill number outside 1..42 gives 0 without a report.
    if (skillNo < 1 || skillNo > 42) return 0;
    const foundation::U64 word =
        foundation::U64FromDecimal(troop.skillWords[static_cast<std::size_t>((skillNo - 1) / 8)]);
    return static_cast<std::int32_t>((word >> (4 * ((skillNo - 1) % 8))) & 0xF);
}

void SetNamedSkills(TroopRecord& troop, std::int16_t value, foundation::Reporter& reporter) {
    for (int i = 0; i < 42; ++i)
        if (*kSkillNames[static_cast<std::size_t>(i)] != '\0') PutSkill(troop, value, i + 1, reporter);
}

int RaiseNamedSkills(TroopRecord& troop, foundation::Reporter& reporter) {
    for (int i = 0; i < 42; ++i) {
        if (*kSkillNames[static_cast<std::size_t>(i)] == '\0') continue;
        const int now = SkillOf(troop, i + 1);
        if (now >= 15) return i + 1;
        // now is below 15 here, so the value handed to PutSkill never exceeds 15 and PutSkill's
        // value check cannot fire.
        PutSkill(troop, static_cast<std::int16_t>(now + 1), i + 1, reporter);
    }
    return 0;
}

bool TroopFlagBit(std::string_view flags, int bit) {
    return bit >= 0 && bit < 64 && foundation::U64TestBit(foundation::U64FromDecimal(flags), bit);
}

std::string SwitchTroopFlag(std::string_view flags, int bit) {
    foundation::U64 v = foundation::U64FromDecimal(flags);
    if (bit >= 0 && bit < 64) foundation::U64FlipBit(v, bit);
    return foundation::U64ToDecimal(v);
}

std::string InventoryLine(int running, int itemNumber, const ItemRecord& item) {
    // A display name that is empty or all blanks falls back to the TXT name; running 3 and item 45
    // give "#03(045) " followed by the name.
    const bool blank = item.dispName.find_first_not_of(' ') == std::string::npos;
    return "#" + ZeroPadded(running, 2) + "(" + ZeroPadded(itemNumber, 3) + ") " + (blank ? item.name : item.dispName);
}

std::vector<std::string> TroopInventoryLines(const TroopRecord& troop, const ItemTable& items) {
    std::vector<std::string> lines;
    const int count = std::min<int>(items.gItemCount, static_cast<int>(items.gItems.size()));
    // Slots holding -1 or a number beyond the item table are skipped, and the running number
    // counts only lines written, so it has no gaps.
    for (const InventorySlot& s : troop.inventory)
        if (s.itemId >= 0 && s.itemId < count)
            lines.push_back(InventoryLine(static_cast<int>(lines.size()) + 1, s.itemId,
                                          items.gItems[static_cast<std::size_t>(s.itemId)]));
    return lines;
}

bool Clear_Blank(TroopRecord& troop) {
    std::array<InventorySlot, 64> packed;
    for (auto& s : packed) s = InventorySlot{-1, 0};
    std::size_t n = 0;
    for (const InventorySlot& s : troop.inventory)
        if (s.itemId >= 0) packed[n++] = s;
    bool changed = false;
    // The comparison stops at the first differing slot, and the packed array is assigned whether
    // or not anything changed.
    for (std::size_t i = 0; i < packed.size() && !changed; ++i)
        changed = packed[i].itemId != troop.inventory[i].itemId || packed[i].modifier != troop.inventory[i].modifier;
    troop.inventory = packed;
    return changed;
}

bool AddInventoryItem(TroopRecord& troop, std::int32_t itemNumber) {
    for (InventorySlot& s : troop.inventory)
        if (s.itemId == -1) {
            s.itemId = itemNumber;
            return true;
        }
    return false;
}

bool RemoveInventorySlot(TroopRecord& troop, int slot) {
    if (slot < 0 || slot >= 64) return false;
    // The slot is emptied and true returned even when it was already empty; Clear_Blank then
    // closes the gap.
    troop.inventory[static_cast<std::size_t>(slot)] = InventorySlot{-1, 0};
    Clear_Blank(troop);
    return true;
}

bool ClearInventory(TroopRecord& troop) {
    bool changed = false;
    for (InventorySlot& s : troop.inventory) {
        // changed is evaluated before the slot is overwritten, so it tells whether any slot held
        // an item number or a modifier.
        changed = changed || s.itemId != -1 || s.modifier != 0;
        s = InventorySlot{-1, 0};
    }
    return changed;
}

InventoryBuffer CopyInventoryNumbers(const TroopRecord& troop) {
    InventoryBuffer b;
    for (std::size_t i = 0; i < 64; ++i) b[i] = std::to_string(troop.inventory[i].itemId);
    return b;
}

bool PasteInventoryNumbers(TroopRecord& troop, const InventoryBuffer& buffer) {
    // CopyInventoryNumbers always writes a non-empty text, so an empty first entry means no copy
    // was made yet.
    if (buffer[0].empty()) return false;
    for (std::size_t i = 0; i < 64; ++i) troop.inventory[i].itemId = foundation::IntegerToken(buffer[i]).value_or(-1);
    return true;
}

std::string getNewTroopDefaultName(std::string_view orgName) {
    if (orgName.empty()) return "NewTroop";
    std::string lower;
    for (char c : orgName) lower += LowerAscii(c);
    // "Knight" gives "KnightNewTroop", while "KnightNewTroop" or "knightnewtroop2" come back
    // unchanged, so copying a copy does not stack suffixes.
    if (lower.find("newtroop") != std::string::npos) return std::string(orgName);
    return std::string(orgName) + "NewTroop";
}

bool FillNewTroop(TroopTable& table, std::int32_t source) {
    const std::int32_t n = table.gTroopCount;
    // The table must hold exactly one scratch entry past gTroopCount, or nothing is written.
    if (source < 0 || source >= n || table.gTroops.size() != static_cast<std::size_t>(n) + 1) return false;
    const TroopRecord& s = table.gTroops[static_cast<std::size_t>(source)];
    TroopRecord t = s;
    t.index = n;
    t.id = getNewTroopDefaultName(s.id);
    t.name = getNewTroopDefaultName(s.name);
    t.pluralName = getNewTroopDefaultName(s.pluralName);
    t.edited = true;
    t.dispName.clear();
    table.gTroops[static_cast<std::size_t>(n)] = std::move(t);
    return true;
}

std::string NewTroopId(std::string_view id) {
    // The prefix test is case-sensitive: "TRP_x" becomes "trp_TRP_x".
    if (id.starts_with("trp_")) return std::string(id);
    return "trp_" + std::string(id);
}

std::string NewTroopListLine(const TroopRecord& troop, std::int32_t number) {
    return " " + std::to_string(number) + " " + troop.name;
}

std::optional<std::int16_t> AttributeFromText(std::string_view text) { return foundation::IntegerToken16(text); }

std::string UpgradeFromText(std::string_view text) { return foundation::NumberTextToken(text); }

std::optional<std::int16_t> AttributeValue(std::string_view text) {
    const auto v = foundation::WholeNumberIn(text, kAttributeRange);
    if (!v) return std::nullopt;
    return static_cast<std::int16_t>(*v);
}

foundation::BoxRange UpgradeRange(const TroopTable& table) {
    // The upper end is one below the usable count: 10 troops give 0..9, and a count of 0 or -1
    // still gives 0..0.
    return {0, std::max<std::int64_t>(0, std::min<std::int64_t>(table.gTroopCount, static_cast<std::int64_t>(table.gTroops.size())) - 1)};
}

std::optional<std::int32_t> UpgradeTargetValue(std::string_view text, const TroopTable& table) {
    const auto v = foundation::WholeNumberIn(text, UpgradeRange(table));
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::int32_t OtherTroopWithId(const TroopTable& table, std::int32_t index, std::string_view id) {
    // A negative gTroopCount counts as 0, and the scratch entry past the count is never compared.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, table.gTroopCount)), table.gTroops.size());
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<std::int32_t>(i) != index && table.gTroops[i].id == id) return static_cast<std::int32_t>(i);
    return -1;
}

const std::string& TroopShownName(const TroopRecord& troop) {
    return troop.dispName.empty() ? troop.name : troop.dispName;
}

} // namespace ostrel
