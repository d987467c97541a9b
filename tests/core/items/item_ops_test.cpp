// The item editor's operations without a window: filters, list numbers, damage labels, the
// 64-bit words as bits, typed-value checks and new items made by copying.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/items/item_ops.h"
#include "core/items/item_txt.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Builds a record whose name and texture name derive from the id, with flags as decimal text and
// the other text fields fixed, so only id, flags and display name vary between test items.
ItemRecord item(std::string id, std::string flags, std::string dispName = {}) {
    ItemRecord r;
    r.id = std::move(id);
    r.name = r.id + "_name";
    r.textureName = r.id;
    r.flags = std::move(flags);
    r.attackActions = "0";
    r.prefixMask = "0";
    r.weight = "1.0";
    r.dispName = std::move(dispName);
    return r;
}

// Numbers the items by position, so each record's index equals its slot in gItems and the count
// matches the vector; ItemsOfType returns these indices.
ItemTable table(std::vector<ItemRecord> items) {
    ItemTable t;
    t.gItemHeader = {"itemsfile", "version", "2"};
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].index = static_cast<std::int16_t>(i);
    t.gItems = std::move(items);
    t.gItemCount = static_cast<std::int32_t>(t.gItems.size());
    return t;
}

TEST(ItemListFilters, TypeAndTextCombineAndKeepTableOrder) {
    const ItemTable t = table({item("itm_no_item", "0"), item("itm_sword", "2", "Long Sword"),
                               item("itm_axe", "4294967298"), item("itm_shield", "7"),
                               item("itm_sword_b", "514", "长剑"), item("itm_x12", "3")});
    struct Case {
        int type;
        const char* filter;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {0, "", {0, 1, 2, 3, 4, 5}},
        {2, "", {1, 2, 4}}, // 4294967298 and 514 are type 2: the low byte counts
        {7, "", {3}},
        {20, "", {}},
        {0, "SWORD", {1, 4}},  // id without regard to case
        {0, "long", {1}},      // display name
        {0, "长剑", {4}},       // display name in UTF-8
        {0, "12", {5}},        // number or id: "itm_x12" (no item number holds 12)
        {0, "3", {3}},         // the number
        {2, "sword", {1, 4}},  // type and text together
        {2, "  ", {1, 2, 4}},  // blanks alone filter nothing
        {7, "sword", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemsOfType(t, c.type, c.filter), c.expected) << c.type << " '" << c.filter << "'";
}

// ItemNumberOfLine reads the leading number after any blanks and returns -1 when the line is empty
// or blank, starts with no digit, or holds a number too large for 32 bits, as 99999999999 is.
TEST(ItemListFilters, TheNumberLeadsEveryListLine) {
    struct Case {
        const char* line;
        std::int32_t number;
    } cases[] = {{" 0 INVALID_ITEM", 0},   {" 36 Items_End", 36}, {"12 Long Sword Sword", 12},
                 {"12 Sword ", 12},        {"7", 7},              {"", -1},
                 {"   ", -1},              {"abc 5", -1},         {"99999999999 x", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ItemNumberOfLine(c.line), c.number) << "'" << c.line << "'";
}

// DamageLabel looks at the high part value / 256: 0 (negatives too) gives the bare label, 1 adds
// the low byte in parentheses, 2 adds it with the suffix; 300 = 256 + 44 shows 44 and 600 = 512 +
// 88 shows 88.
TEST(ItemDamageLabels, KindFollowsTheHighPart) {
    struct Case {
        std::int32_t value;
        const char* label;
    } cases[] = {{0, "刺伤害"},           {255, "刺伤害"},       {256, "刺伤害 (0)"},
                 {300, "刺伤害 (44)"},    {511, "刺伤害 (255)"}, {512, "刺伤害 (0钝)"},
                 {600, "刺伤害 (88钝)"},  {-5, "刺伤害"}};
    for (const auto& c : cases)
        EXPECT_EQ(DamageLabel("刺伤害", c.value), c.label) << c.value;
}

// WordBits reads decimal text as an unsigned 64-bit word and WordFromBits writes it back, so each
// case must round-trip; 4194305 = 2^22 + 1 sets bits 0 and 22, and 4098 = 4096 + 2 sets bits 1 and
// 12.
TEST(ItemWordBits, BitsAndDecimalTextRoundTrip) {
    struct Case {
        const char* text;
        std::vector<int> bits;
    } cases[] = {
        {"0", {}},
        {"4194305", {0, 22}},
        {"4098", {1, 12}},
        {"9223372036854775808", {63}},
        {"4294967298", {1, 32}},
    };
    for (const auto& c : cases) {
        const auto bits = WordBits(c.text);
        std::vector<int> set;
        for (int k = 0; k < 64; ++k)
            if (bits[static_cast<std::size_t>(k)]) set.push_back(k);
        EXPECT_EQ(set, c.bits) << c.text;
        EXPECT_EQ(WordFromBits(bits), c.text);
    }
    // The largest unsigned 64-bit value sets all 64 bits; clearing bit 5 must give exactly 2^64 -
    // 1 - 32, so the write-back keeps full 64-bit precision.
    const auto all = WordBits("18446744073709551615");
    for (bool b : all)
        EXPECT_TRUE(b);
    auto lessOne = all;
    lessOne[5] = false;
    EXPECT_EQ(WordFromBits(lessOne), "18446744073709551583"); // minus 32
    // Texts that are not numbers read digit by digit, other characters as 0.
    EXPECT_EQ(WordFromBits(WordBits("1x")), "10");
}

// FlipWordBit toggles one bit of the decimal word and returns new text, so flipping a bit twice
// restores the value and bit 63 reaches the top of the unsigned range.
TEST(ItemWordBits, FlippingOneBit) {
    EXPECT_EQ(FlipWordBit("0", 3), "8");
    EXPECT_EQ(FlipWordBit("8", 3), "0");
    EXPECT_EQ(FlipWordBit("0", 63), "9223372036854775808");
    EXPECT_EQ(FlipWordBit("18446744073709551615", 0), "18446744073709551614");
}

// NumericBoxValue rounds to a whole number (12.7 gives 13, 12.5 gives 12, so a half is not rounded
// up), reads non-numbers as 0 and refuses anything outside the signed 32-bit range, 1e20 included.
TEST(ItemTypedValues, NumbersOutsideTheirRangeAreRefused) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {{"12", 12},
                 {"12.7", 13},
                 {"12.5", 12},
                 {"abc", 0},
                 {"-2147483648", std::numeric_limits<std::int32_t>::min()},
                 {"2147483647", 2147483647},
                 {"2147483648", std::nullopt},
                 {"-2147483649", std::nullopt},
                 {"1e20", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(NumericBoxValue(c.text), c.value) << c.text;

    // MeshCountValue accepts 0 to 16 only; 2.5 gives 2, while negatives and 70000 are refused.
    struct Mesh {
        const char* text;
        std::optional<std::int32_t> value;
    } meshes[] = {{"0", 0}, {"3", 3}, {"16", 16}, {"17", std::nullopt}, {"-1", std::nullopt},
                  {"70000", std::nullopt}, {"2.5", 2}};
    for (const auto& c : meshes)
        EXPECT_EQ(MeshCountValue(c.text), c.value) << c.text;

    // IsWeightNumber accepts decimal and exponent forms but refuses empty text, a comma as decimal
    // point, trailing units, a leading blank and the nan and inf spellings.
    for (const char* w : {"1.5", "12", "-0.25", "3.000000", "1e2"})
        EXPECT_TRUE(IsWeightNumber(w)) << w;
    for (const char* w : {"", "abc", "1,5", "1.5kg", " 1.5", "nan", "inf"})
        EXPECT_FALSE(IsWeightNumber(w)) << w;
}

class ItemCopies : public ::testing::TestWithParam<const char*> {};

// A copy's file text equals its source's, in both editions (the factions line included).
TEST_P(ItemCopies, ACopyWritesLikeItsSource) {
    const std::string edition = GetParam();
    TempDir dir;
    TestEnv env(dir.dirText());
    writeBytes(dir / "item_kinds1.txt", readBytes(fixtureModule(edition) / "item_kinds1.txt"));
    ItemTable t;
    ASSERT_TRUE(LoadItemFile(t, env.env));
    // The header decides which layout ItemEntryText writes, so source and copy below are written
    // in the same edition.
    const ItemEdition ed = ItemEditionOf(t.gItemHeader);
    for (std::int32_t i = 0; i < t.gItemCount; ++i) {
        const ItemRecord& src = t.gItems[static_cast<std::size_t>(i)];
        const ItemRecord copy = NewItemCopy(src);
        EXPECT_EQ(ItemEntryText(copy, ed), ItemEntryText(src, ed)) << i;
        EXPECT_FALSE(copy.edited);
        EXPECT_TRUE(copy.dispName.empty());
    }
    const ItemRecord& arrows = t.gItems[1];
    // With a suffix, it is appended to id, name and texture name while other fields such as mesh
    // names stay as in the source.
    const ItemRecord n7 = NewItemCopy(arrows, "7");
    EXPECT_EQ(n7.id, arrows.id + "7");
    EXPECT_EQ(n7.name, arrows.name + "7");
    EXPECT_EQ(n7.textureName, arrows.textureName + "7");
    EXPECT_EQ(n7.meshNames[2], arrows.meshNames[2]);
}

INSTANTIATE_TEST_SUITE_P(Editions, ItemCopies, ::testing::Values("classic", "newer"));

// Clipboard text is one CR LF line of fields, the weight with six decimals, then a 0 line and an
// empty line; the faction edition inserts a faction count line and a faction list line, each led
// by a blank.
TEST(ItemCopies, TheClipboardTextOfEachEdition) {
    ItemRecord r = item("a", "2");
    r.name = "B";
    r.textureName = "C";
    r.attackActions = "1";
    r.price = 100;
    r.weight = "1.5";
    r.abundance = 100;
    r.speedRating = 95;
    r.weaponRange = 90;
    r.swingDamage = 281;
    EXPECT_EQ(ItemEntryText(r, ItemEdition::Classic),
              " a B C 0  2 1 100 0 1.500000 100 0 0 0 0 0 95 0 90 0 0 281\r\n0\r\n\r\n");
    r.factions = {"3", "4"};
    EXPECT_EQ(ItemEntryText(r, ItemEdition::WithFactions),
              " a B C 0  2 1 100 0 1.500000 100 0 0 0 0 0 95 0 90 0 0 281\r\n 2\r\n 3 4\r\n0\r\n\r\n");
}

// ItemRoomLeft counts down from kMaxItems: a negative count leaves full room, and 32768 items use
// up the indices 0 to 32767 a 16-bit index can hold.
TEST(ItemCopies, RoomEndsAtTheSixteenBitIndex) {
    ItemTable t;
    t.gItemCount = -1;
    EXPECT_EQ(ItemRoomLeft(t), kMaxItems);
    t.gItemCount = 32767;
    EXPECT_EQ(ItemRoomLeft(t), 1);
    t.gItemCount = 32768;
    EXPECT_EQ(ItemRoomLeft(t), 0);
}

// ItemNumberValue accepts only bare signed 32-bit integer text and IsWordText only bare unsigned
// 64-bit digits: -2147483648 is a number but no word, 2147483648 a word but no number,
// 18446744073709551616 neither.
TEST(ItemBoxChecks, OnlyWhatTheFileCanHoldPasses) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> number;
        bool word;
    } cases[] = {{"240", 240, true},          {"-2147483648", std::numeric_limits<std::int32_t>::min(), false},
                 {"2147483648", std::nullopt, true}, {"99999999999", std::nullopt, true},
                 {"ab", std::nullopt, false},  {"", std::nullopt, false},
                 {"2.5", std::nullopt, false}, {"12x", std::nullopt, false},
                 {" 7", std::nullopt, false},  {"18446744073709551615", std::nullopt, true},
                 {"18446744073709551616", std::nullopt, false}, {"-", std::nullopt, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ItemNumberValue(c.text), c.number) << c.text;
        EXPECT_EQ(IsWordText(c.text), c.word) << c.text;
    }
    // OtherItemWithId returns the index of an item other than the given one whose id matches, or
    // -1; asking from slot 2 for its own id finds nothing.
    ItemTable t;
    t.gItems.resize(3);
    t.gItemCount = 3;
    t.gItems[0].id = "itm_a";
    t.gItems[2].id = "itm_b";
    EXPECT_EQ(OtherItemWithId(t, 1, "itm_b"), 2);
    EXPECT_EQ(OtherItemWithId(t, 2, "itm_b"), -1);
}

} // namespace
