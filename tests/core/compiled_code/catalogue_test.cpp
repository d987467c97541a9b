// The operation catalogue: definition lines, the word scanner, lookups, the list and table
// texts, and the load's failures.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/foundation/report.h"
#include "tests/core/converter/test_support.h"

namespace pyrnik {
namespace {

using testing::FixturePath;
using testing::RecordingDialogs;
using testing::ScratchDir;
using testing::WriteBytes;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Flattens the catalogue into (py, code) pairs in stored order, so one EXPECT_EQ compares whole
// entry lists, with order and duplicates included.
Entries EntriesOf(const OperationCatalogue& c) {
    Entries e;
    for (const OPInfo& i : c.gOPInfo()) e.emplace_back(i.py, i.code);
    return e;
}

// Loads the bytes into a fresh state and demands a clean load (loaded set, nothing reported); each
// DefinitionLines case compares the returned entries with its expected list.
Entries Load(std::string_view bytes) {
    ConverterState st;
    foundation::CollectingReporter rep;
    const CatalogueLoad r = loadOperationCodeFromBytes(st, bytes, rep);
    EXPECT_TRUE(r.loaded);
    EXPECT_TRUE(rep.reports.empty());
    return EntriesOf(st.catalogue);
}

// name labels the test instance, bytes is the raw file text, and expected lists the entries in
// load order.
struct LineCase {
    const char* name;
    std::string bytes;
    Entries expected;
};

// Keeps test names readable in CTest.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class DefinitionLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(DefinitionLines, GiveTheseEntries) { EXPECT_EQ(Load(GetParam().bytes), GetParam().expected); }

// The cases pin down the parse rules by example: "le = 12" is stored as 2147483680 and "lt = x" as
// 2147483678, so these comparison names get fixed codes whatever is written. In CommentsAndNoise
// only "  # = 3" yields an entry, named "#", because its first word is followed by "=". A line
// whose first word is lhs_operations ends the load, so b in StopLine is never read.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, DefinitionLines,
    ::testing::Values(
        LineCase{"HexModifiers", "neg = 0x80000000\r\nthis_or_next = 0x40000000\r\n",
                 {{"neg", "2147483648"}, {"this_or_next", "1073741824"}}},
        LineCase{"HexUpperPrefixAndLongDigits", "a = 0X1f\r\nb = 0x10000000000000001\r\nc = 0xZZ\r\n",
                 {{"a", "31"}, {"b", "1"}, {"c", "0"}}},
        LineCase{"FixedComparisonCodes", "lt = x\r\nneq = neg|eq\r\nle = 12\r\n",
                 {{"lt", "2147483678"}, {"neq", "2147483679"}, {"le", "2147483680"}}},
        LineCase{"EqualsGluedToName", "name= 5\r\nname =5\r\nname=5\r\n", {{"name", "5"}}},
        LineCase{"RestOfLineIgnored", "op = 7 # seven\r\n", {{"op", "7"}}},
        LineCase{"OtherValuesAsWritten", "alias = party_set_marshall\r\n", {{"alias", "party_set_marshall"}}},
        LineCase{"IndentedDefinitionCounts", "  \tindented = 8\r\n", {{"indented", "8"}}},
        LineCase{"CommentsAndNoise", "# x = 1\r\n  # y = 2\r\n  # = 3\r\n\r\nnot a definition\r\n",
                 {{"#", "3"}}},
        LineCase{"StopLine", "a = 1\r\nlhs_operations = [a,\r\nb = 2\r\n", {{"a", "1"}}},
        LineCase{"StopLineWithGluedEquals", "a = 1\r\nlhs_operations= [a]\r\nb = 2\r\n", {{"a", "1"}}},
        LineCase{"DuplicatesKept", "try_end = 3\r\nend_try = 3\r\ntry_end = 3\r\n",
                 {{"try_end", "3"}, {"end_try", "3"}, {"try_end", "3"}}},
        // Lines end at CR LF, a lone CR or a lone LF alike.
        LineCase{"LoneLfEndsLines", "a = 1\nb = 2\nc = 3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        LineCase{"LoneCrEndsLines", "a = 1\rb = 2\r", {{"a", "1"}, {"b", "2"}}},
        LineCase{"MixedLineEnds", "a = 1\r\n\nb = 2\r\r\nc = 3\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return i.param.name; });

// Removing every CR turns the fixture's CR LF lines into LF lines. The ASSERT_NE proves the
// fixture really held CRs, so the equality below cannot pass trivially.
TEST(Catalogue, LfFileReadsLikeItsCrLfTwin) {
    const std::string crlf = testing::ReadBytes(FixturePath("sample_operations.py"));
    std::string lf;
    for (char c : crlf)
        if (c != '\r') lf += c;
    ASSERT_NE(crlf, lf);
    const Entries a = Load(crlf);
    // The fixture yields 29 entries; the LF copy must give the same list in the same order.
    EXPECT_EQ(a.size(), 29u);
    EXPECT_EQ(Load(lf), a);
}

TEST(Catalogue, ListLinesAndTableText) {
    ConverterState st;
    foundation::CollectingReporter rep;
    const CatalogueLoad r =
        loadOperationCodeFromBytes(st, "try_begin = 1\r\nge = 30\r\nbig = 123456\r\n", rep);
    // List lines pad the code to four digits with leading zeros (1 gives "0001", 30 gives "0030"),
    // while a longer code such as 123456 keeps all its digits.
    EXPECT_EQ(r.listLines, (std::vector<std::string>{"0001 try_begin", "0030 ge", "123456 big"}));
    // Table entries are numbered from 0, with code before py and a blank line after each entry.
    EXPECT_EQ(r.tableText,
              "OPInfo(0).code = \"1\"\r\nOPInfo(0).py = \"try_begin\"\r\n\r\n"
              "OPInfo(1).code = \"30\"\r\nOPInfo(1).py = \"ge\"\r\n\r\n"
              "OPInfo(2).code = \"123456\"\r\nOPInfo(2).py = \"big\"\r\n\r\n");
    EXPECT_EQ(st.catalogue.gOPCount(), 3);
}

// The second load clears the first, so lookupName("1") finds nothing, although "a" had code 1
// before.
TEST(Catalogue, ReloadStartsFromScratch) {
    ConverterState st;
    foundation::CollectingReporter rep;
    loadOperationCodeFromBytes(st, "a = 1\r\nb = 2\r\n", rep);
    loadOperationCodeFromBytes(st, "c = 3\r\n", rep);
    EXPECT_EQ(EntriesOf(st.catalogue), (Entries{{"c", "3"}}));
    EXPECT_EQ(st.catalogue.lookupName("1"), nullptr);
}

// lookupName finds the first entry with the code, then returns the entry right after it instead if
// that one has the same code. With x=1, y=2, z=1, code 1 gives x because y breaks the run. Codes
// compare as text, so "01" never matches "1".
TEST(Catalogue, LookupTakesTheNextEntryWithTheSameCode) {
    struct Case {
        Entries entries;
        const char* code;
        const char* expected;  // nullptr: not found
    };
    const std::vector<Case> cases = {
        {{{"a", "7"}, {"b", "7"}, {"c", "7"}}, "7", "b"},
        {{{"a", "7"}, {"b", "7"}}, "7", "b"},
        {{{"a", "7"}}, "7", "a"},
        {{{"x", "1"}, {"y", "2"}, {"z", "1"}}, "1", "x"},
        {{{"x", "1"}, {"y", "2"}, {"z", "1"}}, "2", "y"},
        {{{"x", "1"}}, "01", nullptr},
    };
    for (const Case& c : cases) {
        OperationCatalogue cat;
        for (const auto& [py, code] : c.entries) cat.add(py, code);
        const std::string* got = cat.lookupName(c.code);
        if (!c.expected) {
            EXPECT_EQ(got, nullptr) << c.code;
        } else {
            ASSERT_NE(got, nullptr) << c.code;
            EXPECT_EQ(*got, c.expected) << c.code;
        }
    }
}

// A second argument of 1 restarts at the start of the text; 0 continues from st.gScanPos, which is
// shared state kept in ConverterState. After a word the position moves past the separators that
// follow it: "ab" leaves 6, the start of "cd", and "cd" skips CR LF to leave 10.
TEST(WordScanner, FollowsTheSharedPosition) {
    ConverterState st;
    foundation::CollectingReporter rep;
    const std::string text = "  ab\t cd\r\nef";
    EXPECT_EQ(GetWordFromStr(st, text, 1, rep), "ab");
    EXPECT_EQ(st.gScanPos, 6);  // after the tab that ended "ab"
    EXPECT_EQ(GetWordFromStr(st, text, 0, rep), "cd");
    EXPECT_EQ(st.gScanPos, 10);
    // The text ends inside the last word: the position stays, the word comes again.
    EXPECT_EQ(GetWordFromStr(st, text, 0, rep), "ef");
    EXPECT_EQ(st.gScanPos, 10);
    EXPECT_EQ(GetWordFromStr(st, text, 0, rep), "ef");
    EXPECT_EQ(GetWordFromStr(st, text, 1, rep), "ab");

    // Ending with a separator: the words after the last one are empty.
    EXPECT_EQ(GetWordFromStr(st, "x ", 1, rep), "x");
    EXPECT_EQ(GetWordFromStr(st, "x ", 0, rep), "");
    EXPECT_EQ(GetWordFromStr(st, "", 0, rep), "");
    EXPECT_TRUE(rep.reports.empty());
}

// An empty path makes the load read header_operations.py from the folder passed as the third
// argument.
TEST(CatalogueFile, EmptyPathReadsFromTheProgramFolder) {
    ScratchDir dir;
    WriteBytes(dir.path() / "header_operations.py", "op = 12\r\n");
    ConverterState st;
    foundation::CollectingReporter rep;
    RecordingDialogs dialogs;
    const CatalogueLoad r = loadOperationCode(st, "", dir.path(), rep, dialogs);
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(EntriesOf(st.catalogue), (Entries{{"op", "12"}}));
    EXPECT_TRUE(rep.reports.empty());
}

// A missing file gives one report in the fixed Err.Number=53 form, and leaves loaded and
// endProgram false. The catalogue keeps its old entry and no end call is made.
TEST(CatalogueFile, MissingFileIsReportedAndKeepsTheCatalogue) {
    ScratchDir dir;
    ConverterState st;
    st.catalogue.add("kept", "1");
    foundation::CollectingReporter rep;
    RecordingDialogs dialogs;
    const CatalogueLoad r = loadOperationCode(st, "", dir.path(), rep, dialogs);
    EXPECT_FALSE(r.loaded);
    EXPECT_FALSE(r.endProgram);
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_EQ(rep.reports[0].text(), "Module1:loadOperationCode, Err.Number=53 : Error=File not found");
    EXPECT_EQ(EntriesOf(st.catalogue), (Entries{{"kept", "1"}}));
    EXPECT_EQ(dialogs.endCalls, 0);
}

// An existing but empty file takes another path: a message dialog naming the path, exactly one end
// call, and endProgram true. The catalogue still holds its single earlier entry.
TEST(CatalogueFile, EmptyFileEndsTheProgramWithItsMessage) {
    ScratchDir dir;
    const auto file = dir.path() / "ops.py";
    WriteBytes(file, "");
    ConverterState st;
    st.catalogue.add("kept", "1");
    foundation::CollectingReporter rep;
    RecordingDialogs dialogs;
    const CatalogueLoad r = loadOperationCode(st, file.string(), dir.path(), rep, dialogs);
    EXPECT_FALSE(r.loaded);
    EXPECT_TRUE(r.endProgram);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"当前目录中并无[" + file.string() + "]文件"});
    EXPECT_EQ(dialogs.endCalls, 1);
    EXPECT_EQ(st.catalogue.gOPCount(), 1);
}

}  // namespace
}  // namespace pyrnik
