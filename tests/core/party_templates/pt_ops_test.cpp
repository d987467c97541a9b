// Operations of the party template editor on the table and the dream team.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/party_templates/dream_team.h"
#include "core/party_templates/pt_ops.h"
#include "tests/core/party_templates/pt_test_support.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Tests the editor's operations on a party template's six member slots (adding, removing, copying
// and the display lines), the registry records of new templates and triggers, joining and removing
// dream team troops, and the checks on typed member counts. withMembers builds a template whose
// first slots hold the given troops with counts i+1..i+10 and flags "0", while the other slots are
// -1 with empty flags. troopsOf lists the troop of each slot so that results can be compared as
// whole vectors.
PartyTemplateRecord withMembers(std::vector<int> troops) {
    PartyTemplateRecord pt;
    pt.id = "pt_x";
    pt.name = "X";
    for (auto& m : pt.members)
        m = PartyTemplateMember{-1, 0, 0, ""};
    for (std::size_t i = 0; i < troops.size(); ++i)
        pt.members[i] = PartyTemplateMember{troops[i], static_cast<int>(i) + 1, static_cast<int>(i) + 10, "0"};
    return pt;
}

std::vector<int> troopsOf(const PartyTemplateRecord& pt) {
    std::vector<int> out;
    for (const auto& m : pt.members)
        out.push_back(m.troop);
    return out;
}

TEST(PartyTemplateMembers, AddTakesTheFirstSlotWhoseTroopIsMinusOne) {
    PartyTemplateRecord pt = withMembers({3, 4});
    pt.members[2].troop = -5; // read from a file as empty, but not the editor's -1
    // AddMember takes the first slot whose troop is exactly -1, so slot 2, holding -5, is passed
    // over and slot 3 is used. The last argument set to true writes flags "1"; false writes "0".
    EXPECT_EQ(AddMember(pt, 17, 2, 3, true), 3);
    EXPECT_EQ(pt.members[3].troop, 17);
    EXPECT_EQ(pt.members[3].minCount, 2);
    EXPECT_EQ(pt.members[3].maxCount, 3);
    EXPECT_EQ(pt.members[3].flags, "1");
    EXPECT_EQ(AddMember(pt, 8, 1, 1, false), 4);
    EXPECT_EQ(pt.members[4].flags, "0");

    PartyTemplateRecord full = withMembers({1, 2, 3, 4, 5, 6});
    const PartyTemplateRecord before = full;
    // With all six slots used it returns -1 and changes nothing.
    EXPECT_EQ(AddMember(full, 9, 1, 2, false), -1);
    EXPECT_EQ(troopsOf(full), troopsOf(before));
}

TEST(PartyTemplateMembers, RemoveKeepsTheUsedSlotsPacked) {
    struct Case {
        std::vector<int> troops;
        int remove;
        std::vector<int> after;
    };
    // Removing a member shifts every later member up one slot and leaves the last slot as troop -1
    // with counts of 0 and flags "0".
    for (const Case& c : {Case{{11, 12, 13, 14}, 1, {11, 13, 14, -1, -1, -1}},
                          Case{{11, 12, 13, 14, 15, 16}, 5, {11, 12, 13, 14, 15, -1}},
                          Case{{11, 12, 13, 14, 15, 16}, 0, {12, 13, 14, 15, 16, -1}}}) {
        PartyTemplateRecord pt = withMembers(c.troops);
        ASSERT_TRUE(RemoveMember(pt, c.remove));
        EXPECT_EQ(troopsOf(pt), c.after);
        EXPECT_EQ(pt.members[5].minCount, 0);
        EXPECT_EQ(pt.members[5].maxCount, 0);
        EXPECT_EQ(pt.members[5].flags, "0");
    }
    PartyTemplateRecord pt = withMembers({11, 12, 13, 14});
    ASSERT_TRUE(RemoveMember(pt, 1));
    // Member 3 moved up with its counts.
    EXPECT_EQ(pt.members[1].minCount, 3);
    EXPECT_EQ(pt.members[1].maxCount, 12);
    EXPECT_FALSE(RemoveMember(pt, 3)); // an empty slot
    // There are six slots, so 6 is past the end.
    EXPECT_FALSE(RemoveMember(pt, 6));
}

TEST(PartyTemplateMembers, LinesShowNamesCountsAndThePrisonerMark) {
    const TroopTable troops = troopsNamed(10);
    // Names and counts come from the table: troop 4 has a display name, troop 5 only its id, and
    // troop 40 lies outside troopsNamed(10), so it shows an empty name. The mark is added only for
    // prisoner flags.
    EXPECT_EQ(MemberLine({4, 2, 9, "0"}, troops, "(P)"), "4 Troop 4 (2-9)");
    EXPECT_EQ(MemberLine({5, 1, 1, "1"}, troops, "(P)"), "5 trp_5 (1-1) (P)");
    EXPECT_EQ(MemberLine({40, 1, 1, "0"}, troops, "(P)"), "40  (1-1)");
    EXPECT_EQ(MemberLineText(4, "Troop 4", "2.5", "3", false, "(P)"), "4 Troop 4 (2.5-3)");
    // Only flags that read as the number 1, with a leading space allowed, count as prisoner; "11"
    // and "x" do not.
    for (const auto& [flags, prisoner] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {" 1", true}, {"0", false}, {"", false}, {"11", false}, {"x", false}})
        EXPECT_EQ(IsPrisonerFlags(flags), prisoner) << flags;
    PartyTemplateRecord pt;
    pt.dispName = "劫掠者团伙";
    // The list index is right-aligned in two places before the display name.
    EXPECT_EQ(PartyTemplateListLine(5, pt), " 5 劫掠者团伙");
    EXPECT_EQ(TroopNumberOfLine(" 17 Lv28 Knight."), 17);
    EXPECT_EQ(TroopNumberOfLine("1234 Lv01 x"), 1234);
    // A line that does not start with a number gives -1.
    EXPECT_EQ(TroopNumberOfLine("Lv01"), -1);
}

TEST(PartyTemplateMembers, TheCopyNamesItsSource) {
    PartyTemplateRecord src = withMembers({3, 4});
    src.index = 5;
    src.flags = "123";
    src.faction = "7";
    src.dispName = "Bandits";
    // The copy takes the new index and gets "copy" plus the given 5 added after its id and name.
    // Flags, faction, display name and members stay as in the source.
    const PartyTemplateRecord b = CopyForNewParty(src, 5, 100);
    EXPECT_EQ(b.index, 100);
    EXPECT_EQ(b.id, "pt_xcopy5");
    EXPECT_EQ(b.name, "Xcopy5");
    EXPECT_EQ(b.flags, "123");
    EXPECT_EQ(b.faction, "7");
    EXPECT_EQ(b.dispName, "Bandits");
    EXPECT_EQ(troopsOf(b), troopsOf(src));
}

TEST(PartyTemplateRegistry, KeptTemplatesAndTriggersAreCountedAndRecorded) {
    TempDir dir;
    foundation::CollectingReporter rep;
    foundation::IniLayer ini(rep);
    const std::string reg = PathToUtf8(dir / "Ostrel_Mod.ini");
    writeBytes(dir / "Ostrel_Mod.ini", "[Party]\r\nNewPartyCount=0\r\n");
    // Each record adds a key numbered by the current count and then raises the count. The trigger
    // keys are Trigger0 and so on, in a Trigger section that the INI did not have before.
    ASSERT_TRUE(RecordNewParty(ini, reg, 101));
    ASSERT_TRUE(RecordNewParty(ini, reg, 102));
    ASSERT_TRUE(RecordNewTrigger(ini, reg, 101));
    EXPECT_EQ(ini.ReadString(reg, "Party", "NewPartyCount"), "2");
    EXPECT_EQ(ini.ReadString(reg, "Party", "NewParty0"), "101");
    EXPECT_EQ(ini.ReadString(reg, "Party", "NewParty1"), "102");
    EXPECT_EQ(ini.ReadString(reg, "Trigger", "NewTriggerCount"), "1");
    EXPECT_EQ(ini.ReadString(reg, "Trigger", "Trigger0"), "101");
}

TEST(DreamTeamEdit, JoinSkipsWhatDoesNotFitAndRemoveMovesUp) {
    const TroopTable troops = troopsNamed(20);
    foundation::CollectingReporter rep;
    DreamTeamState team;
    // The team holds 100 troops: after 97 joins only three of the next five fit, and the rest are
    // dropped without a report.
    for (int i = 0; i < 97; ++i)
        ASSERT_EQ(JoinDreamTeam(team, {1}, troops, rep), 1);
    EXPECT_EQ(JoinDreamTeam(team, {2, 3, 4, 5, 6}, troops, rep), 3);
    EXPECT_EQ(team.gDreamTeamCount, 100);
    EXPECT_EQ(team.gDreamTeam[99], 4);
    EXPECT_TRUE(rep.reports.empty());

    team.reset();
    // Troop 30 is outside troopsNamed(20), so it is skipped and the other three take slots 0 to 2.
    EXPECT_EQ(JoinDreamTeam(team, {0, 8, 30, 12}, troops, rep), 3);
    EXPECT_EQ(team.Dream_list, (std::vector<std::string>{"  0[  0] Troop 0 ", "  8[  1] Troop 8 ",
                                                         " 12[  2] Troop 12 "}));
    ASSERT_EQ(rep.reports.size(), 1u); // troop 30 is not in the table
    EXPECT_EQ(rep.reports[0].procedure, "cmdJoinX_Click");

    // Removing slot 1 moves troop 12 up and leaves slot 2 at -1. Removing slot 2 afterwards fails
    // because it is now past the count.
    ASSERT_TRUE(RemoveDreamTeamLine(team, 1));
    EXPECT_EQ(team.gDreamTeamCount, 2);
    EXPECT_EQ(team.gDreamTeam[1], 12);
    EXPECT_EQ(team.gDreamTeam[2], -1);
    EXPECT_EQ(team.Dream_list[1], " 12[  2] Troop 12 "); // keeps the position written when joined
    EXPECT_FALSE(RemoveDreamTeamLine(team, 2));
}

TEST(PartyTemplateBoxChecks, MemberCountsAndShownNames) {
    EXPECT_EQ(MemberCountValue("25"), 25);
    // Refused values are zero, negatives, fractions, text, the empty string and 2147483648, which
    // is one past the largest 32-bit int.
    for (const char* bad : {"0", "-1", "2.5", "x", "", "2147483648"})
        EXPECT_EQ(MemberCountValue(bad), std::nullopt) << bad;
    PartyTemplateRecord r;
    r.name = "Varen_Patrol";
    // With no display name, the list line falls back to the name.
    EXPECT_EQ(PartyTemplateListLine(4, r), " 4 Varen_Patrol");
    r.dispName = "瓦伦巡逻队";
    EXPECT_EQ(PartyTemplateListLine(4, r), " 4 瓦伦巡逻队");
}

} // namespace
