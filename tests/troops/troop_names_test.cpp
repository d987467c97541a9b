// troops.csv: display names by troop id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/session/module_test_support.h"
#include "troops/troop_file.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Troops trp_a, TRP_B, trp_b (the same id in another case) and trp_c, named by their tokens.
TroopTable sampleTroops() {
    // gTroopCount is four while gTroops gets five entries; only the first four receive ids and
    // names, and every case checks only those four.
    TroopTable t;
    const char* ids[] = {"trp_a", "TRP_B", "trp_b", "trp_c"};
    t.gTroopCount = 4;
    t.gTroops.resize(5);
    for (int i = 0; i < 4; ++i) {
        t.gTroops[static_cast<std::size_t>(i)].id = ids[i];
        // Each name is "tok" plus its index digit (index 2 gives "tok2"), so a dispName still
        // equal to its token shows that the CSV left that troop alone.
        t.gTroops[static_cast<std::size_t>(i)].name = std::string("tok") + char('0' + i);
        // dispName starts as a copy of name; the loader writes dispName, and the cases compare it
        // against these tokens.
        t.gTroops[static_cast<std::size_t>(i)].dispName = t.gTroops[static_cast<std::size_t>(i)].name;
    }
    return t;
}

// A module whose CSV files lie in its own languages/cn_s folder.
struct CsvModule {
    // Language and KestHome are set so that the loader's path comes out as
    // dir/languages/cn_s/troops.csv, the same file csvPath() names.
    CsvModule() : env(dir.dirText()) {
        env.settings.Language = "cn_s";
        env.settings.KestHome = dir.dirText();
    }
    // Tests write into this file before loading; a test that writes nothing gets the missing-file
    // path.
    fs::path csvPath() const { return dir / "languages" / "cn_s" / "troops.csv"; }
    // dir is declared before env, so it is constructed first; env's constructor already uses
    // dir.dirText().
    TempDir dir;
    TestEnv env;
};

struct NamesCase {
    const char* name;
    std::string csv;
    std::vector<std::string> dispNames; // trp_a, TRP_B, trp_b, trp_c afterwards
    // Expected return of LoadTroopCSVFile; it also predicts the reports: true means none, false
    // means at least one.
    bool result;
    // Expected count of troops named, not of lines: "LaterLineWins" names trp_a twice and expects
    // 1, while "MixedLineEnds" expects 4 because trp_b matches both TRP_B and trp_b, plus trp_a
    // and trp_c.
    int named;
};

class TroopCsvCases : public ::testing::TestWithParam<NamesCase> {};

TEST_P(TroopCsvCases, NamesTheMatchingTroops) {
    CsvModule m;
    writeBytes(m.csvPath(), GetParam().csv);
    TroopTable table = sampleTroops();
    // -1 is expected by no case, so a loader that never writes the count fails every case.
    int named = -1;
    EXPECT_EQ(LoadTroopCSVFile(table, m.env.env, "troops.csv", &named), GetParam().result)
        << ::testing::PrintToString(m.env.reports());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(table.gTroops[i].dispName, GetParam().dispNames[i]) << i;
    EXPECT_EQ(named, GetParam().named);
    // Ties success to silence: a true result must leave no reports, and a false one must leave
    // some.
    EXPECT_EQ(m.env.reports().empty(), GetParam().result) << ::testing::PrintToString(m.env.reports());
}

// A trailing blank stays part of the id ("trp_a " matches nothing), an unknown line without a bar
// is skipped, and an empty name after the bar still counts.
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

// With csvMissing already set, the loader returns false without reading the file or adding a
// report.
TEST(TroopCsv, NothingIsReadWhileTheNamesAreKnownMissing) {
    CsvModule m;
    writeBytes(m.csvPath(), "trp_a|Alpha\r\n");
    // Set after the file is written, so the file exists and only the flag keeps it unread.
    m.env.csvMissing = true;
    TroopTable table = sampleTroops();
    EXPECT_FALSE(LoadTroopCSVFile(table, m.env.env));
    EXPECT_EQ(table.gTroops[0].dispName, "tok0");
    EXPECT_TRUE(m.env.reports().empty());
}

// The expected path joins dirText() straight to "languages", so it relies on dirText() ending in a
// separator.
TEST(TroopCsv, AnEmptyFileIsShownInTheMessageLabel) {
    CsvModule m;
    writeBytes(m.csvPath(), "");
    TroopTable table = sampleTroops();
    EXPECT_FALSE(LoadTroopCSVFile(table, m.env.env));
    EXPECT_EQ(m.env.labels.debugMessage, "MSG8 file missing ( " + m.dir.dirText() + "languages" +
                                             kPathSeparator + "cn_s" + kPathSeparator + "troops.csv )");
}

// Nothing is written, so the file is absent: two reports in this order, and csvMissing becomes
// true, the flag that makes later loads skip the read.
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

} // namespace
