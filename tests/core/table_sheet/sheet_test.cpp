// Tables as sheets: columns from the descriptions, CSV and workbook files in and out, the
// import's plan (changes, refusals, unknown columns and ids) and its one undo step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/files.h"
#include "core/session/session.h"
#include "core/table_sheet/sheet.h"
#include "core/table_sheet/sheet_files.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel::sheet;
using namespace ostrel_test;

// The three table files whose bytes a save must leave unchanged; the compare loop indexes them by
// position.
const char* kFiles[] = {"troops.txt", "item_kinds1.txt", "party_templates.txt"};

// Copies the fixture game into a temporary folder and points ostrel.ini at the edition's
// module.ini. It then loads the module, and expects every table to open complete.
struct OpenedModule : SessionSeams {
    // factions: the module gets the factions fixture (the fixture modules have no factions.txt).
    explicit OpenedModule(const std::string& edition = "newer", bool factions = false)
        : game(copyFixtureGame(dir)), session(reporter, progress, clock, dialogs, labels, dir / "bin" / "ostrel") {
        // Copied before initModulesInfo, so the session sees factions.txt when it loads.
        if (factions)
            fs::copy_file(fs::path(OSTREL_FIXTURES_DIR) / "factions" / "factions.txt",
                          game / "Modules" / edition / "factions.txt");
        fillTestMessages(session.messages);
        writeBytes(dir / "bin" / "ostrel.ini",
                   "[Modules]\r\nModDir=" + PathToUtf8(game / "Modules" / edition) + "/module.ini\r\n");
        session.initModulesInfo();
        EXPECT_TRUE(session.openData().tablesComplete());
    }
    fs::path module(const std::string& edition = "newer") const { return game / "Modules" / edition; }
    TempDir dir;
    fs::path game;
    EditorSession session;
};

SheetData sheetOf(std::vector<std::string> header, std::vector<std::vector<std::string>> rows) {
    SheetData d{std::move(header), std::move(rows), {}};
    for (std::size_t k = 0; k < d.rows.size(); ++k) d.lines.push_back(k + 2);
    return d;
}

// Returns 0 after a failed expectation, so a missing column indexes column 0 instead of reading
// out of range.
std::size_t col(const Sheet& s, const std::string& key) {
    const auto c = s.columnOf(key);
    EXPECT_TRUE(c) << key;
    return c.value_or(0);
}

// --- columns -------------------------------------------------------------------------------

TEST(SheetColumns, ComeFromTheDescriptionWithSkillsByNameAndCaptionsOfTheLanguage) {
    OpenedModule m;
    const TextLookup english = [](std::string_view section, std::string_view key, std::string_view dflt) {
        if (section == "Form1" && key == "labStr") return std::string("Str");
        if (section == "Form1_Nm_skl" && key == "24") return std::string("Riding");
        if (section == "Form1_labWP" && key == "3") return std::string("Archery");
        return std::string(dflt);
    };
    const auto troops = MakeSheet(m.session, TableKind::Troops, english);
    ASSERT_TRUE(troops);
    const auto& c = troops->columns();
    EXPECT_EQ(c[0].key, "id");
    EXPECT_EQ(c[1].key, "displayName");
    EXPECT_EQ(c[col(*troops, "strength")].caption, "Str");
    EXPECT_EQ(c[col(*troops, "skill.riding")].caption, "Riding");
    EXPECT_EQ(c[col(*troops, "wp(3)")].caption, "Archery");
    // Looking up a caption finds the same column as its key.
    EXPECT_EQ(col(*troops, "Riding"), col(*troops, "skill.riding")); // a caption finds its column
    EXPECT_FALSE(troops->columnOf("skillWords(0)"));                 // the words are shown as skills
    EXPECT_TRUE(troops->columnOf("image"));                          // the newer edition's field
    EXPECT_TRUE(troops->columnOf("inventory(63).modifier"));

    // The skill of a word's nibble: trp_player's skill words are 0, recruit's read from the file.
    EXPECT_EQ(troops->cell(0, col(*troops, "skill.riding")), "0");
    EXPECT_EQ(troops->cell(0, col(*troops, "strength")), "4");

    // A list's elements appear once some record has them; the classic edition has no image.
    OpenedModule classic("classic");
    const auto items = MakeSheet(classic.session, TableKind::Items);
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->columnOf("meshNames(0)"));
    EXPECT_FALSE(items->columnOf("factions count"));
    EXPECT_FALSE(MakeSheet(classic.session, TableKind::Troops)->columnOf("image"));
    const auto pts = MakeSheet(m.session, TableKind::PartyTemplates);
    EXPECT_TRUE(pts->columnOf("members(0).flags"));
    // An empty member slot shows troop -1 with blank counts.
    EXPECT_EQ(pts->cell(0, col(*pts, "troop(0)")), "-1");
    EXPECT_EQ(pts->cell(0, col(*pts, "minCount(0)")), ""); // an empty slot has no counts
}

// --- round trips -----------------------------------------------------------------------------

struct RoundTripCase {
    const char* edition;
    TableKind table;
    const char* extension;
};

class SheetRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SheetRoundTrip, ExportThenImportChangesNothingAndTheSaveKeepsEveryByte) {
    const RoundTripCase& p = GetParam();
    OpenedModule m(p.edition);
    const auto s = MakeSheet(m.session, p.table);
    ASSERT_TRUE(s);
    const fs::path file = m.dir / (std::string("sheet") + p.extension);
    ASSERT_EQ(ExportSheet(*s, file), "");
    std::string error;
    const auto data = ReadSheetFile(file, &error);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->rows.size(), s->rows());
    for (std::size_t r = 0; r < s->rows(); ++r) {
        std::vector<std::string> cells = data->rows[r];
        // Pads each read row to the sheet's column count, since trailing empty cells are not
        // written.
        cells.resize(s->columns().size()); // a file leaves out empty cells at a row's end
        EXPECT_EQ(cells, s->rowCells(r)) << "row " << r;
    }
    const ImportPlan plan = PlanImport(*s, *data);
    // An unchanged sheet plans nothing, applies nothing and leaves no undo step.
    EXPECT_EQ(PlanText(plan), "no change\n");
    EXPECT_EQ(ApplyImport(m.session, *s, plan, "import"), 0u);
    EXPECT_FALSE(m.session.canUndo());

    // A save of the table as it stands writes every byte the file had.
    const fs::path module = m.module(p.edition);
    // All three files are compared, though only one table is saved, so the save must not touch the
    // other files either.
    std::vector<std::string> before;
    for (const char* f : kFiles) before.push_back(readBytes(module / f));
    ASSERT_TRUE(m.session.saveTables({p.table}).saved(p.table));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(readBytes(module / kFiles[k]), before[k]) << kFiles[k];
}

INSTANTIATE_TEST_SUITE_P(EveryTableBothEditions, SheetRoundTrip,
                         ::testing::Values(RoundTripCase{"newer", TableKind::Troops, ".csv"},
                                           RoundTripCase{"newer", TableKind::Items, ".csv"},
                                           RoundTripCase{"newer", TableKind::PartyTemplates, ".csv"},
                                           RoundTripCase{"classic", TableKind::Troops, ".csv"},
                                           RoundTripCase{"classic", TableKind::Items, ".csv"},
                                           RoundTripCase{"classic", TableKind::PartyTemplates, ".csv"},
                                           RoundTripCase{"newer", TableKind::Troops, ".xlsx"},
                                           RoundTripCase{"newer", TableKind::Items, ".xlsx"},
                                           RoundTripCase{"newer", TableKind::PartyTemplates, ".xlsx"},
                                           RoundTripCase{"classic", TableKind::Troops, ".xlsx"},
                                           RoundTripCase{"classic", TableKind::Items, ".xlsx"},
                                           RoundTripCase{"classic", TableKind::PartyTemplates, ".xlsx"}));

// The fourth table gets its sheet from its description alone: one column per relation, an
// unchanged sheet changes nothing, one relation typed changes exactly that number in the file.
TEST(SheetOfFactions, RoundTripsAndOneRelationChangesOneNumber) {
    // factions is true so that this module has a factions.txt; the sheet has four rows.
    OpenedModule m("newer", true);
    const auto s = MakeSheet(m.session, TableKind::Factions);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->rows(), 4u);
    const fs::path file = m.module() / "factions.txt";
    const std::string before = readBytes(file);
    for (const char* extension : {".csv", ".xlsx"}) {
        const fs::path sheetFile = m.dir / (std::string("factions") + extension);
        ASSERT_EQ(ExportSheet(*s, sheetFile), "");
        std::string error;
        const auto data = ReadSheetFile(sheetFile, &error);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(PlanText(PlanImport(*s, *data)), "no change\n") << extension;
    }
    // Called only for its expectation that the relations(2) column exists.
    col(*s, "relations(2)");
    // Sets fac_commoners' third relation to -0.7; the file had -0.6 there.
    const ImportPlan plan = PlanImport(*s, sheetOf({"id", "relations(2)"}, {{"fac_commoners", "-0.7"}}));
    ASSERT_EQ(ApplyImport(m.session, *s, plan, "import"), 1u) << PlanText(plan);
    ASSERT_TRUE(m.session.saveTables({TableKind::Factions}).saved(TableKind::Factions));
    // Only the commoners' relations line differs, in its third number.
    const std::string after = readBytes(file);
    const std::string was = " 0.000000  0.100000  -0.600000  0.000000 ";
    const std::size_t at = before.find(was);
    ASSERT_NE(at, std::string::npos);
    // The bytes before the changed line and everything after its line end must be unchanged.
    EXPECT_EQ(after.substr(0, at), before.substr(0, at));
    const std::size_t lineEnd = before.find('\n', at);
    const std::string rest = before.substr(lineEnd);
    ASSERT_GE(after.size(), rest.size());
    EXPECT_EQ(after.substr(after.size() - rest.size()), rest);
    // The changed line lies between at and the unchanged tail; its CR is stripped before the
    // checks.
    std::string line = after.substr(at, after.size() - rest.size() - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the third number differs; the start and the trailing number are unchanged.
    EXPECT_TRUE(line.starts_with(" 0.000000  0.100000  -0.7")) << line;
    EXPECT_TRUE(line.ends_with("  0.000000 ")) << line;
}

// --- one change ------------------------------------------------------------------------------

TEST(SheetImport, OneCellChangesThatFieldOnlyAsOneUndoStep) {
    OpenedModule m;
    EditorSession& s = m.session;
    const auto sheet = MakeSheet(s, TableKind::Troops);
    const std::string id = sheet->id(1);
    const std::string oldFile = readBytes(m.module() / "troops.txt");
    // Rows by id, not by position: the row of troop 1 stands first.
    const SheetData data = sheetOf({"strength", "id", "skill.riding"}, {{"21", id, "5"}, {"", sheet->id(0), ""}});
    const ImportPlan plan = PlanImport(*sheet, data);
    ASSERT_EQ(plan.changes.size(), 2u) << PlanText(plan);
    EXPECT_EQ(plan.changes[0].column, "strength");
    EXPECT_EQ(plan.changes[0].after, "21");
    EXPECT_EQ(plan.changes[1].column, "skill.riding");
    // skill.riding lives in a nibble of skillWords[3], so that word is kept to check the undo.
    const std::string skillWordBefore = s.troops.gTroops[1].skillWords[3];

    // Two planned changes in one record apply with the result 1 and form one undo step named by
    // the last argument.
    EXPECT_EQ(ApplyImport(s, *sheet, plan, "Import sheet.csv"), 1u);
    EXPECT_EQ(s.troops.gTroops[1].strength, 21);
    EXPECT_EQ(sheet->cell(1, col(*sheet, "skill.riding")), "5");
    EXPECT_EQ(s.undoName(), "Import sheet.csv");
    EXPECT_TRUE(s.unsaved(TableKind::Troops));
    ASSERT_TRUE(s.saveTables({TableKind::Troops}).saved(TableKind::Troops));
    const std::string newFile = readBytes(m.module() / "troops.txt");
    EXPECT_NE(newFile, oldFile);
    // Only troop 1's attribute line and skill line differ.
    std::size_t differing = 0;
    // Walks both files line by line in step and counts the lines that differ, stopping at the end
    // of either file.
    for (std::size_t i = 0, j = 0; i < oldFile.size() && j < newFile.size();) {
        const std::size_t ei = oldFile.find('\n', i), ej = newFile.find('\n', j);
        if (oldFile.substr(i, ei - i) != newFile.substr(j, ej - j)) ++differing;
        if (ei == std::string::npos || ej == std::string::npos) break;
        i = ei + 1;
        j = ej + 1;
    }
    // Two lines are expected: troop 1's attribute line and its skill line.
    EXPECT_EQ(differing, 2u);

    s.undo();
    EXPECT_NE(s.troops.gTroops[1].strength, 21);
    EXPECT_EQ(s.troops.gTroops[1].skillWords[3], skillWordBefore);
}

// --- refusals --------------------------------------------------------------------------------

struct RefusalCase {
    TableKind table;
    const char* column;
    const char* value;
    const char* reasonPart;
};

class SheetRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SheetRefusal, IsNamedWithRowColumnValueAndReasonAndChangesNothing) {
    const RefusalCase& p = GetParam();
    OpenedModule m;
    const auto sheet = MakeSheet(m.session, p.table);
    const SheetData data = sheetOf({"id", p.column}, {{sheet->id(1), p.value}});
    const ImportPlan plan = PlanImport(*sheet, data);
    EXPECT_TRUE(plan.changes.empty()) << PlanText(plan);
    ASSERT_EQ(plan.refusals.size(), 1u) << PlanText(plan);
    const auto& r = plan.refusals[0];
    EXPECT_EQ(r.line, 2u);
    if (!r.column.empty()) {
        EXPECT_EQ(r.column, p.column);
        EXPECT_EQ(r.value, p.value);
    }
    EXPECT_NE(r.reason.find(p.reasonPart), std::string::npos) << r.reason;
    EXPECT_EQ(ApplyImport(m.session, *sheet, plan, "import"), 0u);
    EXPECT_FALSE(m.session.canUndo());
}

// The upgrade range ends at 3 because the module has 4 troops, so ids run 0 to 3. The flags limit
// is 2^64−1, so both -3 and 2^64 are refused.
INSTANTIATE_TEST_SUITE_P(
    BoxChecks, SheetRefusal,
    ::testing::Values(RefusalCase{TableKind::Troops, "strength", "abc", "from 0 to 32767"},
                      RefusalCase{TableKind::Troops, "strength", "40000", "from 0 to 32767"},
                      RefusalCase{TableKind::Troops, "strength", "-1", "from 0 to 32767"},
                      RefusalCase{TableKind::Troops, "wp(0)", "1000", "from 0 to 999"},
                      RefusalCase{TableKind::Troops, "upgrade1", "4", "from 0 to 3"}, // 4 troops
                      RefusalCase{TableKind::Troops, "inventory(0).itemId", "5", "from -1 to 4"},
                      RefusalCase{TableKind::Troops, "skill.riding", "16", "from 0 to 15"},
                      RefusalCase{TableKind::Troops, "name", "two words", "not one word"},
                      RefusalCase{TableKind::Troops, "flags", "-3", "18446744073709551615"},
                      RefusalCase{TableKind::Troops, "flags", "18446744073709551616", "18446744073709551615"},
                      RefusalCase{TableKind::Troops, "displayName", "Knight", "language files"},
                      RefusalCase{TableKind::Items, "weight", "heavy", "decimal"},
                      RefusalCase{TableKind::Items, "price", "2.5", "whole number"},
                      RefusalCase{TableKind::Items, "meshCount", "9", "not changed here"},
                      RefusalCase{TableKind::PartyTemplates, "minCount(0)", "0", "from 1"},
                      // The least count above the most: the record is refused as a whole.
                      RefusalCase{TableKind::PartyTemplates, "minCount(0)", "50", "above its most"},
                      RefusalCase{TableKind::PartyTemplates, "troop(1)", "2", "added and removed"},
                      RefusalCase{TableKind::PartyTemplates, "troop(0)", "-1", "added and removed"}));

TEST(SheetImport, UnknownColumnsAndIdsAreNamedAndRepeatedRowsRefused) {
    OpenedModule m;
    const auto sheet = MakeSheet(m.session, TableKind::Troops);
    const SheetData data = sheetOf({"id", "strength", "courage", "strength"},
                                   {{"trp_nobody", "5", "", ""},
                                    {sheet->id(2), "9", "1", "8"},
                                    {sheet->id(2), "10", "", ""},
                                    {"", "3", "", ""}});
    const ImportPlan plan = PlanImport(*sheet, data);
    EXPECT_EQ(plan.unknownColumns, (std::vector<std::string>{"courage", "strength"}));
    ASSERT_EQ(plan.unknownIds.size(), 1u);
    EXPECT_EQ(plan.unknownIds[0], (std::pair<std::size_t, std::string>{2, "trp_nobody"}));
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].after, "9"); // the first "strength" column is the one read
    ASSERT_EQ(plan.refusals.size(), 2u) << PlanText(plan);
    EXPECT_NE(plan.refusals[0].reason.find("line 3 already"), std::string::npos);
    EXPECT_NE(plan.refusals[1].reason.find("no id"), std::string::npos);

    // Without an id column the plan stops with an error and has no rows.
    const ImportPlan noIds = PlanImport(*sheet, sheetOf({"strength"}, {{"5"}}));
    EXPECT_NE(noIds.error.find("no column of ids"), std::string::npos);
    EXPECT_TRUE(noIds.rows.empty());
}

// --- files -----------------------------------------------------------------------------------

struct EncodingCase {
    const char* file;
    const char* name; // the name cell as UTF-8
};

class SheetEncodings : public ::testing::TestWithParam<EncodingCase> {};

// Each fixture must decode to the same header and row. Importing it then changes both the name and
// the strength of trp_player, which makes two changes.
TEST_P(SheetEncodings, AreRecognisedAndReadAsTheSameText) {
    const fs::path file = fs::path(OSTREL_FIXTURES_DIR) / "table_sheet" / GetParam().file;
    std::string error;
    const auto data = ReadSheetFile(file, &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->header, (std::vector<std::string>{"id", "name", "strength"}));
    ASSERT_EQ(data->rows.size(), 1u);
    EXPECT_EQ(data->rows[0], (std::vector<std::string>{"trp_player", GetParam().name, "7"}));

    OpenedModule m;
    const auto sheet = MakeSheet(m.session, TableKind::Troops);
    const ImportPlan plan = PlanImport(*sheet, *data);
    ASSERT_EQ(plan.changes.size(), 2u) << PlanText(plan);
    ApplyImport(m.session, *sheet, plan, "import");
    EXPECT_EQ(m.session.troops.gTroops[0].name, GetParam().name);
    EXPECT_EQ(m.session.troops.gTroops[0].strength, 7);
}

// GB 18030's four-byte characters (beyond GBK) where the platform decodes them: everywhere
// but under Wine, whose Windows has no code page 54936.
TEST(SheetFiles, Gb18030FourByteCharactersWhereThePlatformHasThem) {
    // Off Windows the four-byte sequence must decode. On Windows the test is skipped where the
    // code page is missing. A byte 0xFF after ASCII is refused.
    const auto decoded = Gb18030ToUtf8("\x95\x32\x82\x36");
#ifdef _WIN32
    if (!decoded) GTEST_SKIP() << "this system has no code page 54936";
#endif
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, "\xF0\xA0\x80\x80");
    EXPECT_FALSE(Gb18030ToUtf8("ab\xFF"));
}

INSTANTIATE_TEST_SUITE_P(AsSpreadsheetProgramsWrite, SheetEncodings,
                         ::testing::Values(EncodingCase{"utf8.csv", "骑士"},
                                           EncodingCase{"utf8_bom_semicolon.csv", "骑士"},
                                           EncodingCase{"utf16le_tab.txt", "骑士"},
                                           EncodingCase{"utf16be.csv", "骑士"},
                                           EncodingCase{"gb18030.csv", "骑士"}));

TEST(SheetFiles, TextThatIsNoEncodingOfOursIsRefusedNamingItsLine) {
    std::string error;
    EXPECT_FALSE(ReadSheetFile(fs::path(OSTREL_FIXTURES_DIR) / "table_sheet" / "not_text.csv", &error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;

    struct Case {
        std::string bytes;
        const char* errorPart;
    };
    // In order: a BOM followed by bad UTF-8, a UTF-16 text with a broken unit, a UTF-16 text with
    // an odd byte count, a zero byte, a quote never closed, and empty input. Each must fail and
    // name its cause.
    const Case cases[] = {
        {"\xEF\xBB\xBFid\r\n\xC3(\r\n", "line 2 is not UTF-8"},
        {std::string("\xFF\xFEi\0d\0\n\0\x00\xD8x\0", 10), "line 2 holds a broken UTF-16"},
        {std::string("\xFF\xFEi\0d", 5), "half a UTF-16"},
        {std::string("id\nab\0c\n", 8), "line 2 holds a zero byte"},
        {"id,name\r\nx,\"open\r\nstill open", "quote opened on line 2"},
        {"", "no header"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(ReadCsv(c.bytes, &error)) << c.errorPart;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

TEST(SheetFiles, CsvQuotesWhatNeedsItAndReadsItBack) {
    const auto data = ReadCsv("a,b,c\r\n\"x,1\",\"say \"\"hi\"\"\",\"two\nlines\"\r\n\r\n, ,\n", nullptr);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->rows.size(), 2u);
    EXPECT_EQ(data->rows[0], (std::vector<std::string>{"x,1", "say \"hi\"", "two\nlines"}));
    EXPECT_EQ(data->lines, (std::vector<std::size_t>{2, 5})); // the blank line is skipped, lines counted
    EXPECT_EQ(data->rows[1], (std::vector<std::string>{"", " ", ""}));

    // Cells with separators, quotes, line breaks and edge blanks come back as written.
    OpenedModule m;
    // A comma, a quote and a trailing blank in one cell test both the quoting and the edge blanks.
    m.session.items.gItems[1].meshNames[0] = "mesh,with\"quote ";
    const auto sheet = MakeSheet(m.session, TableKind::Items);
    const std::string csv = CsvText(*sheet);
    // The written CSV starts with the UTF-8 byte-order mark.
    EXPECT_EQ(csv.substr(0, 5), "\xEF\xBB\xBFid");
    const auto back = ReadCsv(csv, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rows[1][col(*sheet, "meshNames(0)")], "mesh,with\"quote ");
}

TEST(SheetFiles, WorkbookIsReadBackAndDamageIsRefused) {
    OpenedModule m;
    const auto sheet = MakeSheet(m.session, TableKind::Troops);
    const fs::path file = m.dir / "troops.xlsx";
    // An empty string from WriteXlsx means success.
    ASSERT_EQ(WriteXlsx(*sheet, file), "");
    const std::string bytes = readBytes(file);
    std::string error;
    const auto data = ReadXlsx(bytes, &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->header[0], "id");
    EXPECT_EQ(data->lines.front(), 2u);

    // A cut workbook, bytes that are no zip, a zip without a sheet: refused, never a crash.
    for (const std::string& bad : {bytes.substr(0, bytes.size() / 2), std::string("PK\x03\x04 nothing"),
                                   std::string("plain text")}) {
        error.clear();
        EXPECT_FALSE(ReadXlsx(bad, &error));
        EXPECT_FALSE(error.empty());
    }
    // An unsupported extension is refused, and the message names .csv.
    EXPECT_NE(ExportSheet(*sheet, m.dir / "troops.ods").find(".csv"), std::string::npos);
}

} // namespace
