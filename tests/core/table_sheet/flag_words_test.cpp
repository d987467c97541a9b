// Bit words as words: what a grid cell shows and what it reads back.

#include <gtest/gtest.h>

#include "core/table_sheet/flag_words.h"

namespace {

using ostrel::TableKind;
using namespace ostrel::sheet;

// English names as the language file gives them; "Unknown" stands for several bits.
std::string english(std::string_view section, std::string_view key, std::string_view dflt) {
    // Names come from bit indices: key "4" is bit 0x10 and key "10" is bit 0x400. Keys 2 and 3
    // share one name, and the typed-text test shows such a shared name is refused.
    if (section == "Form1_troopsFlagChkBox") {
        if (key == "4") return "Hero";
        if (key == "10") return "Mounted";
        if (key == "2" || key == "3") return "Unknown";
    }
    if (section == "Form3_typeopt" && key == "2") return "One-handed";
    if (section == "Form3_TypChk" && key == "12") return "Unique";
    return std::string(dflt);
}

// Only the flags columns of troops and items have words; another column or another table gives
// none.
TEST(FlagWords, ShownAndReadBack) {
    const auto troop = BitWordsOf(TableKind::Troops, "flags", english);
    const auto item = BitWordsOf(TableKind::Items, "flags", english);
    ASSERT_TRUE(troop && item);
    EXPECT_FALSE(BitWordsOf(TableKind::Troops, "strength", english));
    EXPECT_FALSE(BitWordsOf(TableKind::PartyTemplates, "flags", english));
    struct Case {
        const BitWords* words;
        std::uint64_t value;
        const char* shown;
    };
    // 0x410 is bit 4 and bit 10, so it shows as "Hero | Mounted". In 0x214, bits 2 and 9 share a
    // name or have none, so they stay together as 0x204. For items, 0x1002 is type 2 plus the bit
    // named by key 12.
    const Case cases[] = {
        {&*troop, 0, "0"},
        {&*troop, 0x410, "Hero | Mounted"},
        {&*troop, 0x10 | 0x4 | 0x200, "Hero | 0x204"}, // bits without a name stay a number
        {&*troop, 0x8000000000000000ull, "0x8000000000000000"},
        {&*item, 0x1002, "One-handed | Unique"},
        {&*item, 0x1000, "Unique"},                 // type 0: no type word
        {&*item, 0x1000000000000ull | 0x2, "One-handed | 0x1000000000000"},
        {&*item, 0x7F, "0x7f"},                     // a type code without a name
    };
    // Every shown text must read back to the value it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(WordsOf(c.value, *c.words), c.shown);
        std::string error;
        EXPECT_EQ(ValueOfWords(c.shown, *c.words, &error), c.value) << error;
    }
}

TEST(FlagWords, TypedTextAcceptedOrRefusedWithTheWord) {
    const auto troop = *BitWordsOf(TableKind::Troops, "flags", english);
    const auto item = *BitWordsOf(TableKind::Items, "flags", english);
    struct Case {
        const BitWords* words;
        const char* typed;
        std::optional<std::uint64_t> value;
        const char* errorHolds;
    };
    // Decimal 1040 equals 0x410. Case and edge blanks are ignored. Names and numbers are OR'd
    // together, so 0x10 | 0x4 | 1 gives 0x15. An item takes only one type word, and a name the
    // lookup leaves at its default still reads: type 1 plus bit 12 gives 0x1001.
    const Case cases[] = {
        {&troop, "1040", 1040, ""},
        {&troop, " hero|MOUNTED ", 0x410, ""},
        {&troop, "Hero | 0x4 | 1", 0x15, ""},
        {&troop, "Hero | Unknown", std::nullopt, "\"Unknown\""}, // shared by bits: names none
        {&troop, "Hero | Knight", std::nullopt, "\"Knight\""},
        {&troop, "0xZZ", std::nullopt, "\"0xZZ\""},
        {&troop, "99999999999999999999", std::nullopt, "99999999999999999999"},
        {&item, "One-handed | 女性", std::nullopt, "\"女性\""},
        {&item, "One-handed | 马匹", std::nullopt, "second type"},
        {&item, "马匹 | unique", 0x1001, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string error;
        EXPECT_EQ(ValueOfWords(c.typed, *c.words, &error), c.value);
        // An empty errorHolds is always found, so the accepted cases check only their value.
        EXPECT_NE(error.find(c.errorHolds), std::string::npos) << error;
    }
}

} // namespace
