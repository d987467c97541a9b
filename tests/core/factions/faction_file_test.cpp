// factions.txt: reader and writer through the description, byte for byte, and the reader's
// faults.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/factions/faction_description.h"
#include "core/factions/faction_txt.h"
#include "tests/core/module/description_test_support.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

std::string fixtureFactions() {
    return readBytes(fs::path(OSTREL_FIXTURES_DIR) / "factions" / "factions.txt");
}

// The real modules beside the project (OSTREL_SHARED_DATA names another folder).
fs::path sharedModules() {
    if (const char* d = std::getenv("OSTREL_SHARED_DATA")) return fs::path(d) / "modules";
    // Beside the project, or beside the folder of its work trees.
    const fs::path source(OSTREL_SOURCE_DIR);
    for (const fs::path& p : {source.parent_path(), source.parent_path().parent_path()})
        if (fs::exists(p / "shared" / "data" / "modules")) return p / "shared" / "data" / "modules";
    return source.parent_path() / "shared" / "data" / "modules";
}

std::string withLf(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

bool read(FactionTable& table, TestEnv& env, const std::string& bytes) {
    env.tokens.openBytes(bytes);
    return ReadFactions(table, env.tokens, env.reporter, env.progress, "factions.txt");
}

// The source of a case: the fixture or a real module, as it is or with LF line ends.
std::string caseBytes(const std::string& name) {
    const bool lf = name.ends_with("-lf");
    const std::string base = lf ? name.substr(0, name.size() - 3) : name;
    std::string bytes;
    if (base == "fixture") {
        bytes = fixtureFactions();
    } else {
        const fs::path p = sharedModules() / base / "factions.txt";
        if (!fs::exists(p)) return {};
        bytes = readBytes(p);
    }
    return lf ? withLf(bytes) : bytes;
}

class FactionRoundTrip : public ::testing::TestWithParam<const char*> {};

// A save without edits is the file; the whole table written in the layout is the game's own
// layout, so a file as the game's compiler wrote it comes out byte for byte (line ends aside).
TEST_P(FactionRoundTrip, UneditedAndLayoutWritesGiveTheFileBack) {
    const std::string original = caseBytes(GetParam());
    if (original.empty()) GTEST_SKIP() << "no real module " << GetParam();
    TestEnv env;
    FactionTable table;
    ASSERT_TRUE(read(table, env, original)) << ::testing::PrintToString(env.reports());
    ASSERT_GT(table.gFactionCount, 0);
    for (const FactionRecord& f : table.gFactions)
        EXPECT_EQ(f.relations.size(), static_cast<std::size_t>(table.gFactionCount)) << f.id;

    const auto kept = FormatFactionFile(table, env.reporter);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, original);

    const bool lf = std::string(GetParam()).ends_with("-lf");
    FactionTable layout = table;
    layout.source.clear();
    const auto written = FormatFactionFile(layout, env.reporter);
    ASSERT_TRUE(written);
    EXPECT_EQ(lf ? withLf(*written) : *written, original);
    EXPECT_TRUE(env.reports().empty()) << ::testing::PrintToString(env.reports());
}

INSTANTIATE_TEST_SUITE_P(Sources, FactionRoundTrip,
                         ::testing::Values("fixture", "fixture-lf", "beggars", "beggars-lf"),
                         [](const auto& param) {
                             std::string n = param.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(FactionFile, ReadsEveryPartOfAFaction) {
    TestEnv env;
    FactionTable table;
    ASSERT_TRUE(read(table, env, fixtureFactions()));
    ASSERT_EQ(table.gFactionCount, 4);
    const FactionRecord& outlaws = table.gFactions[2];
    EXPECT_EQ(outlaws.id, "fac_outlaws");
    EXPECT_EQ(outlaws.name, "Outlaws");
    EXPECT_EQ(outlaws.dispName, "Outlaws");
    EXPECT_EQ(outlaws.flags, "33280");
    EXPECT_EQ(outlaws.colour, "8947848");
    EXPECT_EQ(outlaws.relations, (std::vector<std::string>{"0.000000", "-0.600000", "0.500000", "-0.050000"}));
    EXPECT_EQ(outlaws.ranks, (std::vector<std::string>{"Cutthroat", "Bandit_Chief"}));
    EXPECT_EQ(table.gFactions[3].flags, "4294967296");
    EXPECT_TRUE(table.gFactions[3].ranks.empty());
}

// Every value of every faction changed alone is saved where the reader finds it again, and
// the other factions keep their bytes.
TEST(FactionFile, EveryValueChangedAloneIsSavedAndReadBack) {
    TestEnv env;
    FactionTable table;
    ASSERT_TRUE(read(table, env, fixtureFactions()));
    std::size_t checked = 0;
    for (std::size_t r = 0; r < static_cast<std::size_t>(table.gFactionCount); ++r) {
        for (std::size_t n = 0;; ++n) {
            FactionTable changed = table;
            ChangeOneValue change(n);
            VisitFaction(change, changed.gFactions[r]);
            if (n >= change.reached) break;
            const std::string what = "faction " + std::to_string(r) + " " + FieldName(*change.field, change.index);
            const auto text = FormatFactionFile(changed, env.reporter);
            ASSERT_TRUE(text) << what;
            FactionTable back;
            ASSERT_TRUE(read(back, env, *text)) << what;
            for (std::size_t i = 0; i < static_cast<std::size_t>(table.gFactionCount); ++i) {
                EXPECT_TRUE(FactionFileValuesEqual(back.gFactions[i], changed.gFactions[i])) << what << ", " << i;
                if (i != r) {
                    EXPECT_EQ(back.source.bytes(back.source.record(i)), table.source.bytes(table.source.record(i)))
                        << what << ", bytes of faction " << i;
                }
            }
            ++checked;
        }
    }
    // id, name, flags, colour, four relations each, and the outlaws' two ranks.
    EXPECT_EQ(checked, 4u * 8u + 2u);
    EXPECT_TRUE(env.reports().empty()) << ::testing::PrintToString(env.reports());
}

// One relation changed: exactly its number changes in the file.
TEST(FactionFile, OneRelationChangedChangesOnlyThatNumber) {
    TestEnv env;
    FactionTable table;
    const std::string original = fixtureFactions();
    ASSERT_TRUE(read(table, env, original));
    table.gFactions[1].relations[2] = "-1.000000";
    const auto text = FormatFactionFile(table, env.reporter);
    ASSERT_TRUE(text);
    std::string expected = original;
    const std::string before = " 0.000000  0.100000  -0.600000  0.000000 ";
    expected.replace(expected.find(before), before.size(), " 0.000000  0.100000  -1.000000  0.000000 ");
    EXPECT_EQ(*text, expected);
}

// A hand-edited row one short or one long is read as the line holds it: the next faction
// stays where it is, and the save keeps the row as it stands.
TEST(FactionFile, ARowOfAnotherLengthIsReadAsItsLineHoldsIt) {
    struct Case {
        const char* name;
        std::string row;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"short", " 0.000000  0.100000  -0.600000 ", 3},
        {"long", " 0.000000  0.100000  -0.600000  0.000000  0.250000 ", 5},
        {"empty", " ", 0},
    };
    for (const Case& c : cases) {
        std::string bytes = fixtureFactions();
        const std::string row = " 0.000000  0.100000  -0.600000  0.000000 ";
        bytes.replace(bytes.find(row), row.size(), c.row);
        TestEnv env;
        FactionTable table;
        ASSERT_TRUE(read(table, env, bytes)) << c.name << ::testing::PrintToString(env.reports());
        EXPECT_EQ(table.gFactions[1].relations.size(), c.length) << c.name;
        EXPECT_EQ(table.gFactions[2].id, "fac_outlaws") << c.name;
        const auto text = FormatFactionFile(table, env.reporter);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(*text, bytes) << c.name;
    }
}

// Damaged files: a clear report, the table marked incomplete, and no text to write.
TEST(FactionFile, DamagedFilesAreReportedAndNeverWritten) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reportPart;
    };
    const std::string good = fixtureFactions();
    const std::vector<Case> cases = {
        {"cut inside a faction", good.substr(0, good.find("fac_outlaws") + 20), "ends inside faction"},
        {"count beyond the file", "factionsfile version 1\r\n999999999\r\nfac_a A 0 0 \r\n 0.0 \r\n0 ",
         "more than the file can hold"},
        {"rank count negative", "factionsfile version 1\r\n1\r\nfac_a A 0 0 \r\n 0.0 \r\n-3 ", "ranks count"},
        {"more than the count", good + "fac_extra Extra 0 0 \r\n 0.0 \r\n0 ", "holds more after its last"},
    };
    for (const Case& c : cases) {
        TestEnv env;
        FactionTable table;
        EXPECT_FALSE(read(table, env, c.bytes)) << c.name;
        EXPECT_TRUE(table.incomplete) << c.name;
        EXPECT_TRUE(containsText(env.reports(), c.reportPart)) << c.name << ::testing::PrintToString(env.reports());
        EXPECT_FALSE(FormatFactionFile(table, env.reporter)) << c.name;
    }
}

// A module without factions.txt is no fault; an empty one is reported and not loaded.
TEST(FactionFile, AMissingFileIsQuietAndAnEmptyOneReported) {
    TempDir dir;
    TestEnv env(dir.dirText());
    FactionTable table;
    EXPECT_EQ(LoadFactionFile(table, env.env), FactionLoad::Missing);
    EXPECT_EQ(table.gFactionCount, -1);
    EXPECT_TRUE(env.reports().empty()) << ::testing::PrintToString(env.reports());

    writeBytes(dir / "factions.txt", "");
    EXPECT_EQ(LoadFactionFile(table, env.env), FactionLoad::Incomplete);
    EXPECT_TRUE(table.incomplete);
    EXPECT_TRUE(containsText(env.reports(), "factions.txt is empty"));
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(env.dialogs.endCalls, 0);

    writeBytes(dir / "factions.txt", fixtureFactions());
    EXPECT_EQ(LoadFactionFile(table, env.env), FactionLoad::Complete);
    EXPECT_EQ(table.gFactionCount, 4);
}

// Display names from factions.csv, by id without regard to case; a missing file is quiet.
TEST(FactionFile, DisplayNamesComeFromFactionsCsv) {
    TempDir dir;
    TestEnv env(dir.dirText());
    FactionTable table;
    writeBytes(dir / "factions.txt", fixtureFactions());
    ASSERT_EQ(LoadFactionFile(table, env.env), FactionLoad::Complete);
    int named = -1;
    EXPECT_FALSE(LoadFactionCSVFile(table, env.env, "factions.csv", &named));
    EXPECT_EQ(named, 0);
    EXPECT_TRUE(env.reports().empty()) << ::testing::PrintToString(env.reports());

    env.settings.Language = "en";
    fs::create_directories(dir / "languages" / "en");
    writeBytes(dir / "languages" / "en" / "factions.csv", "FAC_OUTLAWS|Forest Outlaws\r\nfac_nobody|Nobody\nfac_commoners|Peasants\n");
    EXPECT_TRUE(LoadFactionCSVFile(table, env.env, "factions.csv", &named));
    EXPECT_EQ(named, 2);
    EXPECT_EQ(table.gFactions[2].dispName, "Forest Outlaws");
    EXPECT_EQ(FactionShownName(table.gFactions[1]), "Peasants");
    EXPECT_EQ(FactionShownName(table.gFactions[0]), "No_Faction");
}

TEST(FactionFile, AFieldThatWouldBreakTheLayoutRefusesTheSave) {
    TestEnv env;
    FactionTable table;
    ASSERT_TRUE(read(table, env, fixtureFactions()));
    table.gFactions[3].name = "Kingdom of Vel";
    EXPECT_FALSE(FormatFactionFile(table, env.reporter));
    EXPECT_TRUE(containsText(env.reports(), "faction 3 (fac_kingdom_1): field name is empty or holds a blank"))
        << ::testing::PrintToString(env.reports());
}

} // namespace
