// The checks of factions.txt: relations outside -1..1, rows of another length, two sides that
// differ, and faction numbers of troops and templates past the table.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/module_check/module_check.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

using Row = std::tuple<std::string, std::string, int, std::string, std::string, std::string>;

// Flattens each finding into severity name, file, record, field, value and kind, in report order,
// so a whole report compares with one EXPECT_EQ; the table and the sentence are left out, so the
// first test checks the table on its own.
std::vector<Row> rowsOf(const CheckReport& report) {
    std::vector<Row> rows;
    for (const CheckFinding& f : report.findings)
        rows.emplace_back(std::string(SeverityName(f.severity)), f.file, f.record, f.field, f.value, f.kind);
    return rows;
}

// The fixture module with the factions fixture beside it, opened as the command line opens it.
TEST(FactionCheck, TheFixtureModuleGivesExactlyItsFindings) {
    // Works on a copy of the fixture game in a temporary directory, so overwriting factions.txt
    // below leaves the shared fixtures as they were.
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
    const fs::path module = game / "Modules" / "classic";
    writeBytes(module / "factions.txt", readBytes(fs::path(OSTREL_FIXTURES_DIR) / "factions" / "factions.txt"));
    foundation::CollectingReporter reporter;
    foundation::NullProgress progress;
    foundation::FixedClock clock{fixedTime()};
    RecordingDialogs dialogs;
    NullPanelLabels labels;
    EditorSession session{reporter, progress, clock, dialogs, labels};
    LocateModule(session.workspace, PathToUtf8(module), "", "", reporter);
    // Stops here if any table failed to read, so the findings below come only from the faction
    // check.
    ASSERT_TRUE(session.openData().tablesComplete());

    // With an empty faction table and the same troops and templates there are no findings at all,
    // not even for the troop faction 13 flagged below, so that finding comes from comparing
    // against the table that was read.
    const CheckReport without = [&] {
        CheckReport r;
        FactionTable none;
        CheckFactions(none, session.troops, session.partyTemplates, r, {});
        return r;
    }();
    EXPECT_TRUE(without.findings.empty());

    CheckReport report;
    CheckFactions(session.factions, session.troops, session.partyTemplates, report, {});
    // Relation findings of factions.txt come before the troop finding. The sides warning shows the
    // value of record 2, column 3 and then the value of record 3, column 2, here -0.05 against
    // -0.5.
    EXPECT_EQ(rowsOf(report),
              (std::vector<Row>{
                  {"warning", "factions.txt", 2, "relations(3)", "-0.050000 / -0.500000", "relationSidesDiffer"},
                  // The player's faction 13 in a table of four.
                  {"error", "troops.txt", 0, "faction", "13", "factionBeyondTable"},
              }));
    EXPECT_EQ(report.errors, 1);
    EXPECT_EQ(report.warnings, 1);
    // The finding's table is named "factions" while its file is factions.txt.
    EXPECT_EQ(std::string(CheckTableName(report.findings[0].table)), "factions");
}

// Builds one record per row, with index i, id fac_i, flags "0" and the relation strings taken as
// given; gFactionCount is the number of rows, so a row with another number of entries breaks the
// row-length rule.
FactionTable tableOf(const std::vector<std::vector<std::string>>& rows) {
    FactionTable t;
    t.gFactionCount = static_cast<std::int32_t>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FactionRecord f;
        f.index = static_cast<std::int32_t>(i);
        f.id = "fac_" + std::to_string(i);
        f.flags = "0";
        f.relations = rows[i];
        t.gFactions.push_back(f);
    }
    return t;
}

// One table, plus one troop faction as an int and one template faction as text, and the findings
// expected in order.
struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::int32_t troopFaction;
    std::string templateFaction;
    std::vector<Row> expected;
};

TEST(FactionCheck, EachRuleFindsExactlyItsFault) {
    // Cases at the edges. "-1.000000" and "1.0" pass, and "x" counts as out of range rather than
    // as a kind of its own. In a short row the missing entry shows as "-" in the sides warning,
    // and "1 of 2" gives entries against the row count. "0.5" and "0.500000" are equal, so only
    // 0.25 against 0.2 is reported, once, at record 0. With two factions, faction 2 is past the
    // table, while a template faction of -1 means none.
    const std::vector<Case> cases = {
        {"clean, edges -1 and 1", {{"0.0", "-1.000000"}, {"-1", "1.0"}}, 1, "1", {}},
        {"relation above 1 and not a number",
         {{"0.0", "1.5"}, {"1.5", "x"}},
         0,
         "0",
         {{"error", "factions.txt", 0, "relations(1)", "1.5", "relationOutOfRange"},
          {"error", "factions.txt", 1, "relations(0)", "1.5", "relationOutOfRange"},
          {"error", "factions.txt", 1, "relations(1)", "x", "relationOutOfRange"}}},
        {"short and long rows",
         {{"0.0"}, {"0.0", "0.0", "0.0"}},
         0,
         "0",
         {{"error", "factions.txt", 0, "relations", "1 of 2", "relationsRowLength"},
          {"error", "factions.txt", 1, "relations", "3 of 2", "relationsRowLength"},
          {"warning", "factions.txt", 0, "relations(1)", "- / 0.0", "relationSidesDiffer"}}},
        {"sides differ; the same number written otherwise does not",
         {{"0.0", "0.5", "0.25"}, {"0.500000", "0.0", "0.1"}, {"0.2", "0.1", "0.0"}},
         0,
         "0",
         {{"warning", "factions.txt", 0, "relations(2)", "0.25 / 0.2", "relationSidesDiffer"}}},
        {"faction numbers past the table",
         {{"0.0", "0.0"}, {"0.0", "0.0"}},
         2,
         "2",
         {{"error", "troops.txt", 0, "faction", "2", "factionBeyondTable"},
          {"error", "party_templates.txt", 0, "faction", "2", "factionBeyondTable"}}},
        {"no faction (-1) is none", {{"0.0"}}, 0, "-1", {}},
    };
    // Each case gets fresh tables, so no finding carries over from one case to the next.
    for (const Case& c : cases) {
        const FactionTable factions = tableOf(c.rows);
        TroopTable troops;
        troops.gTroopCount = 1;
        // The troop and template vectors each hold one entry past their count, and only the
        // counted record 0 shows up in the expected findings.
        troops.gTroops.resize(2);
        troops.gTroops[0].id = "trp_a";
        troops.gTroops[0].faction = c.troopFaction;
        PartyTemplateTable templates;
        templates.gPTCount = 1;
        templates.gPartyTemplates.resize(2);
        templates.gPartyTemplates[0].id = "pt_a";
        templates.gPartyTemplates[0].faction = c.templateFaction;
        CheckReport report;
        CheckFactions(factions, troops, templates, report, {});
        // Streaming the case name labels which case failed.
        EXPECT_EQ(rowsOf(report), c.expected) << c.name;
    }
}

// A table read in part: only the records read are checked, and nothing counts as past it.
TEST(FactionCheck, ATableCutShortChecksOnlyWhatWasRead) {
    // Three rows with an empty third. Record 0's row has two entries in a table of three, yet it
    // gets no length finding; record 1 is not reported, and neither is troop faction 9, which
    // would otherwise be past the table.
    FactionTable factions = tableOf({{"0.0", "2"}, {"0.0", "0.0"}, {}});
    factions.incomplete = true;
    factions.gFactions[2].index = 0; // the placeholder after the faction the reading stopped in
    TroopTable troops;
    troops.gTroopCount = 1;
    troops.gTroops.resize(2);
    troops.gTroops[0].faction = 9;
    PartyTemplateTable templates;
    CheckReport report;
    CheckFactions(factions, troops, templates, report, {});
    // The incomplete-table finding comes first, with record -1 and an empty field, and it says how
    // many records were read.
    EXPECT_EQ(rowsOf(report), (std::vector<Row>{{"error", "factions.txt", -1, "", "1 of 3 records read", "tableIncomplete"},
                                               {"error", "factions.txt", 0, "relations(1)", "2", "relationOutOfRange"}}));
}

} // namespace
