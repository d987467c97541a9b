// The module check over a loaded session: a fixture module with one fault of each kind gives
// exactly those findings; the edges of each check; sentences in the chosen language; the line
// for a terminal and the JSON never carry a raw control byte.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <tuple>

#include "core/module_check/module_check.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// The check fixture game is used in place by some tests, so tests that alter its faulty module
// copy it into a temporary directory first.
fs::path checkGame() {
    return fs::path(OSTREL_FIXTURES_DIR) / "modules" / "check";
}

// A session with a module opened as the command line opens it.
struct Opened {
    // Members are built in declaration order before this body runs, so reporter and the others
    // exist when session is constructed; the result of openData is ignored here, and each test
    // asserts on the reporter or on the tables instead.
    explicit Opened(const fs::path& module) {
        LocateModule(session.workspace, PathToUtf8(module), "", "", reporter);
        session.openData();
    }
    foundation::CollectingReporter reporter;
    foundation::NullProgress progress;
    foundation::FixedClock clock{fixedTime()};
    RecordingDialogs dialogs;
    NullPanelLabels labels;
    EditorSession session{reporter, progress, clock, dialogs, labels};
};

using Row = std::tuple<std::string, std::string, std::string, int, std::string, std::string, std::string, std::string>;

// Unlike the faction test's Row, this one also carries the table name and the record id.
std::vector<Row> rowsOf(const CheckReport& report) {
    std::vector<Row> rows;
    for (const CheckFinding& f : report.findings)
        rows.emplace_back(std::string(SeverityName(f.severity)), std::string(CheckTableName(f.table)), f.file,
                          f.record, f.id, f.field, f.value, f.kind);
    return rows;
}

// A digit string far wider than 64 bits, used both as an upgrade target and as a flag word.
const std::string kHuge = "431253860093750387671818732036023897804477056020496511111088817831936";

TEST(ModuleCheck, AModuleWithOneFaultOfEachKindGivesExactlyThoseFindings) {
    Opened m(checkGame() / "Modules" / "faulty");
    // An empty reporter means every table was read, so all findings below come from the check
    // itself.
    ASSERT_TRUE(m.reporter.reports.empty()) << ::testing::PrintToString(m.reporter.texts());
    const CheckReport report = CheckModule(m.session);
    // Findings run troops, items, party templates, display names, then the registry file, each by
    // record. Record -1 marks findings tied to no record. The duplicate-id value "2" is the
    // earlier record with the same id, trp_footman at record 2.
    const std::vector<Row> expected{
        {"error", "troops", "troops.txt", 1, "trp_recruit", "upgrade1", kHuge, "upgradeAbove32767"},
        {"error", "troops", "troops.txt", 2, "trp_footman", "upgrade1", "9", "upgradeBeyondTable"},
        {"warning", "troops", "troops.txt", 2, "trp_footman", "upgrade2", "2", "upgradeSelf"},
        {"error", "troops", "troops.txt", 3, "trp_knight", "upgrade1", "x1", "upgradeNotNumber"},
        {"error", "troops", "troops.txt", 3, "trp_knight", "inventory(0)", "7", "inventoryBeyondTable"},
        {"warning", "troops", "troops.txt", 4, "trp_footman", "id", "2", "idDuplicate"},
        {"error", "items", "item_kinds1.txt", 2, "itm_type25", "flags", "25 (type 25)", "itemTypeUnknown"},
        {"warning", "items", "item_kinds1.txt", 3, "itm_bad_actions", "attackActions", "9007199254740992",
         "attackActionsUnknown"},
        {"error", "items", "item_kinds1.txt", 4, "itm_no_mesh", "meshCount", "0", "meshCountUnknown"},
        {"error", "party_templates", "party_templates.txt", 1, "pt_looters", "members(0).troop", "9",
         "memberBeyondTable"},
        {"warning", "party_templates", "party_templates.txt", 2, "pt_min_max", "members(0).minCount", "10 > 3",
         "memberMinAboveMax"},
        {"error", "party_templates", "party_templates.txt", 3, "pt_negative", "members(0).minCount", "-2",
         "memberCountNegative"},
        {"warning", "party_templates", "party_templates.txt", 4, "pt_huge", "members(0).maxCount", "1000000",
         "memberCountTooLarge"},
        {"warning", "display_names", "troops.csv", -1, "trp_gone", "line 4", "trp_gone|Gone", "displayNameUnmatched"},
        {"error", "registry", "Ostrel_Mod.ini", -1, "", "[Trigger] Trigger1", "7", "spawnTriggerTemplate"},
        {"warning", "party_templates", "Ostrel_Mod.ini", 2, "pt_min_max", "[Trigger] Trigger2", "2",
         "spawnTriggerMissing"},
        {"error", "registry", "Ostrel_Mod.ini", -1, "", "[Zeb_Team] GuardsMan_1", "40", "dreamTeamTroop"},
        {"warning", "registry", "Ostrel_Mod.ini", -1, "", "[Zeb_Team] GuardsManTriggerId", "3", "guardsmanTrigger"},
    };
    EXPECT_EQ(rowsOf(report), expected);
    // The counts match the severities listed: ten errors and eight warnings.
    EXPECT_EQ(report.errors, 10);
    EXPECT_EQ(report.warnings, 8);
    // With no text lookup given, the sentence is the default English one for upgradeBeyondTable.
    EXPECT_EQ(report.findings[1].text,
              "The upgrade target names no troop: it is beyond the last troop of troops.txt.");
    // Nothing is written into the module by a check.
    EXPECT_FALSE(fs::exists(checkGame() / "Modules" / "faulty" / "backup"));
}

// The reader fixtures of both editions carry odd records on purpose (items beyond the table in
// inventories, a ring of type 255 without a mesh, a name line for no troop).
TEST(ModuleCheck, TheReaderFixturesOfBothEditionsShowTheirOddRecords) {
    // Both editions must give the same findings. The shown type is the low byte of the flag word:
    // the all-ones 64-bit word gives 255, just as 256 gives type 0 in the edge cases.
    for (const char* edition : {"classic", "newer"}) {
        Opened m(fixtureModule(edition));
        const std::vector<Row> expected{
            {"error", "troops", "troops.txt", 1, "trp_swadian_recruit", "inventory(0)", "12", "inventoryBeyondTable"},
            {"error", "troops", "troops.txt", 1, "trp_swadian_recruit", "inventory(2)", "40", "inventoryBeyondTable"},
            {"error", "troops", "troops.txt", 2, "trp_swadian_knight", "inventory(2)", "5", "inventoryBeyondTable"},
            {"error", "items", "item_kinds1.txt", 4, "itm_cursed_ring", "flags", "18446744073709551615 (type 255)",
             "itemTypeUnknown"},
            {"error", "items", "item_kinds1.txt", 4, "itm_cursed_ring", "meshCount", "0", "meshCountUnknown"},
            {"warning", "display_names", "troops.csv", -1, "trp_unknown", "line 5", "trp_unknown|Nobody",
             "displayNameUnmatched"}};
        EXPECT_EQ(rowsOf(CheckModule(m.session)), expected) << edition;
    }
}

// The edges of each check, on tables built in memory.
struct EdgeCase {
    const char* name;
    std::function<void(TroopTable&, ItemTable&, PartyTemplateTable&)> change;
    std::vector<std::string> kinds; // kinds found, in order; empty: nothing found
};

// Builds n troops plus one default entry past the count, the scratch entry of the upgrade case.
// The upgrades are "0" and every inventory slot is -1, which a clean table shows give no findings,
// even for troop 0.
TroopTable troopTable(int n) {
    TroopTable t;
    t.gTroopCount = n;
    t.gTroops.resize(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        t.gTroops[static_cast<std::size_t>(i)].id = "trp_" + std::to_string(i);
        t.gTroops[static_cast<std::size_t>(i)].upgrade1 = t.gTroops[static_cast<std::size_t>(i)].upgrade2 = "0";
        for (auto& s : t.gTroops[static_cast<std::size_t>(i)].inventory) s.itemId = -1;
    }
    return t;
}

// Builds exactly n items, with no extra entry; flags "2", attack actions "0" and one mesh give no
// findings.
ItemTable itemTable(int n) {
    ItemTable t;
    t.gItemCount = n;
    t.gItems.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        t.gItems[static_cast<std::size_t>(i)].id = "itm_" + std::to_string(i);
        t.gItems[static_cast<std::size_t>(i)].flags = "2";
        t.gItems[static_cast<std::size_t>(i)].attackActions = "0";
        t.gItems[static_cast<std::size_t>(i)].meshCount = 1;
    }
    return t;
}

// Builds n templates plus one entry past the count, with each member's troop set to -1, which
// gives no findings.
PartyTemplateTable templateTable(int n) {
    PartyTemplateTable t;
    t.gPTCount = n;
    t.gPartyTemplates.resize(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        t.gPartyTemplates[static_cast<std::size_t>(i)].id = "pt_" + std::to_string(i);
        for (auto& m : t.gPartyTemplates[static_cast<std::size_t>(i)].members) m.troop = -1;
    }
    return t;
}

TroopRecord& troop(TroopTable& t, int i) {
    return t.gTroops[static_cast<std::size_t>(i)];
}
ItemRecord& item(ItemTable& t, int i) {
    return t.gItems[static_cast<std::size_t>(i)];
}
PartyTemplateMember& member(PartyTemplateTable& t, int i) {
    // Returns the first member of template i.
    return t.gPartyTemplates[static_cast<std::size_t>(i)].members[0];
}

const EdgeCase kEdges[] = {
    {"clean tables", [](TroopTable&, ItemTable&, PartyTemplateTable&) {}, {}},
    {"upgrade to the last troop and into the scratch entry",
     [](TroopTable& t, ItemTable&, PartyTemplateTable&) {
         // With three troops, "2" is the last troop and passes, while "3" points at the scratch
         // entry and is the only finding.
         troop(t, 0).upgrade1 = "2";
         troop(t, 1).upgrade1 = "3";
     },
     {"upgradeBeyondTable"}},
    {"negative upgrades are none, however large",
     [](TroopTable& t, ItemTable&, PartyTemplateTable&) {
         // Negative targets give no finding, even past 64 bits.
         troop(t, 0).upgrade1 = "-7";
         troop(t, 0).upgrade2 = "-99999999999999999999999";
     },
     {}},
    {"32767 and 32768",
     [](TroopTable& t, ItemTable&, PartyTemplateTable&) {
         // 32767 parses but is past three troops, so it is beyond the table; 32768 gets its own
         // kind instead, and upgrade1 is reported before upgrade2.
         troop(t, 0).upgrade1 = "32767";
         troop(t, 0).upgrade2 = "32768";
     },
     {"upgradeBeyondTable", "upgradeAbove32767"}},
    {"an empty upgrade text and a trailing sign",
     [](TroopTable& t, ItemTable&, PartyTemplateTable&) {
         // Both an empty text and a sign after the digits count as not a number.
         troop(t, 0).upgrade1 = "";
         troop(t, 0).upgrade2 = "2-";
     },
     {"upgradeNotNumber", "upgradeNotNumber"}},
    {"ids empty, with a blank, with a line break, and twice",
     [](TroopTable& t, ItemTable& i, PartyTemplateTable& p) {
         // Empty, with a blank and with a line break each give idBlank, across troops and items.
         // Template 1 reusing pt_0 gives idDuplicate, reported last because templates are checked
         // last.
         troop(t, 0).id = "";
         troop(t, 1).id = "trp 1";
         item(i, 1).id = "itm_1\n";
         p.gPartyTemplates[1].id = "pt_0";
     },
     {"idBlank", "idBlank", "idBlank", "idDuplicate"}},
    {"inventory: -1 is empty, the last item is fine, -2 and the count are not",
     [](TroopTable& t, ItemTable&, PartyTemplateTable&) {
         // With three items, item 2 passes, while -2 and 3 are each beyond the table; slot 63 is
         // checked like the first.
         troop(t, 0).inventory[0].itemId = 2;
         troop(t, 0).inventory[1].itemId = -2;
         troop(t, 0).inventory[63].itemId = 3;
     },
     {"inventoryBeyondTable", "inventoryBeyondTable"}},
    {"item types: 0 is fine for item 0 only (256 is type 0), 21 is unknown",
     [](TroopTable&, ItemTable& i, PartyTemplateTable&) {
         // Flags "0" on item 0 pass, but the same type from "256" on item 1 does not, and 21 is
         // unknown. Attack actions with only bit 63 set give no finding.
         item(i, 0).flags = "0";
         item(i, 1).flags = "256";
         item(i, 2).flags = "21";
         item(i, 0).attackActions = "9223372036854775808"; // bit 63, set by the compiler
     },
     {"itemTypeUnknown", "itemTypeUnknown"}},
    {"mesh counts 16, 17 and -1",
     [](TroopTable&, ItemTable& i, PartyTemplateTable&) {
         // 16 meshes pass; 17 and -1 are each unknown.
         item(i, 0).meshCount = 16;
         item(i, 1).meshCount = 17;
         item(i, 2).meshCount = -1;
     },
     {"meshCountUnknown", "meshCountUnknown"}},
    {"members: the last troop, equal counts, 999999",
     [](TroopTable&, ItemTable&, PartyTemplateTable& p) {
         // Troop 2 is the last of three; equal minimum and maximum draw no warning, and 999999
         // stays under the 1000000 that the faulty module warns on.
         member(p, 0) = {2, 5, 5, "0"};
         member(p, 1) = {0, 999999, 999999, "0"};
     },
     {}},
    {"members: a troop beyond the table and a negative maximum",
     [](TroopTable&, ItemTable&, PartyTemplateTable& p) {
         // Troop 3 is past three troops, and a maximum of -1 is negative.
         member(p, 0) = {3, 1, 2, "0"};
         member(p, 1) = {0, 1, -1, "0"};
     },
     {"memberBeyondTable", "memberCountNegative"}},
    {"a table read only in part",
     [](TroopTable& t, ItemTable&, PartyTemplateTable&) { t.incomplete = true; }, {"tableIncomplete"}},
    {"flag words of 64 bits and skill words of 32 bits: the widest fit",
     [](TroopTable& t, ItemTable& i, PartyTemplateTable&) {
         // The all-ones 64-bit flag word and 32-bit skill word fit, and leading zeros on the
         // prefix mask do not make it too wide.
         troop(t, 0).flags = "18446744073709551615";
         troop(t, 0).skillWords[5] = "4294967295";
         item(i, 0).prefixMask = "000018446744073709551615";
     },
     {}},
    {"flag and skill words beyond their bits or not numbers",
     [](TroopTable& t, ItemTable& i, PartyTemplateTable&) {
         // Each value is one past its width, negative, or not a number. "-1" and "1x" report as
         // out of range rather than as kinds of their own. Troops come first, by record, then
         // items.
         troop(t, 0).flags = kHuge;
         troop(t, 1).skillWords[0] = "4294967296";
         troop(t, 2).skillWords[3] = "-1";
         item(i, 1).attackActions = "18446744073709551616";
         item(i, 2).prefixMask = "1x";
     },
     {"flagWordOutOfRange", "skillWordOutOfRange", "skillWordOutOfRange", "flagWordOutOfRange",
      "flagWordOutOfRange"}},
};

class ModuleCheckEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ModuleCheckEdges, FindExactlyTheKinds) {
    TroopTable troops = troopTable(3);
    ItemTable items = itemTable(3);
    PartyTemplateTable templates = templateTable(2);
    // Each case starts from fresh tables of 3 troops, 3 items and 2 templates.
    GetParam().change(troops, items, templates);
    CheckReport report;
    // All three checks write into one report in this order, which fixes the order of the expected
    // kinds.
    CheckTroops(troops, items, report, {});
    CheckItems(items, report, {});
    CheckPartyTemplates(templates, troops, report, {});
    std::vector<std::string> kinds;
    for (const CheckFinding& f : report.findings) kinds.push_back(f.kind);
    EXPECT_EQ(kinds, GetParam().kinds);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleCheckEdges, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<EdgeCase>& p) {
                             std::string n;
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_'; the cast keeps std::isalnum defined
                             // for bytes above 127.
                             for (char c : std::string(p.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

TEST(ModuleCheck, SentencesComeFromTheChosenLanguageOncePerKind) {
    TroopTable troops = troopTable(3);
    troop(troops, 0).upgrade1 = "7";
    troop(troops, 1).upgrade1 = "8";
    int lookups = 0;
    // Counts every lookup and answers only the upgradeBeyondTable key, so any other sentence would
    // fall back to the default.
    const TextLookup chinese = [&](std::string_view section, std::string_view key, std::string_view dflt) {
        ++lookups;
        if (section == "ModuleCheck_Messages" && key == "upgradeBeyondTable") return std::string("升级目标不是兵种。");
        return std::string(dflt);
    };
    CheckReport report;
    CheckTroops(troops, itemTable(1), report, chinese);
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.findings[0].text, "升级目标不是兵种。");
    EXPECT_EQ(report.findings[1].text, "升级目标不是兵种。");
    // Two findings of one kind cost one lookup, so the sentence is fetched once per kind, not once
    // per finding.
    EXPECT_EQ(lookups, 1);
}

TEST(ModuleCheck, TheTerminalLineAndTheJsonCarryNoRawControlByte) {
    CheckReport report;
    CheckFinding f;
    f.severity = CheckSeverity::Warning;
    f.table = CheckTable::Troops;
    f.file = "troops.txt";
    f.record = 7;
    f.id = "trp_\x1b[31mred";
    f.field = "upgrade1";
    // The value holds a quote, a backslash, a lone 0xff byte and a valid UTF-8 character.
    f.value = "a\"b\\c\xff\xe4\xb8\xad";
    f.kind = "upgradeNotNumber";
    f.text = "The upgrade target is not a number.";
    report.findings.push_back(f);
    report.warnings = 1;
    // In the terminal line ESC and the lone 0xff are written as \x escapes, quote and backslash
    // stay as they are, and the valid character passes through.
    EXPECT_EQ(FindingLine(f), "warning troops.txt record 7 trp_\\x1b[31mred upgrade1 = \"a\"b\\c\\xff中\": The "
                              "upgrade target is not a number.");
    EXPECT_EQ(CheckReportJson(report),
              "{\"errors\":0,\"warnings\":1,\"findings\":[\n"
              "{\"severity\":\"warning\",\"table\":\"troops\",\"file\":\"troops.txt\",\"record\":7,"
              "\"id\":\"trp_\\u001b[31mred\",\"field\":\"upgrade1\",\"value\":\"a\\\"b\\\\c\\u00ff中\","
              "\"value_raw\":\"6122625c63ffe4b8ad\","
              "\"kind\":\"upgradeNotNumber\",\"text\":\"The upgrade target is not a number.\"}]}\n");
    // An empty report still writes an empty findings array and a trailing newline.
    EXPECT_EQ(CheckReportJson(CheckReport{}), "{\"errors\":0,\"warnings\":0,\"findings\":[]}\n");
}

TEST(ModuleCheck, ARegistryCountBeyondItsFileDoesNotRunAway) {
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
    const fs::path module = game / "Modules" / "classic";
    // Counts far larger than the entries present: about two billion triggers and 30000 guardsmen,
    // with one entry of each.
    writeBytes(module / "Ostrel_Mod.ini", "[Trigger]\r\nNewTriggerCount=2147483647\r\nTrigger0=99\r\n"
                                          "[Zeb_Team]\r\nGuardsManCount=30000\r\nGuardsMan_0=5\r\n");
    Opened m(module);
    std::vector<std::string> kinds;
    for (const CheckFinding& f : CheckModule(m.session).findings) kinds.push_back(f.kind);
    // The check must end and still end its report with one finding for each entry that is present.
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(kinds.end() - 2, kinds.end()),
              (std::vector<std::string>{"spawnTriggerTemplate", "dreamTeamTroop"}));
}

// Replaces the first match at or after from; a missing match fails the test with the pattern shown
// and returns the text unchanged.
std::string replacedAt(std::string text, std::size_t from, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what, from);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// A troops.txt cut short by an attribute beyond 16 bits in troop 3 of 6: the records never read are not
// checked (no "id is empty" for each of them), the finding says how many were read, and the
// display names of that table are not matched against records that were never read.
TEST(ModuleCheck, ATableCutShortChecksOnlyTheRecordsRead) {
    TempDir dir;
    const fs::path module = dir / "faulty";
    fs::copy(checkGame() / "Modules" / "faulty", module);
    const std::string troops = readBytes(module / "troops.txt");
    // Starting the search at trp_knight makes record 3's attribute line the one changed, not an
    // earlier line with the same numbers.
    writeBytes(module / "troops.txt", replacedAt(troops, troops.find("trp_knight"), "  5 5 5 5 3", "  5 99999 5 5 3"));
    Opened m(module);
    // The attribute past 16 bits stops the reading, so the table is marked incomplete.
    ASSERT_TRUE(m.session.troops.incomplete);
    const CheckReport report = CheckModule(m.session);
    std::vector<Row> troopRows;
    // Only findings from troops.txt and troops.csv are kept, so other tables' findings do not
    // affect this test.
    for (const Row& r : rowsOf(report))
        if (std::get<2>(r) == "troops.txt" || std::get<2>(r) == "troops.csv") troopRows.push_back(r);
    // The report says 3 of 6 records were read. Records 1 and 2 keep their findings, while
    // trp_knight's findings and the unmatched display name are gone.
    const std::vector<Row> expected{
        {"error", "troops", "troops.txt", -1, "", "", "3 of 6 records read", "tableIncomplete"},
        {"error", "troops", "troops.txt", 1, "trp_recruit", "upgrade1", kHuge, "upgradeAbove32767"},
        {"error", "troops", "troops.txt", 2, "trp_footman", "upgrade1", "9", "upgradeBeyondTable"},
        {"warning", "troops", "troops.txt", 2, "trp_footman", "upgrade2", "2", "upgradeSelf"},
    };
    EXPECT_EQ(troopRows, expected);
}

// Words the game reads in a fixed number of bits, from a file: a 69-digit flag word and a
// skill word one above 32 bits are findings; the table still reads.
TEST(ModuleCheck, FlagAndSkillWordsBeyondTheirBitsAreFindings) {
    TempDir dir;
    const fs::path module = dir / "faulty";
    fs::copy(checkGame() / "Modules" / "faulty", module);
    std::string troops = readBytes(module / "troops.txt");
    troops = replacedAt(troops, 0, "trp_player Player Players 0 ", "trp_player Player Players " + kHuge + " ");
    // The first line of six zeros is the player's, so its third word becomes one past 32 bits,
    // which is reported as skillWords(2).
    troops = replacedAt(troops, 0, "0 0 0 0 0 0 \r\n", "0 0 4294967296 0 0 0 \r\n");
    writeBytes(module / "troops.txt", troops);
    Opened m(module);
    // Words too wide are findings, but they do not stop the reading.
    ASSERT_FALSE(m.session.troops.incomplete);
    const std::vector<Row> rows = rowsOf(CheckModule(m.session));
    const std::vector<Row> first{
        {"error", "troops", "troops.txt", 0, "trp_player", "flags", kHuge, "flagWordOutOfRange"},
        {"error", "troops", "troops.txt", 0, "trp_player", "skillWords(2)", "4294967296", "skillWordOutOfRange"},
    };
    ASSERT_GE(rows.size(), 2u);
    // Only the first two rows are compared, since the faulty module's other findings follow them.
    EXPECT_EQ(std::vector<Row>(rows.begin(), rows.begin() + 2), first);
}

// A table file saved "with BOM" is named and not read, so none of its records is misread in
// another edition; the report says the table was not read.
TEST(ModuleCheck, AByteOrderMarkIsNamedAndTheTableNotRead) {
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
    const fs::path module = game / "Modules" / "newer";
    // Prepends the UTF-8 byte-order mark to the newer edition's troops.txt.
    writeBytes(module / "troops.txt", "\xEF\xBB\xBF" + readBytes(module / "troops.txt"));
    Opened m(module);
    // A count of -1 marks a table that was not read.
    EXPECT_EQ(m.session.troops.gTroopCount, -1);
    const std::string texts = ::testing::PrintToString(m.reporter.texts());
    EXPECT_NE(texts.find("troops.txt starts with a UTF-8 byte-order mark"), std::string::npos) << texts;
    EXPECT_NE(texts.find("it was not read"), std::string::npos) << texts;
    // No "Overflow" text shows that the file was refused outright rather than misread.
    EXPECT_EQ(texts.find("Overflow"), std::string::npos) << texts;
    const CheckReport report = CheckModule(m.session);
    EXPECT_EQ(report.notRead, std::vector<std::string>{"troops.txt"});
    for (const CheckFinding& f : report.findings) EXPECT_NE(f.file, "troops.txt") << f.kind;
    // The count line names the tables that were not read after the totals.
    EXPECT_EQ(CountLine(report), std::to_string(report.errors) + " errors, " + std::to_string(report.warnings) +
                                     " warnings; not read, so not checked: troops.txt");
    const std::string json = CheckReportJson(report);
    // The JSON closes with a notRead array after the findings.
    const std::string end = "],\"notRead\":[\"troops.txt\"]}\n";
    EXPECT_EQ(json.substr(json.size() - end.size()), end) << json;
}

} // namespace
