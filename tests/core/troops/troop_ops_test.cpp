// Troop editor operations on the table: list selection, filters, skills, flags, inventory,
// new troops and the base fields' number rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/report.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"

namespace {

using namespace ostrel;

// Skill words are decimal strings; flags "0" gives a troop with no flag set.
TroopRecord troopWithSkillWords(std::array<std::string, 6> words) {
    TroopRecord t;
    t.skillWords = std::move(words);
    t.flags = "0";
    return t;
}

// The count covers only the given troops. One default entry is appended after them as the scratch
// entry, which FillNewTroop writes into.
TroopTable tableOf(std::vector<TroopRecord> troops) {
    TroopTable t;
    t.gTroopCount = static_cast<int>(troops.size());
    t.gTroops = std::move(troops);
    t.gTroops.emplace_back();
    return t;
}

// Mode 0 returns the row as given. Mode 1 reads the line's leading number after its spaces, so row
// 5 with " 100 NewTroop" gives 100. A row of -1 gives -1 in both modes.
TEST(TroopListSelection, NumberOrderTakesTheRowLevelOrderTheLeadingNumber) {
    struct Case {
        int row;
        const char* line;
        int mode;
        int expected;
    } cases[] = {
        {-1, "  7 Lv05 Recruit.", 0, -1}, {3, "  7 Lv05 Recruit.", 0, 3},  {3, "  7 Lv05 Recruit.", 1, 7},
        {0, "1234 Lv20 Hero[NPC]", 1, 1234}, {-1, "1234 Lv20 x.", 1, -1},  {5, " 100 NewTroop", 1, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(computeListID(c.row, c.line, c.mode), c.expected) << c.line;
}

TEST(TroopListSelection, LevelOrderIsStableAndEveryTroopOnce) {
    std::vector<TroopRecord> troops(12);
    for (int i = 0; i < 12; ++i) {
        // (i * 7) % 4 runs 0, 3, 2, 1 and repeats, so each of the four levels has three troops out
        // of order by number.
        troops[static_cast<std::size_t>(i)].level = static_cast<std::int16_t>((i * 7) % 4);
        troops[static_cast<std::size_t>(i)].flags = "0";
    }
    TroopTable t = tableOf(troops);
    const auto lines = TroopListLines(t, 1, true);
    ASSERT_EQ(lines.size(), 12u);
    std::vector<int> ids;
    for (const auto& l : lines) ids.push_back(computeListID(0, l, 1));
    // Each neighbouring pair must rise in level, or share a level with rising numbers. Together
    // with the count of 12, this means every troop appears once.
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const auto& a = t.gTroops[static_cast<std::size_t>(ids[i - 1])];
        const auto& b = t.gTroops[static_cast<std::size_t>(ids[i])];
        EXPECT_TRUE(a.level < b.level || (a.level == b.level && ids[i - 1] < ids[i]));
    }
}

// An empty filter keeps every row. "GUARD" finds "Guard" whatever its case. "12" finds only the
// row that holds it. Chinese text matches as its bytes.
TEST(TroopListSelection, FilterMatchesNumberIdOrNameWithoutCase) {
    const std::vector<std::string> lines = {"  0 Lv01 trp_player.Player", "  1 Lv05 trp_guard.Guard",
                                            " 12 Lv20 trp_hero[NPC]英雄"};
    EXPECT_EQ(FilterRows(lines, ""), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(FilterRows(lines, "GUARD"), (std::vector<int>{1}));
    EXPECT_EQ(FilterRows(lines, "12"), (std::vector<int>{2}));
    EXPECT_EQ(FilterRows(lines, "英雄"), (std::vector<int>{2}));
    EXPECT_TRUE(FilterRows(lines, "zzz").empty());
}

TEST(TroopSkills, AllSixLeavesReservedSkillBitsAndHighBitsAlone) {
    // Word 0 holds skills 1..8: skill 4 (reserved) = 9; word 2 high bits above 32 are dropped
    // by PutSkill only in the word it writes.
    TroopTable t = tableOf({troopWithSkillWords({"36864", "0", "0", "0", "0", "0"})});
    // Every skill whose kSkillNames entry is not empty is set to 6. 36864 is 9 × 4096, so skill 4
    // starts at 9 and, having no name, must keep it.
    foundation::CollectingReporter r;
    SetNamedSkills(t.gTroops[0], 6, r);
    EXPECT_TRUE(r.reports.empty());
    const TroopRecord& tr = t.gTroops[0];
    for (int k = 1; k <= 42; ++k) {
        const bool named = *kSkillNames[static_cast<std::size_t>(k - 1)] != '\0';
        EXPECT_EQ(SkillOf(tr, k), named ? 6 : (k == 4 ? 9 : 0)) << k;
    }
}

// RaiseNamedSkills returns the number of the first skill found at 15, or 0 if none is. Word 1
// holds skill 9 in its lowest four bits, so "15" there stops at skill 9.
TEST(TroopSkills, AllPlusOneStopsAtTheFirstSkillAtFifteen) {
    struct Case {
        const char* word0;
        const char* word1;
        int stop;
        std::vector<int> raised; // skill numbers raised by one
    } cases[] = {
        {"15", "0", 1, {}},                       // skill 1 at 15: nothing changes
        {"0", "15", 9, {1, 2, 3, 8}},             // skill 9 at 15: the named ones below rise
        {"0", "0", 0, {1, 2, 3, 8, 9, 10, 37}},   // all named rise
    };
    for (const auto& c : cases) {
        TroopTable t = tableOf({troopWithSkillWords({c.word0, c.word1, "0", "0", "0", "0"})});
        const TroopRecord before = t.gTroops[0];
        foundation::CollectingReporter r;
        EXPECT_EQ(RaiseNamedSkills(t.gTroops[0], r), c.stop);
        for (int k : c.raised) EXPECT_EQ(SkillOf(t.gTroops[0], k), SkillOf(before, k) + 1) << k;
        // The skill that stopped the raise stays at 15; it is not raised past it.
        if (c.stop) {
            EXPECT_EQ(SkillOf(t.gTroops[0], c.stop), 15);
        }
        // A stop at skill 1 comes before any raise, so every word must stay as it was.
        if (c.stop == 1) {
            EXPECT_EQ(t.gTroops[0].skillWords, before.skillWords);
        }
    }
}

// Flags are a decimal text of 64 bits. All 64 set, minus bit 31 (2147483648), gives
// 18446744071562067967. "0016" with bit 4 cleared gives "0".
TEST(TroopFlags, SwitchKeepsHighBitsAndDropsLeadingZeros) {
    struct Case {
        const char* flags;
        int bit;
        const char* expected;
    } cases[] = {
        {"0", 4, "16"},
        {"1224979098644774912", 0, "1224979098644774913"},
        {"1224979098644774913", 0, "1224979098644774912"},
        {"0016", 4, "0"},
        {"0017", 4, "1"},
        {"18446744073709551615", 31, "18446744071562067967"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SwitchTroopFlag(c.flags, c.bit), c.expected) << c.flags;
    }
    // Twice gives the number back, without the leading zeros it was written with.
    EXPECT_EQ(SwitchTroopFlag(SwitchTroopFlag("1224979098644774913", 7), 7), "1224979098644774913");
    EXPECT_EQ(SwitchTroopFlag(SwitchTroopFlag("0016", 4), 4), "16");
    // 1224979098644774912 is 2^60 + 2^56, so only bits 56 and 60 are set and the low 32 are clear.
    EXPECT_TRUE(TroopFlagBit("1224979098644774912", 56));
    EXPECT_TRUE(TroopFlagBit("1224979098644774912", 60));
    for (int b = 0; b < 32; ++b) EXPECT_FALSE(TroopFlagBit("1224979098644774912", b));
    TroopRecord hero;
    // Bit 4 is the value 16, the flag that adds "[NPC]" to the troop's list line.
    hero.flags = SwitchTroopFlag("0", 4);
    EXPECT_NE(TroopListLine(hero, 3, true).find("[NPC]"), std::string::npos);
}

// Items have only names, itm0 to itm(n-1), and no display names yet.
ItemTable itemsNamed(int n) {
    ItemTable items;
    items.gItemCount = n;
    items.gItems.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) items.gItems[static_cast<std::size_t>(i)].name = "itm" + std::to_string(i);
    return items;
}

TroopRecord troopWithSlots(std::vector<InventorySlot> slots) {
    TroopRecord t;
    // Every one of the 64 slots starts empty (-1, modifier 0); the given slots then fill them from
    // the front.
    for (auto& s : t.inventory) s = {-1, 0};
    for (std::size_t i = 0; i < slots.size(); ++i) t.inventory[i] = slots[i];
    return t;
}

TEST(TroopInventory, LinesNameValidItemsAndCountOnlyListedSlots) {
    ItemTable items = itemsNamed(50);
    items.gItems[45].dispName = "Sword";
    items.gItems[3].dispName = "   ";
    // Slot -1 and item 999 (beyond the 50 items) are not listed, and the numbers count only listed
    // slots. "Sword" replaces itm45, while the blank "   " falls back to itm3.
    const TroopRecord t = troopWithSlots({{2, 0}, {-1, 7}, {999, 0}, {45, 3}, {3, 0}});
    EXPECT_EQ(TroopInventoryLines(t, items),
              (std::vector<std::string>{"#01(002) itm2", "#02(045) Sword", "#03(003) itm3"}));
    EXPECT_EQ(InventoryLine(123, 1234, items.gItems[45]), "#123(1234) Sword");
}

TEST(TroopInventory, RemoveCompactsAndKeepsModifiers) {
    // Removing slot 1 moves {12,3} up to slot 1. The empty slot {-1,5} drops out with its
    // modifier, and {999,4} lands in slot 2.
    TroopRecord t = troopWithSlots({{10, 1}, {11, 2}, {12, 3}, {-1, 5}, {999, 4}});
    ASSERT_TRUE(RemoveInventorySlot(t, 1));
    EXPECT_EQ(t.inventory[0].itemId, 10);
    EXPECT_EQ(t.inventory[1].itemId, 12);
    EXPECT_EQ(t.inventory[1].modifier, 3);
    EXPECT_EQ(t.inventory[2].itemId, 999); // invalid numbers stay occupied
    EXPECT_EQ(t.inventory[2].modifier, 4);
    for (int i = 3; i < 64; ++i) {
        EXPECT_EQ(t.inventory[static_cast<std::size_t>(i)].itemId, -1);
        EXPECT_EQ(t.inventory[static_cast<std::size_t>(i)].modifier, 0);
    }
    // Index 64 is past the last slot, so nothing is removed.
    EXPECT_FALSE(RemoveInventorySlot(t, 64));
}

TEST(TroopInventory, AddFillsTheFirstEmptySlotKeepingItsModifier) {
    // Slot 1 is the first empty one. The second add of item 5 skips occupied slot 2 and lands in
    // slot 3.
    TroopRecord t = troopWithSlots({{10, 1}, {-1, 9}, {12, 3}});
    ASSERT_TRUE(AddInventoryItem(t, 5));
    EXPECT_EQ(t.inventory[1].itemId, 5);
    EXPECT_EQ(t.inventory[1].modifier, 9);
    ASSERT_TRUE(AddInventoryItem(t, 5)); // the same item twice
    EXPECT_EQ(t.inventory[3].itemId, 5);
    // With all 64 slots full, the add fails and leaves the inventory unchanged.
    TroopRecord full = troopWithSlots(std::vector<InventorySlot>(64, {1, 0}));
    const auto before = full.inventory;
    EXPECT_FALSE(AddInventoryItem(full, 2));
    EXPECT_EQ(full.inventory, before);
}

TEST(TroopInventory, CopyPasteMovesOnlyNumbersAndClearEmptiesAll) {
    const TroopRecord source = troopWithSlots({{4, 1}, {5, 2}});
    TroopRecord target = troopWithSlots({{7, 8}, {-1, 0}, {9, 6}});
    InventoryBuffer empty;
    EXPECT_FALSE(PasteInventoryNumbers(target, empty));
    // The copy keeps every slot's item number as text, "-1" for empty ones. A paste writes only
    // item numbers, so the target keeps its modifiers 8 and 6.
    const InventoryBuffer buf = CopyInventoryNumbers(source);
    EXPECT_EQ(buf[0], "4");
    EXPECT_EQ(buf[2], "-1");
    ASSERT_TRUE(PasteInventoryNumbers(target, buf));
    EXPECT_EQ(target.inventory[0].itemId, 4);
    EXPECT_EQ(target.inventory[0].modifier, 8);
    EXPECT_EQ(target.inventory[2].itemId, -1);
    EXPECT_EQ(target.inventory[2].modifier, 6);
    EXPECT_TRUE(ClearInventory(target));
    for (const auto& s : target.inventory) EXPECT_EQ(s.itemId, -1);
    // ClearInventory reports whether anything changed, so a second clear returns false.
    EXPECT_FALSE(ClearInventory(target));
}

TEST(NewTroops, DefaultNamesAndIdPrefix) {
    struct Case {
        const char* org;
        const char* expected;
    } cases[] = {{"", "NewTroop"}, {"trp_guard", "trp_guardNewTroop"}, {"Guards", "GuardsNewTroop"},
                 {"trp_x_newtroop", "trp_x_newtroop"}, {"MyNEWTROOP2", "MyNEWTROOP2"}};
    // "NewTroop" is appended unless the name already holds it in any case; an empty name gives
    // just "NewTroop". NewTroopId adds "trp_" only where the id lacks it.
    for (const auto& c : cases) EXPECT_EQ(getNewTroopDefaultName(c.org), c.expected) << c.org;
    EXPECT_EQ(NewTroopId("guardNewTroop"), "trp_guardNewTroop");
    EXPECT_EQ(NewTroopId("trp_a"), "trp_a");
}

TEST(NewTroops, FillCopiesEverythingButNamesIntoTheScratchEntry) {
    TroopRecord guard = troopWithSlots({{3, 7}});
    guard.id = "trp_guard";
    guard.name = "Guard";
    guard.pluralName = "Guards";
    guard.flags = "1224979098644774912";
    guard.dispName = "守卫";
    guard.strength = 12;
    guard.wp = {"1", "2", "3", "4", "5", "6", "7"};
    TroopTable t = tableOf({guard});
    // The fill writes into gTroops[gTroopCount], here 1. It gets index 1 and names suffixed with
    // NewTroop, the copied flags, inventory, weapon points and attributes, an empty dispName and
    // the edited mark.
    ASSERT_TRUE(FillNewTroop(t, 0));
    const TroopRecord& n = t.gTroops[1];
    EXPECT_EQ(n.index, 1);
    EXPECT_EQ(n.id, "trp_guardNewTroop");
    EXPECT_EQ(n.name, "GuardNewTroop");
    EXPECT_EQ(n.pluralName, "GuardsNewTroop");
    EXPECT_EQ(n.flags, guard.flags);
    EXPECT_EQ(n.inventory, guard.inventory);
    EXPECT_EQ(n.wp, guard.wp);
    EXPECT_EQ(n.strength, 12);
    EXPECT_TRUE(n.edited);
    EXPECT_TRUE(n.dispName.empty());
    EXPECT_EQ(NewTroopListLine(n, 1), " 1 GuardNewTroop");
    // Only counted troops may be copied. Index 1 is the scratch entry itself, and -1 is out of
    // range.
    EXPECT_FALSE(FillNewTroop(t, 1)); // the scratch entry is no source
    EXPECT_FALSE(FillNewTroop(t, -1));
}

TEST(TroopBaseFields, AttributeAndUpgradeRules) {
    struct Case {
        const char* text;
        std::optional<std::int16_t> value;
    } cases[] = {{"12abc", 12}, {"", 0}, {"2.5", 2}, {"3.5", 4}, {"9999", 9999}, {"99999", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(AttributeFromText(c.text), c.value) << c.text;
    // UpgradeFromText drops leading zeros and turns empty text into "0".
    EXPECT_EQ(UpgradeFromText("0012"), "12");
    EXPECT_EQ(UpgradeFromText(""), "0");
}

TEST(TroopBoxChecks, AttributesUpgradesIdsAndShownNames) {
    // AttributeValue wants the whole text in digits, in 0 to 32767. Spaces, signs, decimals and
    // trailing letters fail, while leading zeros pass ("007" gives 7).
    for (const char* bad : {"ab", "", "2.5", "12abc", "99999", "-3", "32768", " 5"})
        EXPECT_EQ(AttributeValue(bad), std::nullopt) << bad;
    EXPECT_EQ(AttributeValue("32767"), 32767);
    EXPECT_EQ(AttributeValue("007"), 7);
    TroopTable t;
    t.gTroops.resize(40); // the scratch entry and more: only the table's troops count
    t.gTroopCount = 39;
    // The upgrade limit is gTroopCount - 1, that is 38, whatever the vector's size.
    EXPECT_EQ(UpgradeRange(t).max, 38);
    EXPECT_EQ(UpgradeTargetValue("0", t), 0);
    EXPECT_EQ(UpgradeTargetValue("38", t), 38);
    EXPECT_EQ(UpgradeTargetValue("39", t), std::nullopt);
    EXPECT_EQ(UpgradeTargetValue("99999", t), std::nullopt);
    t.gTroops[3].id = "trp_x";
    // The search skips the given index, so troop 3 alone with trp_x finds no other troop and
    // returns -1.
    EXPECT_EQ(OtherTroopWithId(t, 5, "trp_x"), 3);
    EXPECT_EQ(OtherTroopWithId(t, 3, "trp_x"), -1);
    TroopRecord r;
    r.name = "Varen_Knight";
    // An empty dispName falls back to name. A troop at level 0 shows as "Lv00".
    EXPECT_EQ(TroopShownName(r), "Varen_Knight");
    EXPECT_EQ(TroopListLine(r, 12, true), " 12 Lv00 Varen_Knight.");
    r.dispName = "瓦伦骑士";
    EXPECT_EQ(TroopShownName(r), "瓦伦骑士");
}

} // namespace
