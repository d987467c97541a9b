// A save changes only what changed: the header line, the count line and every record whose value
// is still the value read go out as the bytes they were read from (line ends, number forms and
// spacing included); changed and new records are written in the layout, with the file's own line
// end. Every case compares the whole file byte for byte.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/items/item_txt.h"
#include "core/party_templates/pt_txt.h"
#include "core/troops/troop_txt.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

struct Tables {
    TroopTable troops;
    ItemTable items;
    PartyTemplateTable partyTemplates;
    PartySizeScaleSettings scale;
};

struct TableKind {
    const char* file;
    bool (*load)(Tables&, ModuleEnv&);
    bool (*save)(Tables&, ModuleEnv&);
};

const TableKind kTroops{
    "troops.txt", [](Tables& t, ModuleEnv& e) { return LoadTroopFile(t.troops, e); },
    [](Tables& t, ModuleEnv& e) { return saveTroopFile(t.troops, e); }};
const TableKind kItems{
    "item_kinds1.txt", [](Tables& t, ModuleEnv& e) { return LoadItemFile(t.items, e); },
    [](Tables& t, ModuleEnv& e) { return saveItemfile(t.items, e); }};
const TableKind kPartyTemplates{
    "party_templates.txt", [](Tables& t, ModuleEnv& e) { return LoadPTFile(t.partyTemplates, e); },
    [](Tables& t, ModuleEnv& e) { return savePartyTemplateFile(t.partyTemplates, t.scale, e); }};

std::string sourceFixture(const char* name) {
    return readBytes(fs::path(OSTREL_FIXTURES_DIR) / "source_bytes" / name);
}

// The text with every CR LF as LF.
std::string lfOnly(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

// The text with every second CR LF as LF.
std::string mixedLineEnds(const std::string& s) {
    std::string out;
    bool drop = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            drop = !drop;
            if (drop) continue;
        }
        out += s[i];
    }
    return out;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Loads the bytes as the table's file, runs change on the tables, saves, and gives the file.
std::string saveAfter(const TableKind& kind, const std::string& bytes,
                      const std::function<void(Tables&)>& change = {}) {
    TempDir dir;
    writeBytes(dir / kind.file, bytes);
    TestEnv env(dir.dirText());
    Tables tables;
    EXPECT_TRUE(kind.load(tables, env.env)) << ::testing::PrintToString(env.reports());
    if (change) change(tables);
    EXPECT_TRUE(kind.save(tables, env.env)) << ::testing::PrintToString(env.reports());
    return readBytes(dir / kind.file);
}

// --- unchanged tables --------------------------------------------------------------------------

struct UnchangedCase {
    std::string name;
    const TableKind* kind;
    std::string bytes;
};

std::vector<UnchangedCase> unchangedCases() {
    std::vector<UnchangedCase> cases;
    const std::pair<const char*, std::string (*)(const std::string&)> forms[] = {
        {"crlf", [](const std::string& s) { return s; }}, {"lf", lfOnly}, {"mixed", mixedLineEnds}};
    for (const TableKind* kind : {&kTroops, &kItems, &kPartyTemplates})
        for (const char* edition : {"classic", "newer"})
            for (const auto& [form, convert] : forms) {
                std::string name = std::string(kind->file) + "_" + edition + "_" + form;
                for (char& c : name)
                    if (c == '.') c = '_';
                cases.push_back({name, kind, convert(readBytes(fixtureModule(edition) / kind->file))});
            }
    cases.push_back({"troops_lf_last_entry_without_its_empty_line", &kTroops, sourceFixture("troops_lf.txt")});
    cases.push_back({"items_whole_number_weights", &kItems, sourceFixture("item_kinds1_whole_weights.txt")});
    cases.push_back({"party_templates_mixed", &kPartyTemplates, sourceFixture("party_templates_mixed.txt")});
    // Blank lines and runs of blanks between records, a file that ends without a line end, a
    // count line with more after the number: all part of the bytes read.
    cases.push_back({"party_templates_odd_spacing", &kPartyTemplates,
                     "partytemplatesfile  version 1\n\n2   \r\n\r\n  pt_a A 0 0 0 0 -1 -1 -1 -1 -1 -1\n\n\n"
                     "pt_b B 0 0 0 0 3 1 2 0   -1 -1 -1 -1 -1 "});
    return cases;
}

class UnchangedTable : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedTable, IsWrittenByteForByte) {
    EXPECT_EQ(saveAfter(*GetParam().kind, GetParam().bytes), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(EveryTableEditionAndLineEnd, UnchangedTable, ::testing::ValuesIn(unchangedCases()),
                         [](const ::testing::TestParamInfo<UnchangedCase>& p) { return p.param.name; });

// --- changed records ---------------------------------------------------------------------------

TEST(ChangedRecord, OnlyItsLinesChangeInTheFilesLineEnd) {
    // LF troops: troop 0 keeps "00" and "+13"; troop 1 is written in the layout, with LF and the
    // empty seventh line it lacked.
    const std::string troops = sourceFixture("troops_lf.txt");
    EXPECT_EQ(saveAfter(kTroops, troops, [](Tables& t) { t.troops.gTroops[1].level = 9; }),
              replaced(troops, "  6 4 5 5 4\n", "  6 4 5 5 9\n") + "\n");

    // Whole-number weights: only the changed item's weight gains its six decimals.
    const std::string items = sourceFixture("item_kinds1_whole_weights.txt");
    EXPECT_EQ(saveAfter(kItems, items, [](Tables& t) { t.items.gItems[1].price = 73; }),
              replaced(items, " 72 4398046511112 3 160 ", " 73 4398046511112 3.000000 160 "));

    // Mixed line ends: a changed template keeps its own line's end (LF here, though most lines
    // end with CR LF).
    const std::string pts = sourceFixture("party_templates_mixed.txt");
    EXPECT_EQ(saveAfter(kPartyTemplates, pts, [](Tables& t) { t.partyTemplates.gPartyTemplates[1].name = "Robbers"; }),
              replaced(pts, "pt_looters Looters ", "pt_looters Robbers "));
    EXPECT_EQ(saveAfter(kPartyTemplates, pts,
                        [](Tables& t) { t.partyTemplates.gPartyTemplates[2].members[0].maxCount = 60; }),
              replaced(pts, "312 1 24 58 0 3", "312 1 24 60 0 3"));
}

TEST(ChangedRecord, SetBackToTheValueReadWritesTheOriginalBytes) {
    const std::string troops = sourceFixture("troops_lf.txt");
    EXPECT_EQ(saveAfter(kTroops, troops,
                        [](Tables& t) {
                            TroopRecord& p = t.troops.gTroops[0];
                            p.level = 30;
                            p.level = 0;
                            // "00" and "+13" read as 0 and 13: the same values, so the same bytes.
                            p.scene = 0;
                            p.faction = 13;
                            p.edited = true;
                            p.dispName = "shown";
                        }),
              troops);
    const std::string items = sourceFixture("item_kinds1_whole_weights.txt");
    EXPECT_EQ(saveAfter(kItems, items,
                        [](Tables& t) {
                            t.items.gItems[0].weight = "2.5";
                            t.items.gItems[0].weight = "2";
                        }),
              items);
    // A text that reads as the same number is not the same text: "2.0" is a change.
    EXPECT_NE(saveAfter(kItems, items, [](Tables& t) { t.items.gItems[0].weight = "2.0"; }), items);
}

TEST(ChangedRecord, ANewRecordTakesTheFilesLineEndAndChangesTheCountLine) {
    // LF troops: the count line changes, the troops read stay as they were (troop 1 still
    // without its empty line), the new troop follows in the layout with LF.
    const std::string troops = sourceFixture("troops_lf.txt");
    const std::string recruit = troops.substr(troops.find("trp_swadian_recruit"));
    EXPECT_EQ(saveAfter(kTroops, troops,
                        [](Tables& t) {
                            TroopTable& tt = t.troops;
                            tt.gTroops[2] = tt.gTroops[1];
                            tt.gTroops[2].id = "trp_new";
                            tt.gTroops.emplace_back();
                            tt.gTroopCount = 3;
                        }),
              replaced(troops, "2 \n", "3 \n") + replaced(recruit, "trp_swadian_recruit", "trp_new") + "\n");

    // Mixed party templates: most lines end with CR LF, so the new template does.
    const std::string pts = sourceFixture("party_templates_mixed.txt");
    EXPECT_EQ(saveAfter(kPartyTemplates, pts,
                        [](Tables& t) {
                            PartyTemplateTable& p = t.partyTemplates;
                            p.gPartyTemplates[4] = p.gPartyTemplates[0];
                            p.gPartyTemplates[4].id = "pt_new";
                            p.gPartyTemplates.emplace_back();
                            p.gPTCount = 5;
                        }),
              replaced(pts, "4\r\n", "5\r\n") + "pt_new none 2 0 1 7 -1 -1 -1 -1 -1 -1 \r\n");

    // A template the writer leaves out (an id of two characters) changes the count too.
    EXPECT_EQ(saveAfter(kPartyTemplates, pts, [](Tables& t) { t.partyTemplates.gPartyTemplates[1].id = "pt"; }),
              replaced(replaced(pts, "4\r\n", "3\r\n"),
                       "pt_looters Looters 2251799813685257 0 2 312 2 3 45 0 -1 -1 -1 -1 -1 \n", ""));
}

TEST(ChangedRecord, ARecordInTheLayoutStartsALineOfItsOwn) {
    // Two templates on one line: the second, changed, goes to a line of its own.
    const std::string shared = "partytemplatesfile version 1\n2\npt_a A 0 0 0 0 -1 -1 -1 -1 -1 -1 "
                               "pt_b B 0 0 0 0 -1 -1 -1 -1 -1 -1\n";
    EXPECT_EQ(saveAfter(kPartyTemplates, shared, [](Tables& t) { t.partyTemplates.gPartyTemplates[1].name = "C"; }),
              "partytemplatesfile version 1\n2\npt_a A 0 0 0 0 -1 -1 -1 -1 -1 -1 \n"
              "pt_b C 0 0 0 0 -1 -1 -1 -1 -1 -1 \n");

    // An item file whose last trigger line has no line end: a new item must not join that line.
    const std::string items = "itemsfile version 2\n1\n itm_a A A 0  0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n1\n"
                              "0.0 1 2";
    TempDir dir;
    writeBytes(dir / "item_kinds1.txt", items);
    TestEnv env(dir.dirText());
    ItemTable table;
    ASSERT_TRUE(LoadItemFile(table, env.env)) << ::testing::PrintToString(env.reports());
    ItemRecord added = table.gItems[0];
    added.id = "itm_b";
    table.gItems.push_back(added);
    table.gItemCount = 2;
    ASSERT_TRUE(saveItemfile(table, env.env));
    EXPECT_EQ(readBytes(dir / "item_kinds1.txt"),
              "itemsfile version 2\n2\n itm_a A A 0  0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n1\n0.0 1 2\n"
              " itm_b A A 0  0 0 0 0 1.000000 0 0 0 0 0 0 0 0 0 0 0 0\n1\n0.0 1 2\n\n");
    ItemTable again;
    ASSERT_TRUE(LoadItemFile(again, env.env));
    EXPECT_EQ(again.gItems[0].triggerLines[0], "0.0 1 2");
    EXPECT_EQ(again.gItems[1].id, "itm_b");
}

TEST(ChangedRecord, ScaledPartySizesRewriteOnlyTheTemplatesTheyChange) {
    const std::string pts = sourceFixture("party_templates_mixed.txt");
    EXPECT_EQ(saveAfter(kPartyTemplates, pts,
                        [](Tables& t) {
                            t.scale.enabled = true;
                            t.scale.minFactor = 1.0;
                            t.scale.maxFactor = 2.0;
                        }),
              replaced(replaced(replaced(pts, "312 2 3 45 0 -1", "312 2 3 90 0 -1"), "312 1 24 58 0 3 1 1 1 -1",
                                "312 1 24 116 0 3 1 2 1 -1"),
                       "1 5 10 0 2 2 4 0 1 1 2 0 2 0 3 0 3 1 1 1 1 1 1 0 ",
                       "1 5 20 0 2 2 8 0 1 1 4 0 2 0 6 0 3 1 2 1 1 1 2 0 "));
}

TEST(ChangedRecord, AnotherEditionWritesEveryRecordInTheLayout) {
    // The records' bytes hold the other edition's fields, so none can be copied.
    const std::string classic = readBytes(fixtureModule("classic") / "troops.txt");
    const std::string newer = readBytes(fixtureModule("newer") / "troops.txt");
    EXPECT_EQ(saveAfter(kTroops, lfOnly(classic),
                        [](Tables& t) {
                            const std::string images[] = {"0", "7237005577332262213", "0", "-5"};
                            t.troops.gTroopHeader[2] = "2";
                            for (int i = 0; i < 4; ++i)
                                t.troops.gTroops[static_cast<std::size_t>(i)].image = images[i];
                        }),
              lfOnly(newer));
}

} // namespace
