// party_templates.txt: reader, writer with scaled member counts, refusals, names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/party_templates/pt_txt.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Tests the party_templates.txt reader LoadPTFile, the writer savePartyTemplateFile with its
// optional scaling of member counts, the refusals that leave a file untouched, and the display
// names read from CSV. PTModule writes the given bytes into a temp folder, and load and save run
// against that folder's environment, so saved() shows exactly what reached disk. Most tests load
// the "classic" fixture or a small inline file that starts with kHeader, change the table, save it
// and compare the bytes.
std::string fixturePT() {
    return readBytes(fixtureModule("classic") / "party_templates.txt");
}

struct PTModule {
    // dir is declared before env, so it already exists when its text is passed to env.
    explicit PTModule(const std::string& bytes) : env(dir.dirText()) {
        writeBytes(dir / "party_templates.txt", bytes);
    }
    bool load() { return LoadPTFile(table, env.env); }
    bool save() { return savePartyTemplateFile(table, scale, env.env); }
    std::string saved() const { return readBytes(dir / "party_templates.txt"); }
    TempDir dir;
    TestEnv env;
    PartyTemplateTable table;
    PartySizeScaleSettings scale;
};

const char* kHeader = "partytemplatesfile version 1\r\n";

TEST(PartyTemplateFile, LoadThenSaveGivesTheSameBytes) {
    const std::string original = fixturePT();
    PTModule m(original);
    ASSERT_TRUE(m.load()) << ::testing::PrintToString(m.env.reports());
    ASSERT_TRUE(m.save());
    EXPECT_EQ(m.saved(), original);
    EXPECT_EQ(m.env.progress.informs.back(), "save pt ok.\r\n");
    // The save first copies the old bytes into backup, under a name made of the fixed test clock's
    // time followed by the file name.
    EXPECT_EQ(readBytes(m.dir / "backup" / "2024-01-31_13.05.09_party_templates.txt"), original);
}

TEST(PartyTemplateFile, ReadsMembersAndEmptySlots) {
    PTModule m(fixturePT());
    ASSERT_TRUE(m.load());
    ASSERT_EQ(m.table.gPTCount, 4);
    ASSERT_EQ(m.table.gPartyTemplates.size(), 5u); // with the scratch entry
    const PartyTemplateRecord& pt = m.table.gPartyTemplates[2];
    EXPECT_EQ(pt.id, "pt_bandits_awaiting_ransom");
    // No CSV has been read, so the display name is the name itself.
    EXPECT_EQ(pt.dispName, pt.name);
    EXPECT_EQ(pt.members[1].troop, 3);
    EXPECT_EQ(pt.members[1].flags, "1");
    // An empty slot reads as troop -1 with counts of 0 and empty flags.
    EXPECT_EQ(pt.members[2].troop, -1);
    EXPECT_EQ(pt.members[2].minCount, 0);
    EXPECT_EQ(pt.members[2].flags, "");
    EXPECT_EQ(m.table.gPartyTemplates[3].faction, "-1");
    // Flags are kept as text, so a value beyond the signed 64-bit range is held exactly.
    EXPECT_EQ(m.table.gPartyTemplates[3].flags, "9223372036854775808");
    EXPECT_EQ(m.table.gPartyTemplates[3].members[5].maxCount, 1);
    EXPECT_EQ(m.env.progress.informs.back(), "load ok.\r\n");
}

TEST(PartyTemplateFile, LayoutDoesNotMatterAndNegativeTroopsAreEmptySlots) {
    // Two templates on one line, one spread over three; troop -5 is an empty slot whose other
    // tokens are not there.
    PTModule m(
        std::string(kHeader) +
        "2\r\npt_aa A 0 0 3 0 5 1 10 0 -5 -1 -1 -1 -1 pt_bb B 1 2\r\n3 4 -1\n-1 -1\r\n\r\n-1 -1 -1\r\n");
    ASSERT_TRUE(m.load()) << ::testing::PrintToString(m.env.reports());
    // The negative troop is kept as read; only the writer turns it into -1.
    EXPECT_EQ(m.table.gPartyTemplates[0].members[1].troop, -5);
    EXPECT_EQ(m.table.gPartyTemplates[1].personality, "4");
    m.table.source.clear(); // written in the layout, as a changed template is
    ASSERT_TRUE(m.save());
    // Each template goes on one line whatever the source layout was. A used slot is written as
    // troop, min, max and flags, and an empty one as a single -1, with a space and CR LF at the
    // end.
    EXPECT_EQ(m.saved(), std::string(kHeader) + "2\r\n"
                                                "pt_aa A 0 0 3 0 5 1 10 0 -1 -1 -1 -1 -1 \r\n"
                                                "pt_bb B 1 2 3 4 -1 -1 -1 -1 -1 -1 \r\n");
}

TEST(PartyTemplateFile, TemplatesWithShortIdsAreLeftOut) {
    PTModule m(fixturePT());
    ASSERT_TRUE(m.load());
    m.table.gPartyTemplates[1].id = "pt";
    // Ids "pt" and "" are left out by the writer, so the saved file holds two templates and the
    // last one moves up to index 1.
    m.table.gPartyTemplates[2].id = "";
    ASSERT_TRUE(m.save());
    PTModule again(m.saved());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.table.gPTCount, 2);
    EXPECT_EQ(again.table.gPartyTemplates[1].id, "pt_kingdom_1_reinforcements_a");
}

// One scaling case for the member counts 3..5 and 1..1 used below.
struct ScaleCase {
    double minFactor;
    double maxFactor;
    const char* line; // the member part written for counts 3..5 and 1..1
    // Factors of 1 and 1 switch scaling off during the save; every other case leaves it on.
    bool stillEnabled;
};

class PartyTemplateScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PartyTemplateScaling, ScalesTheWrittenCountsOnly) {
    // Two used members: troop 5 with counts 3..5 and flags 0, and troop 6 with counts 1..1 and
    // flags 1.
    PTModule m(std::string(kHeader) + "1\r\npt_a A 0 0 3 0 5 3 5 0 6 1 1 1 -1 -1 -1 -1 \r\n");
    ASSERT_TRUE(m.load());
    // The brace order is enabled, then the maximum factor, then the minimum factor, which is the
    // reverse of ScaleCase.
    m.scale = {true, GetParam().maxFactor, GetParam().minFactor};
    ASSERT_TRUE(m.save());
    EXPECT_EQ(m.saved(),
              std::string(kHeader) + "1\r\npt_a A 0 0 3 0 " + GetParam().line + "-1 -1 -1 -1 \r\n");
    EXPECT_EQ(m.scale.enabled, GetParam().stillEnabled);
    EXPECT_EQ(m.table.gPartyTemplates[0].members[0].minCount, 3); // the table is not changed
}

// Minimum counts are scaled by minFactor and maximum counts by maxFactor. A factor of 0 writes 0,
// while the negative minimum factor in the last case leaves 3 and 1 as they were.
INSTANTIATE_TEST_SUITE_P(
    Factors, PartyTemplateScaling,
    ::testing::Values(ScaleCase{1.5, 2.0, "5 4 10 0 6 2 2 1 ", true}, // 4.5 -> 4, 1.5 -> 2
                      ScaleCase{2.5, 1.0, "5 8 5 0 6 2 1 1 ", true},  // 7.5 -> 8, 2.5 -> 2
                      ScaleCase{1.0, 1.0, "5 3 5 0 6 1 1 1 ", false},
                      ScaleCase{0.0, 0.0, "5 0 0 0 6 0 0 1 ", true},
                      ScaleCase{-3.0, 2.0, "5 3 10 0 6 1 2 1 ", true}));

// 2000000000 times 2 does not fit in 32 bits, so the save stops, the file keeps its bytes and the
// report carries number 6.
TEST(PartyTemplateFile, AScaledCountBeyond32BitsStopsTheSave) {
    const std::string original =
        std::string(kHeader) + "1\r\npt_a A 0 0 3 0 5 3 2000000000 0 -1 -1 -1 -1 -1 \r\n";
    PTModule m(original);
    ASSERT_TRUE(m.load());
    m.scale = {true, 2.0, 1.0};
    EXPECT_FALSE(m.save());
    EXPECT_EQ(m.saved(), original);
    EXPECT_TRUE(containsText(m.env.reports(), "Functions:savePartyTemplateFile, Err.Number=6"));
}

TEST(PartyTemplateFile, ScaleCountRoundsHalfToEven) {
    struct Case {
        std::int32_t count;
        double factor;
        std::optional<std::int32_t> expected;
    };
    // Products that end in .5 go to the even neighbour: 4.5 to 4, 7.5 to 8, 2.5 to 2 and -4.5 to
    // -4. A product outside the 32-bit range gives no value.
    for (const Case& c :
         {Case{3, 1.5, 4}, Case{5, 1.5, 8}, Case{1, 2.5, 2}, Case{3, 2.5, 8}, Case{-3, 1.5, -4},
          Case{7, 0.0, 0}, Case{2000000000, 1.5, std::nullopt}, Case{-2000000000, 1.5, std::nullopt}}) {
        EXPECT_EQ(ScaleCount(c.count, c.factor), c.expected) << c.count << " x " << c.factor;
    }
}

// One malformed file: body follows kHeader, number is the number the report must carry, and
// mentions is a text its description must hold.
struct BadPT {
    const char* name;
    std::string body; // after the header line
    const char* number;
    const char* mentions;
};

class PartyTemplateBadData : public ::testing::TestWithParam<BadPT> {};

TEST_P(PartyTemplateBadData, IsReportedAndTheTableIsNotSaved) {
    const std::string original = std::string(kHeader) + GetParam().body;
    PTModule m(original);
    EXPECT_FALSE(m.load());
    // A refused load marks the table incomplete, which makes the later save refuse too, so the
    // file on disk keeps its original bytes.
    EXPECT_TRUE(m.table.incomplete);
    ASSERT_FALSE(m.env.reporter.reports.empty());
    const auto& r = m.env.reporter.reports.back();
    EXPECT_EQ(r.procedure, "LoadPTFile");
    EXPECT_EQ(r.number, GetParam().number);
    EXPECT_NE(r.description.find(GetParam().mentions), std::string::npos) << r.description;
    EXPECT_FALSE(m.save());
    EXPECT_EQ(m.saved(), original);
}

// Counts that do not match the file give 9 or 0, a troop beyond 32 bits gives 6, and a file that
// stops inside its second template gives 62. The lambda at the end names each case after its name
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartyTemplateBadData,
    ::testing::Values(BadPT{"CountBeyondTheFile", "400000000\r\npt_a A 0 0 3 0 -1 -1 -1 -1 -1 -1 \r\n", "9",
                            "400000000"},
                      BadPT{"NegativeCount", "-4\r\n", "9", "template count -4"},
                      BadPT{"CountBelowTheTemplates", "x\r\npt_a A 0 0 3 0 -1 -1 -1 -1 -1 -1 \r\n", "0",
                            "holds more after its last template than its count of x"},
                      BadPT{"TroopOverflow", "1\r\npt_a A 0 0 3 0 9999999999 1 1 0 -1 -1 -1 -1 -1 \r\n", "6",
                            "template 0, troop"},
                      BadPT{"EndsInsideATemplate",
                            "2\r\npt_a A 0 0 3 0 -1 -1 -1 -1 -1 -1 \r\npt_b B 0 0 3 0 1 1 1 0 -1 -1 \r\n",
                            "62", "ends inside template 1 of 2"}),
    [](const ::testing::TestParamInfo<BadPT>& p) { return std::string(p.param.name); });

TEST(PartyTemplateFile, AFieldThatWouldBreakTheLayoutStopsTheSave) {
    const std::string original = fixturePT();
    // A space in the name, empty member flags or an empty menu would each leave the
    // whitespace-separated layout unreadable, so each one alone makes the save refuse and the
    // report names the template's index and id.
    for (auto spoil : {+[](PartyTemplateRecord& pt) { pt.name = "two words"; },
                       +[](PartyTemplateRecord& pt) { pt.members[1].flags.clear(); },
                       +[](PartyTemplateRecord& pt) { pt.menu = ""; }}) {
        PTModule m(original);
        ASSERT_TRUE(m.load());
        spoil(m.table.gPartyTemplates[2]);
        EXPECT_FALSE(m.save());
        EXPECT_EQ(m.saved(), original);
        EXPECT_TRUE(
            containsText(m.env.reports(),
                         "party_templates.txt not saved: template 2 (pt_bandits_awaiting_ransom): field "));
    }
}

// --- names ---------------------------------------------------------------------------------

TEST(PartyTemplateCsv, NamesTemplatesAndCallsLordsReinforcementsByOneName) {
    PTModule m(std::string(kHeader) + "4\r\n"
                                      "pt_a A 0 0 3 0 -1 -1 -1 -1 -1 -1 \r\n"
                                      "pt_k1 kingdom_1_reinforcements_a 0 0 3 0 -1 -1 -1 -1 -1 -1 \r\n"
                                      "pt_k2 kingdom_2_reinforcements_a 0 0 3 0 -1 -1 -1 -1 -1 -1 \r\n"
                                      "pt_k3 Kingdom_3_reinforcements_a 0 0 3 0 -1 -1 -1 -1 -1 -1 \r\n");
    ASSERT_TRUE(m.load());
    m.env.settings.Language = "ZH-HK"; // the module's own languages folder
    // The CSV rows are id|display name. PT_A still names pt_a, and the extra |x field on its row
    // does not reach the display name.
    writeBytes(
        m.dir / "languages" / "ZH-HK" / "party_templates.csv",
        "PT_A|Alpha|x\r\npt_k1|the kingdom's reinforcements\r\npt_k2|Lord's men\r\npt_k3|kingdom troops\r\n");
    int named = 0;
    EXPECT_TRUE(LoadPartyTemplateCSVFile(m.table, m.env.env, "party_templates.csv", &named));
    // All four rows found a template.
    EXPECT_EQ(named, 4);
    EXPECT_EQ(m.table.gPartyTemplates[0].dispName, "Alpha");
    // pt_k1's name and its display name both hold lowercase "kingdom", so that display name is
    // replaced by one fixed text; the next two templates show that both conditions are needed.
    EXPECT_EQ(m.table.gPartyTemplates[1].dispName, "某领主的部队");
    EXPECT_EQ(m.table.gPartyTemplates[2].dispName, "Lord's men");     // the display name lacks "kingdom"
    EXPECT_EQ(m.table.gPartyTemplates[3].dispName, "kingdom troops"); // the name has "Kingdom", not "kingdom"
}

} // namespace
