// troops.csv: display names by troop id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/text.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"
#include "tests/core/session/module_test_support.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Troops trp_a, TRP_B, trp_b (the same id in another case) and trp_c, named by their tokens.
TroopTable sampleTroops() {
    TroopTable t;
    const char* ids[] = {"trp_a", "TRP_B", "trp_b", "trp_c"};
    t.gTroopCount = 4;
    // The table holds one entry more than gTroopCount; that last entry is the scratch entry past
    // the counted troops, the same layout the other tests build.
    t.gTroops.resize(5);
    for (int i = 0; i < 4; ++i) {
        t.gTroops[static_cast<std::size_t>(i)].id = ids[i];
        // Each troop gets the token "tok" plus its index ('0' + 2 gives "tok2"). dispName starts
        // as that token, so a troop the CSV never names still reads back its token.
        t.gTroops[static_cast<std::size_t>(i)].name = std::string("tok") + char('0' + i);
        t.gTroops[static_cast<std::size_t>(i)].dispName = t.gTroops[static_cast<std::size_t>(i)].name;
    }
    return t;
}

// A module whose CSV files lie in its own languages/cn_s folder.
struct CsvModule {
    // The environment sits on the temporary folder, and KestHome points to that same folder. With
    // Language "cn_s", the loader looks for languages/cn_s/troops.csv under it, the path that
    // csvPath builds.
    CsvModule() : env(dir.dirText()) {
        env.settings.Language = "cn_s";
        env.settings.KestHome = dir.dirText();
    }
    fs::path csvPath() const { return dir / "languages" / "cn_s" / "troops.csv"; }
    TempDir dir;
    TestEnv env;
};

// Each case gives the gtest name, the file bytes, the four display names expected afterwards, the
// loader's expected result and its expected count of named troops.
struct NamesCase {
    const char* name;
    std::string csv;
    std::vector<std::string> dispNames; // trp_a, TRP_B, trp_b, trp_c afterwards
    bool result;
    // The count is of troops, not lines. In LaterLineWins two lines name trp_a and the count is 1.
    // In MixedLineEnds one trp_b line names both TRP_B and trp_b, so the total is 4.
    int named;
};

class TroopCsvCases : public ::testing::TestWithParam<NamesCase> {};

TEST_P(TroopCsvCases, NamesTheMatchingTroops) {
    CsvModule m;
    writeBytes(m.csvPath(), GetParam().csv);
    TroopTable table = sampleTroops();
    // The count starts at -1, so a loader that never writes it fails every case: each expected
    // count is 0 or more.
    int named = -1;
    EXPECT_EQ(LoadTroopCSVFile(table, m.env.env, "troops.csv", &named), GetParam().result)
        << ::testing::PrintToString(m.env.reports());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(table.gTroops[i].dispName, GetParam().dispNames[i]) << i;
    EXPECT_EQ(named, GetParam().named);
    // Reports are empty exactly when the load succeeds, so the failing case must report something.
    EXPECT_EQ(m.env.reports().empty(), GetParam().result) << ::testing::PrintToString(m.env.reports());
}

// Ids match without regard to case, and fields after the second are ignored. A space before the
// bar makes "trp_a " match nothing. A barless line that matches no id is skipped. An empty name
// after the bar is still set. A leading UTF-8 byte order mark does not spoil the first id.
INSTANTIATE_TEST_SUITE_P(
    Lines, TroopCsvCases,
    ::testing::Values(
        NamesCase{"OneLine", "trp_a|Alpha\r\n", {"Alpha", "tok1", "tok2", "tok3"}, true, 1},
        NamesCase{"CaseIgnoredAndEveryMatchNamed", "TRP_b|Beta", {"tok0", "Beta", "Beta", "tok3"}, true, 2},
        NamesCase{"ExtraFieldsAndBlankLines",
                  "\r\n   \r\ntrp_a|Alpha|x|y\r\n",
                  {"Alpha", "tok1", "tok2", "tok3"},
                  true,
                  1},
        NamesCase{"LaterLineWins", "trp_a|One\r\ntrp_a|Two\r\n", {"Two", "tok1", "tok2", "tok3"}, true, 1},
        NamesCase{"LoneLineFeeds", "trp_a|Alpha\ntrp_c|Gamma\n", {"Alpha", "tok1", "tok2", "Gamma"}, true, 2},
        NamesCase{"MixedLineEnds",
                  "trp_a|Alpha\r\ntrp_c|Gamma\ntrp_b|Beta",
                  {"Alpha", "Beta", "Beta", "Gamma"},
                  true,
                  4},
        NamesCase{"BlankBelongsToTheId", "trp_a |Alpha\r\n", {"tok0", "tok1", "tok2", "tok3"}, true, 0},
        NamesCase{
            "UnknownLineWithoutBar", "hello\r\ntrp_a|Alpha", {"Alpha", "tok1", "tok2", "tok3"}, true, 1},
        NamesCase{"EmptyName", "trp_c|", {"tok0", "tok1", "tok2", ""}, true, 1},
        NamesCase{"ByteOrderMarkAndChinese",
                  "\xEF\xBB\xBFtrp_a|斯瓦迪亚\r\n",
                  {"斯瓦迪亚", "tok1", "tok2", "tok3"},
                  true,
                  1},
        // A line that is a known id without a name stops the reading; names before stay.
        NamesCase{"KnownIdWithoutName",
                  "trp_c|Gamma\r\ntrp_a\r\ntrp_b|Beta",
                  {"tok0", "tok1", "tok2", "Gamma"},
                  false,
                  1}),
    [](const ::testing::TestParamInfo<NamesCase>& p) { return std::string(p.param.name); });

// Once csvMissing is set, the loader returns false without opening the file, so "tok0" stays and
// nothing is reported.
TEST(TroopCsv, NothingIsReadWhileTheNamesAreKnownMissing) {
    CsvModule m;
    writeBytes(m.csvPath(), "trp_a|Alpha\r\n");
    m.env.csvMissing = true;
    TroopTable table = sampleTroops();
    EXPECT_FALSE(LoadTroopCSVFile(table, m.env.env));
    EXPECT_EQ(table.gTroops[0].dispName, "tok0");
    EXPECT_TRUE(m.env.reports().empty());
}

// An empty file fails like a missing one. The label shows the full path: the folder text, then
// languages, cn_s and troops.csv joined by kPathSeparator.
TEST(TroopCsv, AnEmptyFileIsShownInTheMessageLabel) {
    CsvModule m;
    writeBytes(m.csvPath(), "");
    TroopTable table = sampleTroops();
    EXPECT_FALSE(LoadTroopCSVFile(table, m.env.env));
    EXPECT_EQ(m.env.labels.debugMessage, "MSG8 file missing ( " + m.dir.dirText() + "languages" +
                                             kPathSeparator + "cn_s" + kPathSeparator + "troops.csv )");
}

// With no file written, the loader marks csvMissing and two reports follow: first from ModulesFile
// with Err.Number=0, then from LoadTroopCSVFile with Err.Number=53.
TEST(TroopCsv, AMissingFileIsReportedAndMarksTheNamesMissing) {
    CsvModule m;
    TroopTable table = sampleTroops();
    EXPECT_FALSE(LoadTroopCSVFile(table, m.env.env));
    EXPECT_TRUE(m.env.csvMissing);
    const auto reports = m.env.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("Functions:ModulesFile, Err.Number=0 : Error=在Modules的languages目录下"),
              std::string::npos);
    EXPECT_NE(reports[1].find("Functions:LoadTroopCSVFile, Err.Number=53"), std::string::npos);
}

// The names as the rule states them: every line is compared with every troop, in file order,
// so a later line wins; a known id without "|" stops the reading.
std::vector<std::string> namesComparedOneByOne(std::vector<std::string> names,
                                               const std::vector<std::string>& ids,
                                               const std::vector<std::string>& lines, bool& ok) {
    ok = true;
    for (const std::string& line : lines) {
        // A line of spaces only, or an empty line, is skipped; other whitespace is not treated as
        // blank here.
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        // Without a bar, substr(0, npos) takes the whole line as the key. Lowercasing both sides
        // makes the match ignore ASCII case.
        const std::size_t bar = line.find('|');
        const std::string key = foundation::ToLowerAscii(line.substr(0, bar));
        // Every troop is checked, so one line names every troop whose id matches in any case.
        for (std::size_t t = 0; t < ids.size(); ++t) {
            if (foundation::ToLowerAscii(ids[t]) != key) continue;
            // Only a barless line that matches a troop stops the reading, returning the names set
            // so far with ok false. Unmatched barless lines never get here.
            if (bar == std::string::npos) {
                ok = false;
                return names;
            }
            // The name is the text between the first and second bar: "trp_a|n3|extra" gives "n3".
            const std::string rest = line.substr(bar + 1);
            names[t] = rest.substr(0, rest.find('|'));
        }
    }
    return names;
}

// The lookup by id gives what comparing every line with every troop gives, on tables with
// repeated ids in several cases and files with repeated, unknown, blank and nameless lines.
TEST(TroopCsv, TheLookupByIdEqualsComparingEveryLineWithEveryTroop) {
    // The generator has a fixed seed, so every run draws the same 200 tables and files. below(n)
    // takes state bits 8 and up modulo n, giving 0 to n-1.
    std::uint32_t state = 7;
    auto below = [&](std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    // The pool holds the same ids in several cases, so tables get troops that one line names
    // together.
    const std::vector<std::string> idPool = {"trp_a", "TRP_A", "trp_b", "Trp_B", "trp_c", "x"};
    for (int round = 0; round < 200; ++round) {
        TroopTable table;
        std::vector<std::string> ids, names;
        // Between 0 and 7 troops, so empty tables are tried too. The extra entry past the count is
        // the scratch entry.
        table.gTroopCount = static_cast<std::int32_t>(below(8));
        table.gTroops.resize(static_cast<std::size_t>(table.gTroopCount) + 1);
        for (std::int32_t i = 0; i < table.gTroopCount; ++i) {
            TroopRecord& t = table.gTroops[static_cast<std::size_t>(i)];
            t.id = idPool[below(static_cast<std::uint32_t>(idPool.size()))];
            t.dispName = "tok" + std::to_string(i);
            ids.push_back(t.id);
            names.push_back(t.dispName);
        }
        std::vector<std::string> lines;
        std::string csv;
        const std::uint32_t lineCount = below(10);
        for (std::uint32_t l = 0; l < lineCount; ++l) {
            std::string line;
            // Cases 0, 1 and 2 each come up once in eight draws. The default, a named line with an
            // optional third field, takes the other five.
            switch (below(8)) {
            case 0:
                line = "   ";
                break;
            case 1:
                line = "unknown";
                break;
            case 2:
                line = idPool[below(6)];
                break; // no name: stops the reading if known
            default:
                line = idPool[below(6)] + "|n" + std::to_string(l) + (below(2) ? "|extra" : "");
            }
            lines.push_back(line);
            // CRLF and LF ends are mixed at random, and the last line is ended too. The reference
            // model gets the lines without their ends.
            csv += line + (below(2) ? "\r\n" : "\n");
        }
        bool expectedOk = true;
        const std::vector<std::string> expected = namesComparedOneByOne(names, ids, lines, expectedOk);
        foundation::CollectingReporter reporter;
        // The name lookup is called straight on the text, with the loader's label and no count
        // pointer.
        const bool ok =
            ApplyDisplayNames(table.gTroops, table.gTroopCount, csv, reporter, "LoadTroopCSVFile", nullptr);
        ASSERT_EQ(ok, expectedOk) << csv;
        for (std::int32_t i = 0; i < table.gTroopCount; ++i)
            ASSERT_EQ(table.gTroops[static_cast<std::size_t>(i)].dispName,
                      expected[static_cast<std::size_t>(i)])
                << "troop " << i << " in\n"
                << csv;
        // The scratch entry was resized in with an empty dispName and must stay so, even when its
        // id would match.
        EXPECT_EQ(table.gTroops.back().dispName, "") << "the scratch entry is no troop";
    }
}

} // namespace
