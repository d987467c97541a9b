/*
 * Turns a 64-bit flag word into text for a grid cell and reads such text back into a number.
 * BitWordsOf gathers names per bit, and for items names per type code in the low byte, from the
 * language lookup with built-in defaults. It then trims the names and empties any that hold '|',
 * parse as a number, or are shared case-insensitively with another entry, so that each remaining
 * name stands for exactly one entry. WordsOf writes the type name, then the bit names, then the
 * unnamed rest as hexadecimal. ValueOfWords reads those names and numbers back and ORs them
 * together.
 */
#include "core/table_sheet/flag_words.h"

#include <charconv>

#include "core/items/item_names.h"
#include "core/troops/troop_names.h"

namespace ostrel::sheet {

namespace {

// The item editor's names of the type word's bits 12..31 (the bits below hold the type).
const char* const kItemBitNames[32] = {"", "", "", "", "", "", "", "", "", "", "", "",
                                       "唯一", "近战", "无力格挡", "矛类？", "有卖", "", "", "好吃", "",
                                       "双手", "主要？？", "辅助？？", "覆盖腿", "", "", "",
                                       "消耗品", "破盾", "配盾时削弱", "马背上能用"};

// Only blanks and tabs are removed; line breaks and other whitespace stay.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Only ASCII A–Z are folded. Other bytes, such as those of UTF-8 names, must match exactly.
bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A name two entries share says nothing: both lose it.
void dropShared(std::vector<std::string>& names) {
    // Empty names are never marked: a non-empty name cannot match an empty one because the sizes
    // differ. Example: if bit 5 and type 2 are both "Horse" (or "horse"), both become empty and
    // that value then shows as a number.
    std::vector<bool> shared(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (!names[i].empty() && sameNoCase(names[i], names[j])) shared[i] = shared[j] = true;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (shared[i]) names[i].clear();
}

// "0x1F" gives 31 and "12" gives 12. "0x" alone fails the size test, is parsed as decimal, and
// stops at 'x'. Signs, blanks, trailing text and values beyond 64 bits (result_out_of_range) all
// give nullopt.
std::optional<std::uint64_t> number(std::string_view s) {
    std::uint64_t v = 0;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

std::optional<BitWords> BitWordsOf(TableKind table, std::string_view columnKey, const TextLookup& texts) {
    if (columnKey != "flags") return std::nullopt;
    BitWords w;
    if (table == TableKind::Troops) {
        // One entry per default troop flag name; bits whose default is empty get no lookup and
        // stay empty.
        w.bits.resize(kTroopFlagNames.size());
        for (std::size_t b = 0; b < w.bits.size(); ++b)
            if (*kTroopFlagNames[b])
                w.bits[b] = LookupText(texts, "Form1_troopsFlagChkBox", std::to_string(b), kTroopFlagNames[b]);
    } else if (table == TableKind::Items) {
        // Sized for the whole 64-bit word, but only bits 12..31 get names; every other bit stays
        // empty.
        w.bits.resize(64);
        for (std::size_t b = 12; b < 32; ++b)
            if (*kItemBitNames[b]) w.bits[b] = LookupText(texts, "Form3_TypChk", std::to_string(b), kItemBitNames[b]);
        w.types.resize(kItemTypeNames.size());
        for (std::size_t code = 1; code < w.types.size(); ++code) // 0 is the lists' "every type"
            w.types[code] = LookupText(texts, "Form3_typeopt", std::to_string(code), kItemTypeNames[code]);
    } else {
        return std::nullopt;
    }
    // Trimming comes before the checks below, so " 12 " is caught as a number and " Hero" matches
    // "Hero".
    for (auto& n : w.bits) n = std::string(trim(n));
    for (auto& n : w.types) n = std::string(trim(n));
    // A name with the separator in it could not be read back.
    for (auto* names : {&w.bits, &w.types})
        for (auto& n : *names)
            if (n.find('|') != std::string::npos || number(n)) n.clear();
    // Bits and types are checked as one list, so a name shared between a bit and a type is dropped
    // as well. The two copies below split the list again at bits.size().
    std::vector<std::string> all = w.bits;
    all.insert(all.end(), w.types.begin(), w.types.end());
    dropShared(all);
    std::copy(all.begin(), all.begin() + static_cast<long>(w.bits.size()), w.bits.begin());
    std::copy(all.begin() + static_cast<long>(w.bits.size()), all.end(), w.types.begin());
    return w;
}

// Example with types[3] = "T3" and bits[12] = "N12": value 0x1003 gives code 3 and part "T3",
// leaving rest = 0x1000. Bit 12 then adds "N12" and clears rest, so the result is "T3 | N12".
std::string WordsOf(std::uint64_t value, const BitWords& words) {
    std::vector<std::string> parts;
    std::uint64_t rest = value;
    if (!words.types.empty()) {
        const std::uint64_t code = value & 0xFF;
        // An unnamed type code leaves the low byte in rest. The skip of bits below 8 then sends
        // that byte whole into the hex part, so code 5 shows as "0x5".
        if (code < words.types.size() && !words.types[code].empty()) {
            parts.push_back(words.types[code]);
            rest &= ~std::uint64_t{0xFF};
        }
    }
    for (std::size_t b = 0; b < words.bits.size() && b < 64; ++b) {
        const std::uint64_t bit = std::uint64_t{1} << b;
        if (!(rest & bit) || words.bits[b].empty()) continue;
        if (!words.types.empty() && b < 8) continue; // the type's byte
        parts.push_back(words.bits[b]);
        rest &= ~bit;
    }
    if (rest != 0) {
        // "0x" plus at most 16 hex digits fits in 18 chars. to_chars writes lowercase digits
        // without a terminator, so the part is built from hex to end.
        char hex[19] = "0x";
        const auto [end, ec] = std::to_chars(hex + 2, hex + sizeof hex, rest, 16);
        (void)ec;
        parts.emplace_back(hex, end);
    }
    // Only value 0 leaves no parts, because any set bit ends up either named or in the hex
    // remainder.
    if (parts.empty()) return "0";
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " | ") + p;
    return out;
}

std::optional<std::uint64_t> ValueOfWords(std::string_view text, const BitWords& words, std::string* error) {
    std::uint64_t value = 0;
    bool typed = false;
    std::size_t at = 0;
    // The condition is <= so that the text after the last '|' is also read. An empty text or a
    // trailing '|' yields an empty piece that is skipped, so "" reads as 0.
    while (at <= text.size()) {
        std::size_t end = text.find('|', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = trim(text.substr(at, end - at));
        at = end + 1;
        if (word.empty()) continue;
        // Numbers are ORed, so "T3 | 0x1000" and a repeated bit are both accepted.
        if (const auto n = number(word)) {
            value |= *n;
            continue;
        }
        bool known = false;
        for (std::size_t code = 0; code < words.types.size() && !known; ++code) {
            if (words.types[code].empty() || !sameNoCase(word, words.types[code])) continue;
            // A second type name is refused even when it names the same type, since two codes ORed
            // into one byte would mix.
            if (typed) {
                if (error) *error = "\"" + std::string(word) + "\" is a second type";
                return std::nullopt;
            }
            typed = known = true;
            // The code is ORed in, not assigned, so it combines with any number already given for
            // the low byte.
            value |= code;
        }
        // Bit names are tried only when no type name matched. After dropShared, a name matches at
        // most one entry.
        for (std::size_t b = 0; b < words.bits.size() && !known; ++b)
            if (!words.bits[b].empty() && sameNoCase(word, words.bits[b])) {
                value |= std::uint64_t{1} << b;
                known = true;
            }
        if (!known) {
            if (error) *error = "\"" + std::string(word) + "\" names no bit of this word";
            return std::nullopt;
        }
    }
    return value;
}

} // namespace ostrel::sheet
