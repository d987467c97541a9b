// The module tester's changes to the tables: batch changes, strengthening, horses, food and
// ammunition, and larger parties (the table's counts, saved at once as one undo step).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/module_tester/batch.h"
#include "core/party_templates/pt_txt.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Hands out a fixed list of draws, over and over.
class ScriptedRandom final : public foundation::RandomSource {
  public:
    explicit ScriptedRandom(std::vector<float> v) : values(std::move(v)) {}
    // Each call returns the next draw and wraps round with the modulo, so a list of one value
    // gives that value on every call; i counts every draw made and is never reset.
    float next() override { return values[i++ % values.size()]; }
    std::vector<float> values;
    std::size_t i = 0;
};
// The two ends of the draw range: a test runs the same input once with each, to pin both the low
// and the high bound of a random rise.
constexpr float kLowest = 0.0f;
// The largest float below 1.0f, so the top draw never reaches 1.
constexpr float kHighest = 0.99999994f;

// A session whose tables are filled by the test.
struct Tables : SessionSeams {
    // SessionSeams is a base class, so its reporter, progress, clock, dialogs and labels are built
    // before the session member that takes them.
    Tables() : session(reporter, progress, clock, dialogs, labels) {}
    // Appends a troop whose index is its position, with flags "0", every proficiency "50" and
    // every inventory slot empty (-1), and keeps gTroopCount equal to the table's size. The
    // returned reference points into the vector, so it stays good only until the next addTroop,
    // whose push_back may move the storage.
    TroopRecord& addTroop(std::string id, std::string name = "Troop") {
        TroopRecord t;
        t.index = static_cast<std::int32_t>(session.troops.gTroops.size());
        t.id = std::move(id);
        t.name = std::move(name);
        t.flags = "0";
        t.wp.fill("50");
        for (auto& s : t.inventory) s.itemId = -1;
        session.troops.gTroops.push_back(t);
        session.troops.gTroopCount = static_cast<std::int32_t>(session.troops.gTroops.size());
        return session.troops.gTroops.back();
    }
    // Appends an item named after its position, with the type code written into flags as text and
    // weight "1". The tests below treat a code's remainder by 16 as its type, so 27 counts as 11.
    // As with addTroop, the reference lasts only until the next add.
    ItemRecord& addItem(int typeCode, std::int32_t requirement = 0) {
        ItemRecord it;
        it.id = "itm_" + std::to_string(session.items.gItems.size());
        it.flags = std::to_string(typeCode);
        it.requirement = requirement;
        it.weight = "1";
        session.items.gItems.push_back(it);
        session.items.gItemCount = static_cast<std::int32_t>(session.items.gItems.size());
        return session.items.gItems.back();
    }
    TroopRecord& troop(int i) { return session.troops.gTroops[static_cast<std::size_t>(i)]; }
    ItemRecord& item(int i) { return session.items.gItems[static_cast<std::size_t>(i)]; }

    EditorSession session;
};

TEST(BatchAdjust, MultipliesAndHoldsTheValueWithinTheLimits) {
    // Each case computes text × factor and then holds the result within [min, max]. "0" × 100
    // rises to the minimum 10, and "200" × 100 = 20000 falls to 10000. Limits given as 10000 and
    // 10 are exchanged first. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text
    // with no leading number reads as 0, and "12xyz" reads its leading 12.
    struct Case {
        const char* text;
        std::int32_t factor, min, max;
        const char* expected;
    } cases[] = {
        {"7", 100, 10, 10000, "700"},   {"0", 100, 10, 10000, "10"},     {"80", 3, 10, 10000, "240"},
        {"7", 100, 10000, 10, "700"},   {"200", 100, 10, 10000, "10000"}, {"2.5", 1, -100, 100, "2"},
        {"3.5", 1, -100, 100, "4"},     {"abc", 5, -3, 3, "0"},          {"12xyz", 2, 0, 100, "24"},
    };
    for (const Case& c : cases) {
        foundation::CollectingReporter reporter;
        // Copies are passed, because BatchAdjust takes the limits by reference and exchanges them
        // when they are reversed.
        std::int32_t min = c.min, max = c.max;
        EXPECT_EQ(BatchAdjust(c.text, c.factor, min, max, reporter).value_or("<none>"), c.expected) << c.text;
        EXPECT_LE(min, max) << "the caller's limits are exchanged too";
        EXPECT_TRUE(reporter.reports.empty());
    }
    foundation::CollectingReporter reporter;
    std::int32_t min = 0, max = 10;
    // 3000000 × 1000 = 3000000000 is above 2147483647. The overflow is refused before any
    // clamping, even though 10 would have been in range, so no value comes back and the single
    // report names BatchAdjust.
    EXPECT_FALSE(BatchAdjust("3000000", 1000, min, max, reporter).has_value());
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_NE(reporter.texts()[0].find("BatchAdjust"), std::string::npos);
}

TEST(BatchModify, ChangesTheChosenFieldOfEveryTroopWithoutMarkingIt) {
    Tables t;
    t.addTroop("trp_a").strength = 7;
    t.addTroop("trp_b").strength = 0;
    t.troop(0).wp[0] = "80";
    // Strength of each troop: 7 × 100 = 700, while 0 × 100 = 0 is raised to the minimum 10. Each
    // change is one entry in the session's edit log (two troops, two entries), yet the troop's own
    // edited flag stays false.
    const BatchResult r = BatchModify(t.session, "Str", 100, 10, 10000);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(t.troop(0).strength, 700);
    EXPECT_EQ(t.troop(1).strength, 10);
    EXPECT_EQ(t.troop(0).agility, 0) << "other fields stay";
    EXPECT_FALSE(t.troop(0).edited);
    EXPECT_EQ(t.session.edits.edits().size(), 2u);

    // The proficiency name selects one slot of wp: one_handed is wp[0], so its "80" becomes 240
    // and wp[1] keeps "50".
    BatchModify(t.session, "one_handed", 3, 10, 10000);
    EXPECT_EQ(t.troop(0).wp[0], "240");
    EXPECT_EQ(t.troop(0).wp[1], "50");

    // Placeholders, an empty name and the lower-case "str" select no field. The run still reports
    // completion but logs nothing, so field names are matched with their case.
    for (const char* none : {"----", "--Select--", "str", ""}) {
        const auto before = t.session.edits.edits().size();
        EXPECT_TRUE(BatchModify(t.session, none, 3, 10, 10000).completed);
        EXPECT_EQ(t.session.edits.edits().size(), before) << none;
    }
}

TEST(BatchModify, StopsAtTheTroopWhoseAttributeWouldNotFitAndNamesIt) {
    Tables t;
    t.addTroop("trp_small").charisma = 10;
    t.addTroop("trp_big").charisma = 400;
    t.addTroop("trp_after").charisma = 10;
    // 10 × 100 = 1000 fits. 400 × 100 = 40000 lies inside the 10 to 100000 limits, so it is the
    // attribute's own range that refuses it. The run stops there: stoppedAt is that troop's index,
    // the troop after it is not visited, and the one report names the troop id and
    // cmdBatchModify_Click.
    const BatchResult r = BatchModify(t.session, "Cha", 100, 10, 100000);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.stoppedAt, 1);
    EXPECT_EQ(t.troop(0).charisma, 1000) << "troops before the failure keep their change";
    EXPECT_EQ(t.troop(1).charisma, 400);
    EXPECT_EQ(t.troop(2).charisma, 10);
    ASSERT_EQ(t.reporter.reports.size(), 1u);
    EXPECT_NE(t.reporter.texts()[0].find("trp_big"), std::string::npos);
    EXPECT_NE(t.reporter.texts()[0].find("cmdBatchModify_Click"), std::string::npos);
}

TEST(BatchModify, AProficiencyBeyond32BitsStaysAsItWas) {
    Tables t;
    t.addTroop("trp_a").wp[2] = "30000000";
    // 30000000 × 500 = 15000000000 exceeds 32 bits, although the upper limit 2000000000 does not.
    // The proficiency text is left as it was rather than cleared, and the report names the troop.
    const BatchResult r = BatchModify(t.session, "polearm", 500, 1, 2000000000);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(t.troop(0).wp[2], "30000000") << "never an empty text";
    EXPECT_TRUE(containsText(t.reporter.texts(), "trp_a"));
}

TEST(PowerNpc, AttributesAndProficienciesRiseWithinTheirBounds) {
    foundation::CollectingReporter reporter;
    struct Case {
        std::int16_t v;
        std::int16_t low, high;
    } attribs[] = {{5, 16, 20}, {6, 16, 18}, {0, 6, 10}, {100, 204, 206}};
    // The lowest and highest draws give the two ends of each rise: 5 goes to 16 at least and 20 at
    // most, 6 to 16 through 18, 0 to 6 through 10, and 100 to 204 through 206.
    for (const Case& c : attribs) {
        ScriptedRandom lo({kLowest}), hi({kHighest});
        EXPECT_EQ(fnPowerNpcAttrib(c.v, lo, reporter), c.low) << c.v;
        EXPECT_EQ(fnPowerNpcAttrib(c.v, hi, reporter), c.high) << c.v;
    }
    ScriptedRandom r({kHighest});
    // Even at the highest draw, 20000 gives no value, and a report names fnPowerNpcAttrib.
    EXPECT_FALSE(fnPowerNpcAttrib(20000, r, reporter).has_value());
    EXPECT_TRUE(containsText(reporter.texts(), "fnPowerNpcAttrib"));

    struct WpCase {
        const char* wp;
        const char* low;
        const char* high;
    } wps[] = {{"168", "218", "268"}, {"169", "189", "239"}, {"0", "50", "100"}};
    // Proficiencies are texts. "168" and "0" rise by 50 to 100, while "169" rises only by 20 to
    // 70, so 169 ends below 168's range.
    for (const WpCase& c : wps) {
        ScriptedRandom lo({kLowest}), hi({kHighest});
        EXPECT_EQ(fnPowerNpcWP(c.wp, lo), c.low) << c.wp;
        EXPECT_EQ(fnPowerNpcWP(c.wp, hi), c.high) << c.wp;
    }
}

TEST(PowerNpc, TheKeyIsCaseSensitiveAndTheOptionsChooseWhatChanges) {
    Tables t;
    TroopRecord& player = t.addTroop("trp_player", "Player");
    player.inventory[0] = {3, 7};
    player.inventory[1] = {4, 0};
    t.addTroop("trp_npc1", "Borcha").strength = 5;
    t.addTroop("trp_NPC1", "Npc").strength = 5;
    TroopRecord& hero = t.addTroop("trp_hero", "npc_lady");
    hero.flags = "16";
    hero.level = 20;

    // Every draw is the lowest, so each strengthened value below is the low bound traced above.
    ScriptedRandom random({kLowest});
    // With default options the two counted troops are trp_npc1, by its id, and trp_hero, by its
    // name npc_lady.
    EXPECT_EQ(PowerNpc(t.session, {}, random), 2) << "with both boxes clear matching troops are only counted";
    EXPECT_TRUE(t.session.edits.empty());

    PowerNpcOptions only;
    // onlyNPC narrows the two matches to one.
    only.onlyNPC = true;
    EXPECT_EQ(PowerNpc(t.session, only, random), 1);

    PowerNpcOptions all;
    all.strengthen = true;
    all.withPlayerItems = true;
    all.key = "";
    // With both boxes on and an empty key, the same two troops change. At the lowest draw
    // trp_npc1's strength 5 becomes 16 and its proficiency "50" becomes "100", and its level is
    // set to 1. It also takes the player's inventory slot for slot, with modifiers, so the
    // player's empty slots stay -1.
    EXPECT_EQ(PowerNpc(t.session, all, random), 2);
    EXPECT_EQ(t.troop(1).strength, 16);
    EXPECT_EQ(t.troop(1).level, 1);
    EXPECT_EQ(t.troop(1).wp[6], "100");
    EXPECT_EQ(t.troop(1).inventory[0].itemId, 3);
    EXPECT_EQ(t.troop(1).inventory[0].modifier, 7);
    EXPECT_EQ(t.troop(1).inventory[2].itemId, -1);
    EXPECT_EQ(t.troop(3).level, 1) << "set to 1, not raised";
    EXPECT_EQ(t.troop(2).strength, 5) << "trp_NPC1 / Npc does not match npc";
    EXPECT_FALSE(t.troop(1).edited);
}

TEST(MoreHorse, TheLastHorseOfRequirementOneGoesIntoTheFirstEmptySlot) {
    Tables t;
    t.addItem(1, 1);  // 0: horse, requirement 1
    t.addItem(2);     // 1: one-handed weapon
    t.addItem(1, 1);  // 2: the horse to give
    t.addItem(1, 3);  // 3: a horse of requirement 3
    // Items 0 and 2 are both of type 1 with requirement 1, and the last one in the table wins,
    // giving 2. Item 3 has requirement 3 and is passed over.
    EXPECT_EQ(HorseToGive(t.session.items), 2);

    t.addTroop("trp_empty");                            // 0: gets the horse in slot 1
    t.addTroop("trp_horse").inventory[0].itemId = 3;    // 1: already has one
    TroopRecord& late = t.addTroop("trp_late_horse");   // 2: a horse after the first empty slot
    late.inventory[0].itemId = 1;
    late.inventory[2].itemId = 0;
    TroopRecord& full = t.addTroop("trp_full");         // 3: 64 items, none a horse
    for (auto& s : full.inventory) s.itemId = 1;
    TroopRecord& almost = t.addTroop("trp_63");         // 4: 63 items: the horse in slot 64
    for (auto& s : almost.inventory) s = {1, 5};
    almost.inventory[63] = {-1, 9};
    TroopRecord& odd = t.addTroop("trp_odd");           // 5: item numbers outside the table passed over
    odd.inventory[0].itemId = 99;
    odd.inventory[1].itemId = -7;

    // Four troops get the horse: 0, 2, 4 and 5. A horse is looked for only up to the first empty
    // slot, so trp_late_horse's horse in slot 2 goes unseen and it gets another. trp_horse already
    // holds one and trp_full has no empty slot. trp_odd's 99 and -7 are neither a horse nor empty,
    // so its slot 2 is used.
    EXPECT_EQ(MoreHorse(t.session), 4);
    EXPECT_EQ(t.troop(0).inventory[0].itemId, 2);
    EXPECT_EQ(t.troop(1).inventory[1].itemId, -1);
    EXPECT_EQ(t.troop(2).inventory[1].itemId, 2);
    EXPECT_EQ(t.troop(3).inventory[63].itemId, 1);
    EXPECT_EQ(t.troop(4).inventory[63].itemId, 2);
    EXPECT_EQ(t.troop(4).inventory[63].modifier, 9) << "the slot's modifier stays";
    EXPECT_EQ(t.troop(5).inventory[2].itemId, 2);

    Tables noHorse;
    noHorse.addItem(1, 3);
    noHorse.addTroop("trp_a");
    // With no horse of requirement 1 in the table, nothing is given and the count is 0.
    EXPECT_EQ(MoreHorse(noHorse.session), 0);
    EXPECT_EQ(noHorse.troop(0).inventory[0].itemId, -1);
}

TEST(FoodAndAmmunition, ChangeOnlyTheirTypes) {
    Tables t;
    ItemRecord& food = t.addItem(11);
    food.weight = "25";
    food.maxAmmo = 4;
    ItemRecord& light = t.addItem(27); // 27 % 16 == 11
    light.weight = "5";
    light.maxAmmo = 1;
    t.addItem(12).maxAmmo = 4;
    for (int type : {5, 6, 18, 7}) t.addItem(type).maxAmmo = 50;

    // Types 11 and 27 count as food. Each weight is divided by ten and written as a whole number
    // (25 gives 2, 5 gives 0), and the maximum is multiplied by ten (4 gives 40). Type 12 keeps
    // its 4.
    EXPECT_EQ(WeakenFood(t.session), 2);
    EXPECT_EQ(t.item(0).weight, "2");
    EXPECT_EQ(t.item(0).maxAmmo, 40);
    EXPECT_EQ(t.item(1).weight, "0");
    EXPECT_EQ(t.item(2).maxAmmo, 4);

    // Types 5, 6 and 18 are ammunition, and each maximum goes from 50 × 10 to 500. Neither command
    // adds to gItemEditCount.
    EXPECT_EQ(MoreAmmo(t.session), 3);
    EXPECT_EQ(t.item(3).maxAmmo, 500);
    EXPECT_EQ(t.item(5).maxAmmo, 500);
    EXPECT_EQ(t.item(6).maxAmmo, 50) << "type 7 is not ammunition";
    EXPECT_EQ(t.session.gItemEditCount, 0);

    // On the next run item 3 changes first, which is the count of 1. Then item 4's 300000000 × 10
    // = 3000000000 does not fit 32 bits, so the run stops there, clears completed and leaves item
    // 4 as it was, with a report naming cmdBT1_Click.
    t.item(4).maxAmmo = 300000000;
    bool completed = true;
    EXPECT_EQ(MoreAmmo(t.session, &completed), 1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(t.item(4).maxAmmo, 300000000);
    EXPECT_TRUE(containsText(t.reporter.texts(), "cmdBT1_Click"));
}

// Party sizes on the fixture module: the table gets the scaled counts, and its file with it.
TEST(PartySizes, TheTableAndItsFileAreScaledTogether) {
    TempDir dir;
    // Works on a copy of the fixture game in a temporary folder, so writing party_templates.txt
    // does not change the fixture.
    const fs::path game = copyFixtureGame(dir);
    Tables t;
    t.session.workspace.ModPath = PathToUtf8(game / "Modules" / "classic") + kPathSeparator;
    ASSERT_TRUE(LoadPTFile(t.session.partyTemplates, t.session.env()));
    // A copy by value, so it keeps the counts from before the scaling for the comparisons below.
    const PartyTemplateRecord first = t.session.partyTemplates.gPartyTemplates[1]; // pt_looters, 3 to 45
    ASSERT_EQ(first.members[0].maxCount, 45);

    std::int32_t changed = 0;
    // Minimum counts are multiplied by 5 and maximums by 10, and changed receives the number of
    // counts moved.
    ASSERT_TRUE(WriteScaledPartyTemplates(t.session, 5, 10, "sizes", &changed));
    EXPECT_GT(changed, 0);
    EXPECT_FALSE(t.session.PartySizeScale.enabled);
    EXPECT_EQ(t.session.partyTemplates.gPartyTemplates[1].members[0].minCount, first.members[0].minCount * 5);
    EXPECT_FALSE(t.session.unsaved(TableKind::PartyTemplates)) << "the file holds the table";

    PartyTemplateTable written;
    // A fresh table read from disk shows what the command wrote, apart from the session's own
    // table.
    TestEnv env(t.session.workspace.ModPath);
    ASSERT_TRUE(LoadPTFile(written, env.env));
    EXPECT_EQ(written.gPartyTemplates[1].members[0].minCount, first.members[0].minCount * 5);
    EXPECT_EQ(written.gPartyTemplates[1].members[0].maxCount, first.members[0].maxCount * 10);

    // A later save keeps the scaled counts.
    ASSERT_TRUE(t.session.saveTable(TableKind::PartyTemplates));
    PartyTemplateTable again;
    ASSERT_TRUE(LoadPTFile(again, env.env));
    EXPECT_EQ(again.gPartyTemplates[1].members[0].maxCount, first.members[0].maxCount * 10);

    // Factors of one change nothing: no step, nothing written.
    const std::size_t steps = t.session.edits.steps().size();
    ASSERT_TRUE(WriteScaledPartyTemplates(t.session, 1, 1, "sizes", &changed));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(t.session.edits.steps().size(), steps);
}

// The command saves the table as it stands (an unsaved rename with it); one undo takes the
// counts and the file back to their bytes before it, the rename being unsaved again; redo
// writes the scaled file again.
TEST(PartySizes, OneUndoTakesTheCountsAndTheFileBack) {
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
    Tables t;
    t.session.workspace.ModPath = PathToUtf8(game / "Modules" / "classic") + kPathSeparator;
    const fs::path file = game / "Modules" / "classic" / "party_templates.txt";
    ASSERT_TRUE(LoadPTFile(t.session.partyTemplates, t.session.env()));
    // The file's bytes as first read; the undo must restore exactly these.
    const std::string opened = *foundation::ReadFileBytes(file);
    const PartyTemplateRecord first = t.session.partyTemplates.gPartyTemplates[1];
    // A rename left unsaved before the command, so the file the command writes must carry it too.
    t.session.editPartyTemplate(1, "name", [](PartyTemplateRecord& r) {
        r.name = "Renamed_Looters";
        return true;
    });
    ASSERT_TRUE(WriteScaledPartyTemplates(t.session, 2, 3));
    EXPECT_FALSE(t.session.unsaved(TableKind::PartyTemplates));
    const std::string scaled = *foundation::ReadFileBytes(file);
    PartyTemplateTable written;
    TestEnv env(t.session.workspace.ModPath);
    ASSERT_TRUE(LoadPTFile(written, env.env));
    EXPECT_EQ(written.gPartyTemplates[1].name, "Renamed_Looters");

    // The first undo takes back only the scaling: the file returns to the opened bytes and the
    // counts to their old values. The rename is still in the table but no longer in the file.
    ASSERT_NE(t.session.undo(), nullptr);
    EXPECT_EQ(*foundation::ReadFileBytes(file), opened);
    EXPECT_EQ(t.session.partyTemplates.gPartyTemplates[1].members[0].maxCount, first.members[0].maxCount);
    EXPECT_TRUE(t.session.unsaved(TableKind::PartyTemplates)) << "the rename is not in the file";
    // The second undo takes back the rename, so the table matches the file again.
    ASSERT_NE(t.session.undo(), nullptr);
    EXPECT_FALSE(t.session.unsaved(TableKind::PartyTemplates)) << "back to the file as opened";

    // Redo replays the rename and then the scaling, which rewrites the file to the scaled bytes.
    ASSERT_NE(t.session.redo(), nullptr);
    ASSERT_NE(t.session.redo(), nullptr);
    EXPECT_EQ(*foundation::ReadFileBytes(file), scaled);
    EXPECT_FALSE(t.session.unsaved(TableKind::PartyTemplates));
    EXPECT_EQ(t.session.partyTemplates.gPartyTemplates[1].members[0].maxCount, first.members[0].maxCount * 3);
}

} // namespace
