// triggers.txt and mission_templates.txt as the party template editor writes them: the spawn
// trigger, updateTriggersFile, the guardsmen and the summoned team; the written lines decoded
// with the shipped operation catalogue; the commands on the real modules when they are at hand.

#include <gtest/gtest.h>

#include "tests/core/foundation/temp_dir.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "core/compiled_code/module_decode.h"
#include "core/foundation/files.h"
#include "core/module/line_file.h"
#include "core/party_templates/dream_team.h"
#include "core/party_templates/dream_team_files.h"
#include "core/party_templates/trigger_file.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Tests how the party template editor writes triggers.txt and mission_templates.txt: the spawn
// trigger line, updateTriggersFile appending or replacing one trigger while other lines keep their
// bytes and line ends, the guardsman trigger with its registry keys, and the summoned team lines.
// Module gives each test a temp folder, a registry INI path, a fixed clock and a collecting
// reporter, and calls the writers there. Written files are decoded with the catalogue read from
// header_operations.py, so each write must leave a file that decodes completely. The last test
// repeats the commands on real modules when a shared data folder is found.
std::string withEnds(const std::vector<std::string>& lines, const std::string& end) {
    std::string s;
    for (const auto& l : lines)
        s += l + end;
    return s;
}

// Every line gets CR LF, the last one included.
std::string crlf(const std::vector<std::string>& lines) {
    return withEnds(lines, "\r\n");
}

// One module folder per test; reg is built in the constructor because it needs dir's path.
struct Module {
    Module() { reg = PathToUtf8(dir / "Ostrel_Mod.ini"); }
    fs::path triggers() const { return dir / "triggers.txt"; }
    fs::path missions() const { return dir / "mission_templates.txt"; }
    // k is the 1-based number of the trigger to replace. 0, or a number past the last trigger,
    // appends, and a negative k is refused. The result is the number of the trigger written, or
    // -1.
    int update(int k, const std::string& text) {
        return updateTriggersFile(triggers(), dir.path(), k, text, clock, reporter);
    }
    GuardsmenResult guardsmen(const DreamTeamState& team) {
        return WriteGuardsmen(team, ini, reg, triggers(), dir.path(), clock, reporter);
    }
    bool hasBackup() const { return fs::exists(dir / "backup"); }
    TempDir dir;
    std::string reg;
    // A fixed clock makes backup names predictable, so tests can open a backup by its name.
    foundation::FixedClock clock{fixedTime()};
    foundation::CollectingReporter reporter;
    // Built after reporter, which it uses; member order decides this.
    foundation::IniLayer ini{reporter};
};

DreamTeamState teamOf(const std::vector<int>& troops) {
    DreamTeamState team;
    for (int t : troops) {
        // The team is filled directly, without a troop table or joins. Dream_list only gets
        // placeholders, because only the troop numbers reach the files.
        team.gDreamTeam[static_cast<std::size_t>(team.gDreamTeamCount)] = static_cast<std::int16_t>(t);
        team.Dream_list.push_back("x");
        ++team.gDreamTeamCount;
    }
    return team;
}

// The catalogue the converter ships, for reading back what the commands wrote.
pyrnik::ConverterState& shippedCatalogue() {
    static pyrnik::ConverterState state;
    // The catalogue is loaded once per test program and shared by every test. If loading fails,
    // each later call tries again and reports the failure again.
    static bool loaded = false;
    if (!loaded) {
        foundation::CollectingReporter rep;
        const auto bytes = foundation_test::readBytes(fs::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" /
                                                      "header_operations.py");
        loaded = pyrnik::loadOperationCodeFromBytes(state, bytes, rep).loaded;
        EXPECT_TRUE(loaded);
    }
    return state;
}

// A whole triggers.txt or mission_templates.txt decoded: every declared record read and every
// block converted.
pyrnik::DecodedFile decodeWhole(std::string_view file, const std::string& bytes) {
    foundation::CollectingReporter rep;
    pyrnik::DecodedFile d = pyrnik::DecodeModuleFile(shippedCatalogue(), file, bytes, nullptr, 5, rep);
    // Decoding must be whole: complete, with every declared record read and no block failing.
    EXPECT_TRUE(d.complete) << ::testing::PrintToString(d.problems);
    EXPECT_EQ(d.records, d.declared);
    EXPECT_EQ(d.failedBlocks, 0) << ::testing::PrintToString(d.problems);
    return d;
}

// One trigger line's operation blocks decoded (after its three intervals): the operation names
// of its conditions and of its consequences, in order.
std::vector<std::string> operationNames(const std::string& line) {
    pyrnik::ConverterState& state = shippedCatalogue();
    foundation::CollectingReporter rep;
    // Scan positions count from 1, and the three interval words are skipped first.
    std::int32_t pos = 1;
    for (int i = 0; i < 3; ++i)
        pyrnik::ScanWord(line, pos);
    std::vector<std::string> names;
    // The position is turned back into a 0-based offset, which leaves the condition block at the
    // start of rest.
    std::string_view rest = std::string_view(line).substr(static_cast<std::size_t>(pos - 1));
    // There are at most two blocks: conditions first, then consequences.
    for (int block = 0; block < 2 && !rest.empty(); ++block) {
        const pyrnik::ConversionResult r = pyrnik::ConvertBlock(state, rest, 5, rep);
        EXPECT_TRUE(r.completed) << r.status << line;
        std::size_t at = 0;
        while (at < r.output.size()) {
            std::size_t e = r.output.find("\r\n", at);
            if (e == std::string::npos) e = r.output.size();
            std::string l = r.output.substr(at, e - at);
            // Each output line holds one operation. Leading spaces and "(" are stripped, and the
            // name ends at the first comma or ")".
            l.erase(0, l.find_first_not_of(" ("));
            names.push_back(l.substr(0, l.find_first_of(",)")));
            at = e + 2;
        }
        // ConvertBlock leaves gScanPos, counted from 1, at the end of the block it read, so the
        // next block starts there; min keeps the cut inside rest.
        rest = rest.substr(std::min(rest.size(), static_cast<std::size_t>(state.gScanPos - 1)));
        // A "|" closes each block, so a block with no operations shows as a lone "|", as the
        // guardsman line's empty conditions do.
        names.push_back("|");
    }
    return names;
}

fs::path fixture(const std::string& name) {
    return fs::path(OSTREL_SOURCE_DIR) / "tests" / "fixtures" / "party_templates" / name;
}

// Triggers as the game's compiler writes them, for the small files below.
std::string trig(int i) {
    // A one-trigger line in which i is both the third interval and the last operand, so trig(i)
    // lines are distinct and can be found again in a written file.
    return "0.000000 0.000000 " + std::to_string(i) + ".000000  0  1 2133 2 144115188075855873 " + std::to_string(i) +
           " ";
}

bool backupMade(const Module& m) {
    // An empty backup folder does not count as a backup.
    return fs::exists(m.dir / "backup") && !fs::is_empty(m.dir / "backup");
}

TEST(SpawnTrigger, TheLineAsTheGameReadsIt) {
    // The arguments are template, time, parties and radius; the time of 24 becomes the third
    // interval.
    EXPECT_EQ(SpawnTriggerLine(0, 24, 20, 64),
              "0.900000 0.000000 24.000000  2 2310 2 72057594037927938 576460752303423488 2147483678 2 "
              "72057594037927938 20  2 1103 1 64 1100 2 648518346341351424 576460752303423488 ");
    const std::string fifty = SpawnTriggerLine(50, 24, 20, 64);
    const std::size_t first = fifty.find(" 576460752303423538 ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(fifty.rfind(" 576460752303423538 "), first); // the count and the spawn
    EXPECT_EQ(operationNames(fifty),
              (std::vector<std::string>{"store_num_parties_of_template", "neg|ge", "|", "set_spawn_radius",
                                        "spawn_around_party", "|"}));
    // The line parses as one trigger whose third interval is the spawn time.
    ASSERT_TRUE(ParseTrigger(fifty));
    EXPECT_EQ(ParseTrigger(fifty)->intervals[2], "24.000000");
}

// The spawn trigger is refused before anything is written when the template is not in the
// table or a value is outside the boxes' range: no malformed number reaches the file.
TEST(SpawnTrigger, RefusesATemplateOutsideTheTableAndValuesOutOfRange) {
    struct Case {
        int n, count, time, parties, radius;
        const char* why;
    };
    // Templates count from 0, so template 5 of 5 is outside the table. Time, parties and radius
    // each have their own range, which the report names.
    const std::vector<Case> cases{{5, 5, 24, 20, 64, "template 5 is not in the table of 5"},
                                  {-1, 5, 24, 20, 64, "template -1"},
                                  {4, 5, 0, 20, 64, "NPT_spawn_time 0 is outside 1 to 999"},
                                  {4, 5, 24, 1000, 64, "NPT_num_parties_of_template 1000"},
                                  {4, 5, 24, 20, -64, "NPT_spawn_radius -64"}};
    for (const Case& c : cases) {
        Module m;
        writeBytes(m.triggers(), readBytes(fixture("triggers_lf.txt")));
        // -1 means refused. The check comes before anything is written, so neither the file nor
        // any backup changes.
        EXPECT_EQ(AppendSpawnTrigger(m.triggers(), m.dir.path(), c.n, c.count, c.time, c.parties, c.radius, m.clock,
                                     m.reporter),
                  -1)
            << c.why;
        EXPECT_EQ(readBytes(m.triggers()), readBytes(fixture("triggers_lf.txt")));
        EXPECT_FALSE(backupMade(m));
        ASSERT_EQ(m.reporter.reports.size(), 1u);
        EXPECT_EQ(m.reporter.reports[0].procedure, "cmdAddTrigger_Click");
        EXPECT_NE(m.reporter.reports[0].description.find(c.why), std::string::npos) << m.reporter.reports[0].description;
    }
    Module m;
    writeBytes(m.triggers(), readBytes(fixture("triggers_lf.txt")));
    // The ends of the ranges are accepted (time 999, parties 1, radius 1), and the result is the
    // new trigger's number.
    EXPECT_EQ(AppendSpawnTrigger(m.triggers(), m.dir.path(), 4, 5, 999, 1, 1, m.clock, m.reporter), 4);
    EXPECT_EQ(LineFile::FromBytes(readBytes(m.triggers())).line(5), SpawnTriggerLine(4, 999, 1, 1));
}

TEST(DreamTeamLines, GuardsmenAndSummonedTeam) {
    const DreamTeamState team = teamOf({5, 12});
    // One party_add_members per team troop, in team order, with no conditions.
    EXPECT_EQ(GuardsmanTriggerLine(team),
              "0.000000 0.000000 100000000.000000  0  2 1610 3 648518346341351424 360287970189639685 1 1610 3 "
              "648518346341351424 360287970189639692 1 ");
    EXPECT_EQ(operationNames(GuardsmanTriggerLine(team)),
              (std::vector<std::string>{"|", "party_add_members", "party_add_members", "|"}));
    const std::string summon = SummonedTeamLine(team);
    // The line starts with the -22 interval and a first block of 13 operations; its second block
    // is empty.
    EXPECT_EQ(summon.rfind("-22.000000 0.000000 0.000000  13 1106 1 216172782113783916 1700 1 ", 0), 0u);
    EXPECT_EQ(operationNames(summon),
              (std::vector<std::string>{"display_message", "get_player_agent_no", "agent_get_position",
                                        "position_move_x", "set_spawn_position", "spawn_agent",
                                        "get_player_agent_no", "agent_get_team", "agent_set_team", "spawn_agent",
                                        "get_player_agent_no", "agent_get_team", "agent_set_team", "|", "|"}));
    // Only the first two shapes are targets, each a -22 trigger with a single 1106 operation.
    // Another operation, one placed before it, another first interval, or text that does not end
    // exactly with the trigger are not targets.
    for (const auto& [line, target] : std::vector<std::pair<std::string, bool>>{
             {"-22.000000 0.000000 0.000000  1 1106 1 216172782113783916  0 ", true},
             {"-22.000000 0.000000 0.000000  0  1 1106 1 216172782113783918 ", true},
             {"-22.000000 0.000000 0.000000  1 2075 1 1  0 ", false},
             {"-22.000000 0.000000 0.000000  2 2075 1 1 1106 1 216172782113783916  0 ", false},
             {"-21.000000 0.000000 0.000000  1 1106 1 216172782113783916  0 ", false},
             // The start looks right, but the line is not one whole trigger.
             {"-22.000000 0.000000 0.000000  1 1106 1 216172782113783916  2 ", false},
             {"-22.000000 0.000000 0.000000  1 1106 1 216172782113783916  0  7", false},
             {"-22.000000 0.000000 0.000000", false}})
        EXPECT_EQ(IsSummonedTeamTarget(line), target) << line;
    // The guardsman trigger is known by its operations, not by its place.
    for (const auto& [line, guardsman] : std::vector<std::pair<std::string, bool>>{
             {GuardsmanTriggerLine(team), true},
             {GuardsmanTriggerLine(teamOf({0})), true},
             {"0.000000 0.000000 100000000.000000  0  1 1610 3 648518346341351425 360287970189639685 1 ", false},
             {"0.000000 0.000000 100000000.000000  0  1 1610 3 648518346341351424 360287970189639685 2 ", false},
             {"0.000000 0.000000 100000000.000000  0  1 1610 3 648518346341351424 5 1 ", false},
             {"0.000000 0.000000 100000000.000000  1 31 0  1 1610 3 648518346341351424 360287970189639685 1 ", false},
             {"0.000000 0.000000 24.000000  0  1 1610 3 648518346341351424 360287970189639685 1 ", false},
             {"0.000000 0.000000 100000000.000000  0  0 ", false},
             {trig(1), false}})
        EXPECT_EQ(IsGuardsmanTrigger(line), guardsman) << line;
}

// Appending to the layouts real files have: each line keeps its bytes and its own line end,
// new lines take the file's (its first line's), empty lines stay where they are, and a file
// that separates its triggers by empty lines goes on doing so.
TEST(UpdateTriggersFile, AppendsAfterTheLastTriggerInEveryLayout) {
    // n is the text appended in every case.
    const std::string t1 = trig(1), t2 = trig(2), n = SpawnTriggerLine(3, 24, 20, 64);
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // The new line takes the file's first line end, which in the mixed case is LF, and the count
    // keeps its spaces (" 2 " becomes " 3 "). The new trigger follows the last one after as many
    // empty lines as separate the last two triggers, and whatever followed the last trigger stays
    // after the new one.
    const std::vector<Case> cases{
        {"CR LF", "h\r\n2\r\n" + t1 + "\r\n" + t2 + "\r\n", "h\r\n3\r\n" + t1 + "\r\n" + t2 + "\r\n" + n + "\r\n"},
        {"LF", "h\n2\n" + t1 + "\n" + t2 + "\n", "h\n3\n" + t1 + "\n" + t2 + "\n" + n + "\n"},
        {"CR", "h\r2\r" + t1 + "\r" + t2 + "\r", "h\r3\r" + t1 + "\r" + t2 + "\r" + n + "\r"},
        {"mixed", "h\n2\r\n" + t1 + "\r" + t2 + "\n", "h\n3\r\n" + t1 + "\r" + t2 + "\n" + n + "\n"},
        {"no last line end", "h\n2\n" + t1 + "\n" + t2, "h\n3\n" + t1 + "\n" + t2 + "\n" + n + "\n"},
        {"final empty line", "h\r\n2\r\n" + t1 + "\r\n" + t2 + "\r\n\r\n",
         "h\r\n3\r\n" + t1 + "\r\n" + t2 + "\r\n" + n + "\r\n\r\n"},
        {"empty line after each trigger", "h\r\n2\r\n" + t1 + "\r\n\r\n" + t2 + "\r\n\r\n",
         "h\r\n3\r\n" + t1 + "\r\n\r\n" + t2 + "\r\n\r\n" + n + "\r\n\r\n"},
        {"empty lines everywhere", "h\n\n 2 \n\n" + t1 + "\n\n\n" + t2 + "\n \n",
         "h\n\n 3 \n\n" + t1 + "\n\n\n" + t2 + "\n\n\n" + n + "\n \n"},
        {"no trigger yet", "h\r\n0\r\n\r\n", "h\r\n1\r\n" + n + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        Module m;
        writeBytes(m.triggers(), c.before);
        // Only the file without triggers starts from 0; the others hold two triggers, so the new
        // one is 3.
        const int count = std::string(c.name) == "no trigger yet" ? 1 : 3;
        EXPECT_EQ(m.update(0, n), count) << c.name;
        EXPECT_EQ(readBytes(m.triggers()), c.after) << c.name;
        // The backup holds the file as it was before the write.
        EXPECT_EQ(readBytes(m.dir / "backup" / "2024-01-31_13.05.09_triggers.txt"), c.before) << c.name;
        EXPECT_TRUE(m.reporter.reports.empty()) << c.name << ::testing::PrintToString(m.reporter.texts());
        // The decoder reads exactly count records, so the count line and the appended line agree.
        EXPECT_EQ(decodeWhole("triggers.txt", c.after).records, count) << c.name;
    }
}
TEST(UpdateTriggersFile, ReplaceKeepsEveryOtherLineAndAppendNumbersOnward) {
    // The large real module's layout: an empty line after each trigger.
    std::string bytes = "h\r\n5\r\n";
    // Five triggers, each followed by an empty line.
    for (int i = 1; i <= 5; ++i)
        bytes += trig(i) + "\r\n\r\n";
    Module m;
    writeBytes(m.triggers(), bytes);
    const std::string g1 = GuardsmanTriggerLine(teamOf({1})), g2 = GuardsmanTriggerLine(teamOf({2}));
    auto expect = [&](const std::vector<std::string>& triggers) {
        std::string e = "h\r\n" + std::to_string(triggers.size()) + "\r\n";
        for (const auto& t : triggers)
            e += t + "\r\n\r\n";
        EXPECT_EQ(readBytes(m.triggers()), e);
    };
    // k of 0 appends the text as trigger 6 in the empty-line layout.
    EXPECT_EQ(m.update(0, g1), 6);
    expect({trig(1), trig(2), trig(3), trig(4), trig(5), g1});
    // 6 now names the appended trigger, so it is replaced in place and the count stays at 6.
    EXPECT_EQ(m.update(6, g2), 6);
    expect({trig(1), trig(2), trig(3), trig(4), trig(5), g2});
    // An earlier trigger is replaced by its number, and its neighbours keep their lines.
    EXPECT_EQ(m.update(2, trig(7)), 2);
    expect({trig(1), trig(7), trig(3), trig(4), trig(5), g2});
    // Trigger 9 is not there (the module was rebuilt): the text becomes a new trigger.
    EXPECT_EQ(m.update(9, trig(9)), 7);
    expect({trig(1), trig(7), trig(3), trig(4), trig(5), g2, trig(9)});
    // Nothing to do, or nothing that would change: the file and its backups stay as they are.
    const std::string before = readBytes(m.triggers());
    // Backups are removed so that the checks below can see whether a new one is made.
    fs::remove_all(m.dir / "backup");
    EXPECT_EQ(m.update(-1, trig(1)), -1);
    EXPECT_EQ(m.update(0, ""), -1);
    // Replacing a trigger with the same text still returns its number but writes nothing.
    EXPECT_EQ(m.update(2, trig(7)), 2);
    EXPECT_EQ(readBytes(m.triggers()), before);
    EXPECT_FALSE(backupMade(m));
    EXPECT_TRUE(m.reporter.reports.empty()) << ::testing::PrintToString(m.reporter.texts());
    // All seven triggers decode.
    EXPECT_EQ(decodeWhole("triggers.txt", before).records, 7);
}

// A file whose structure does not read is left alone, with a report that names the file and
// the real cause (its structure; not an access error).
TEST(UpdateTriggersFile, RefusesAFileItDoesNotRecognise) {
    const std::string t1 = trig(1), t2 = trig(2);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
        const char* number;
    };
    // Text that does not read as a number, or that shares a line, gives 13; a file that stops
    // early gives 62.
    const std::vector<Case> cases{
        {"count not a number", crlf({"h", "two", t1, t2}), "line 2: the number of triggers \"two\" is not a whole number",
         "13"},
        {"count with a fraction", crlf({"h", "2.5", t1, t2}), "the number of triggers \"2.5\"", "13"},
        {"header only", "triggersfile version 1\r\n", "the number of triggers is missing", "62"},
        {"one line", "triggersfile version 1 2 " + t1, "the number of triggers is missing", "62"},
        {"empty", "", "the file is empty", "62"},
        {"too few triggers", crlf({"h", "3", t1, "", t2, ""}), "trigger 3 of 3: the file ends before", "62"},
        {"a fractional interval", crlf({"h", "2", t1, "0.900000 0.000000 2.5.000000  0  0 "}),
         "trigger 2 of 2: line 4: an interval \"2.5.000000\" is not a number", "13"},
        {"a word for a count", crlf({"h", "1", "0.9 0 24  x  0 "}), "an operation count \"x\"", "13"},
        {"two triggers on a line", crlf({"h", "2", t1 + t2}), "line 3: trigger 1 shares its line", "13"},
        {"count beside the header", crlf({"h", "1 " + t1}), "line 2: the number of triggers shares its line", "13"},
    };
    for (const Case& c : cases)
        for (int k : {0, 1}) {
            Module m;
            writeBytes(m.triggers(), c.bytes);
            EXPECT_EQ(m.update(k, trig(8)), -1) << c.name;
            EXPECT_EQ(readBytes(m.triggers()), c.bytes) << c.name;
            EXPECT_FALSE(m.hasBackup()) << c.name;
            ASSERT_EQ(m.reporter.reports.size(), 1u) << c.name;
            const auto& r = m.reporter.reports[0];
            EXPECT_EQ(r.procedure, "updateTriggersFile");
            EXPECT_EQ(r.number, c.number) << c.name;
            EXPECT_NE(r.description.find(PathToUtf8(m.triggers())), std::string::npos);
            EXPECT_NE(r.description.find(c.why), std::string::npos) << r.description;
            // The description must not speak of access, because the cause is the file's structure.
            EXPECT_EQ(r.description.find("access"), std::string::npos) << r.description;
        }
    Module missing;
    // A missing file gives 53 and is not created.
    EXPECT_EQ(missing.update(0, trig(1)), -1);
    EXPECT_EQ(missing.reporter.reports.at(0).number, "53");
    EXPECT_FALSE(fs::exists(missing.triggers()));
    // The new text itself must be one well-formed trigger on one line.
    for (const std::string& bad : {std::string("NEW"), t1 + "\r\n9", SpawnTriggerLine(1, 24, 20, 64) + " 7",
                                  std::string("0.900000 0.000000 2.5.000000  0  0 ")}) {
        Module m;
        writeBytes(m.triggers(), crlf({"h", "0"}));
        EXPECT_EQ(m.update(0, bad), -1) << bad;
        EXPECT_EQ(readBytes(m.triggers()), crlf({"h", "0"}));
        EXPECT_EQ(m.reporter.reports.at(0).number, "13");
    }
}

// The write cannot be done (here the backup folder is a file, so no dated copy can be made):
// the file stays as it was, the failure is reported, and the guardsmen keys are put back.
TEST(UpdateTriggersFile, AFailedWriteLeavesTheFileAndStoresNoTriggerNumber) {
    Module m;
    const std::string original = crlf({"h", "1", trig(1)});
    writeBytes(m.triggers(), original);
    // A plain file named backup, standing where the folder should be, blocks the dated copy.
    writeBytes(m.dir / "backup", "a file where the folder should be");
    // The write fails at the backup step, so no trigger number is given, the result is NotWritten
    // and the report is numbered 75.
    const GuardsmenResult r = m.guardsmen(teamOf({8}));
    EXPECT_EQ(r.trigger, -1);
    EXPECT_EQ(r.how, GuardsmenResult::How::NotWritten);
    EXPECT_EQ(readBytes(m.triggers()), original);
    ASSERT_EQ(m.reporter.reports.size(), 1u);
    EXPECT_EQ(m.reporter.reports[0].number, "75");
    // The INI had no such keys before, so after they are put back they read empty.
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManTriggerId"), "");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManCount"), "");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsMan_0"), "");
}

TEST(Guardsmen, FirstUseAppendsThenTheStoredTriggerIsReplaced) {
    Module m;
    // Forty triggers with LF line ends.
    std::vector<std::string> lines{"triggersfile version 1", "40"};
    for (int i = 1; i <= 40; ++i)
        lines.push_back(trig(i));
    writeBytes(m.triggers(), withEnds(lines, "\n"));
    // A stale GuardsMan_5, with no count and no trigger id stored yet.
    writeBytes(m.dir / "Ostrel_Mod.ini", "[Zeb_Team]\r\nGuardsMan_5=33\r\n");
    // No id is stored, so the trigger is appended as 41 and its number is stored.
    GuardsmenResult r = m.guardsmen(teamOf({8, 3, 4, 9, 2, 7}));
    EXPECT_EQ(r.trigger, 41);
    EXPECT_EQ(r.how, GuardsmenResult::How::Appended);
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManTriggerId"), "41");
    // The stored 41 is the guardsman trigger, so it is replaced where it is.
    r = m.guardsmen(teamOf({8}));
    EXPECT_EQ(r.trigger, 41);
    EXPECT_EQ(r.how, GuardsmenResult::How::Replaced);
    EXPECT_EQ(r.stored, 41);
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManTriggerId"), "41");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManCount"), "1");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsMan_0"), "8");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsMan_5"), "7"); // beyond the count: kept
    // The expected file has a count of 41 and the one-troop guardsman line last, with nothing else
    // changed.
    lines[1] = "41";
    lines.push_back(GuardsmanTriggerLine(teamOf({8})));
    const std::string bytes = readBytes(m.triggers());
    EXPECT_EQ(bytes, withEnds(lines, "\n")); // LF stays LF
    EXPECT_TRUE(m.reporter.reports.empty()) << ::testing::PrintToString(m.reporter.texts());
    EXPECT_EQ(decodeWhole("triggers.txt", bytes).records, 41);
}

// The module was recompiled: the stored number now points at the author's own trigger. That
// trigger is never replaced; the guardsman trigger is found where it moved, or appended.
TEST(Guardsmen, ATriggerThatIsNotTheGuardsmanTriggerIsNeverReplaced) {
    const std::string moved = readBytes(fixture("triggers_guardsman_moved.txt"));
    const LineFile original = LineFile::FromBytes(moved);
    {
        Module m;
        writeBytes(m.triggers(), moved);
        // Stored id 2 names a trigger that is not the guardsman trigger.
        writeBytes(m.dir / "Ostrel_Mod.ini", "[Zeb_Team]\r\nGuardsManTriggerId=2\r\n");
        const GuardsmenResult r = m.guardsmen(teamOf({7}));
        EXPECT_EQ(r.how, GuardsmenResult::How::FoundElsewhere);
        EXPECT_EQ(r.stored, 2);
        EXPECT_EQ(r.trigger, 3);
        LineFile expected = original;
        expected.replace(4, GuardsmanTriggerLine(teamOf({7})));
        EXPECT_EQ(readBytes(m.triggers()), expected.bytes());
        EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManTriggerId"), "3");
        // Trigger 2 also uses party_add_members yet stays as it was, so sharing an operation does
        // not make a trigger the guardsman one.
        EXPECT_EQ(operationNames(LineFile::FromBytes(readBytes(m.triggers())).line(3)),
                  (std::vector<std::string>{"|", "party_add_members", "|"})); // the author's, as it was
    }
    {
        // The same file without the guardsman trigger: appended, the author's trigger kept.
        LineFile without = original;
        without.erase(4);
        without.replace(1, "3");
        Module m;
        writeBytes(m.triggers(), without.bytes());
        writeBytes(m.dir / "Ostrel_Mod.ini", "[Zeb_Team]\r\nGuardsManTriggerId=2\r\n");
        const GuardsmenResult r = m.guardsmen(teamOf({7}));
        // With no guardsman trigger found, a new one is appended as 4 and its number is stored.
        EXPECT_EQ(r.how, GuardsmenResult::How::Appended);
        EXPECT_EQ(r.trigger, 4);
        LineFile expected = without;
        expected.replace(1, "4");
        expected.append(GuardsmanTriggerLine(teamOf({7})));
        EXPECT_EQ(readBytes(m.triggers()), expected.bytes());
        EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManTriggerId"), "4");
        EXPECT_EQ(decodeWhole("triggers.txt", readBytes(m.triggers())).records, 4);
    }
}

// The trigger and its registry keys are one transaction: killed at any file step, and the
// module recovered as the next writer does, both files are old or both new.
TEST(Guardsmen, AKillAtAnyStepLeavesTheTriggerAndItsKeysOldOrNewTogether) {
    const std::string triggers = readBytes(fixture("triggers_blank_lines.txt"));
    const std::string ini = "[Zeb_Team]\r\nGuardsManCount=0\r\n";
    // Filled by a run without a kill: the new bytes of both files.
    std::string newTriggers, newIni;
    {
        Module m;
        writeBytes(m.triggers(), triggers);
        writeBytes(m.dir / "Ostrel_Mod.ini", ini);
        ASSERT_EQ(m.guardsmen(teamOf({5, 12})).trigger, 4);
        newTriggers = readBytes(m.triggers());
        newIni = readBytes(m.dir / "Ostrel_Mod.ini");
    }
    bool finished = false;
    // The step rises until a run finishes before its kill step, with a cap of 200.
    for (int step = 0; !finished && step < 200; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Module m;
        writeBytes(m.triggers(), triggers);
        writeBytes(m.dir / "Ostrel_Mod.ini", ini);
        {
            // The write is stopped at file step number step; a step past the last one lets it
            // finish.
            foundation::SimulatedKill kill(step);
            m.guardsmen(teamOf({5, 12}));
            finished = !kill.happened();
        }
        // Recovery runs as the next writer would run it; afterwards both files must be wholly old
        // or wholly new.
        foundation::RecoverInterruptedSave(m.dir.path(), m.reporter, "PTForm", "test");
        const bool oldOnes = readBytes(m.triggers()) == triggers && readBytes(m.dir / "Ostrel_Mod.ini") == ini;
        const bool newOnes = readBytes(m.triggers()) == newTriggers && readBytes(m.dir / "Ostrel_Mod.ini") == newIni;
        EXPECT_TRUE(oldOnes || newOnes);
    }
    // The loop must reach a step past the last one within 200 tries, or some steps went untested.
    EXPECT_TRUE(finished);
}

// A registry INI that cannot be written: the guardsmen are refused before triggers.txt is
// touched, however often the command is used; once it can be written again, one trigger.
TEST(Guardsmen, AReadOnlyRegistryIniLeavesTriggersAsTheyWere) {
    Module m;
    const std::string original = readBytes(fixture("triggers_blank_lines.txt"));
    writeBytes(m.triggers(), original);
    writeBytes(m.dir / "Ostrel_Mod.ini", "[Zeb_Team]\r\nGuardsManCount=0\r\n");
    // The INI is read-only for everyone, so writes to it fail.
    fs::permissions(m.dir / "Ostrel_Mod.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Two presses, each refused before triggers.txt changes and without a backup being made.
    for (int press = 0; press < 2; ++press) {
        const GuardsmenResult r = m.guardsmen(teamOf({5, 12}));
        EXPECT_EQ(r.trigger, -1);
        EXPECT_EQ(readBytes(m.triggers()), original);
        EXPECT_FALSE(m.hasBackup());
    }
    ASSERT_EQ(m.reporter.reports.size(), 2u);
    EXPECT_NE(m.reporter.reports[0].description.find("triggers.txt not changed"), std::string::npos);
    EXPECT_EQ(readBytes(m.dir / "Ostrel_Mod.ini"), "[Zeb_Team]\r\nGuardsManCount=0\r\n");

    fs::permissions(m.dir / "Ostrel_Mod.ini", fs::perms::owner_write, fs::perm_options::add);
    // The INI layer is told to drop what it holds before the next use.
    m.ini.invalidate();
    // The first use appends trigger 4, and the second replaces it, so the number stays 4.
    EXPECT_EQ(m.guardsmen(teamOf({5, 12})).trigger, 4);
    EXPECT_EQ(m.guardsmen(teamOf({5, 12})).trigger, 4);
    // Even with the stored number lost, the next use finds the trigger instead of adding one.
    EXPECT_TRUE(m.ini.WriteString(m.reg, "Zeb_Team", "GuardsManTriggerId", ""));
    // The trigger is found by its content and replaced with the one-troop line.
    EXPECT_EQ(m.guardsmen(teamOf({6})).how, GuardsmenResult::How::FoundElsewhere);
    const std::string after = readBytes(m.triggers());
    // The one character after the header line, which is the count, becomes 4, and one guardsman
    // line is appended with its empty line, so three uses left exactly one trigger.
    EXPECT_EQ(after, original.substr(0, original.find("\r\n") + 2) + "4" +
                         original.substr(original.find("\r\n") + 3) + GuardsmanTriggerLine(teamOf({6})) +
                         "\r\n\r\n");
    EXPECT_EQ(decodeWhole("triggers.txt", after).records, 4);
}

TEST(SummonedTeam, ReplacesEveryTargetLineAndKeepsTheRest) {
    const std::string line = SummonedTeamLine(teamOf({5, 12}));
    const std::string fixtureBytes = readBytes(fixture("mission_templates_blank_lines.txt"));
    const std::string target1 = "-22.000000 0.000000 0.000000  1 1106 1 216172782113783916  0 ";
    const std::string target2 = "-22.000000 0.000000 0.000000  0  1 1106 1 216172782113783918 ";
    auto replaced = [&](std::string bytes) {
        // Each target's first occurrence is replaced by the summoned line, which builds the
        // expected bytes.
        for (const std::string& t : {target1, target2})
            bytes.replace(bytes.find(t), t.size(), line);
        return bytes;
    };
    std::string crlfBytes;
    // A CR LF copy of the LF fixture.
    for (char c : fixtureBytes)
        crlfBytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        const char* name;
        std::string bytes;
        int replaced;
        std::string expected;
    };
    // One mission template whose -22 trigger starts with another operation, so the file holds no
    // target.
    const std::string noTarget = "missionsfile version 1\r\n 1\r\nmst_a a 0  -1\r\nA \r\n0\r\n1\r\n"
                                 "-22.000000 0.000000 0.000000  1 2075 1 1  0 \r\n";
    const std::vector<Case> cases{
        {"LF, empty lines between triggers", fixtureBytes, 2, replaced(fixtureBytes)},
        {"CR LF", crlfBytes, 2, replaced(crlfBytes)},
        {"no target", noTarget, 0, noTarget},
    };
    for (const Case& c : cases) {
        Module m;
        writeBytes(m.missions(), c.bytes);
        const SummonedTeamResult r = WriteSummonedTeam(m.missions(), m.dir.path(), line, m.clock, m.reporter);
        EXPECT_TRUE(r.ok) << c.name;
        // The file is written, and a backup made, only when at least one line was replaced.
        EXPECT_EQ(r.written, c.replaced > 0) << c.name;
        EXPECT_EQ(r.replaced, c.replaced) << c.name;
        EXPECT_EQ(readBytes(m.missions()), c.expected) << c.name;
        EXPECT_EQ(backupMade(m), c.replaced > 0) << c.name;
        EXPECT_TRUE(m.reporter.reports.empty()) << c.name << ::testing::PrintToString(m.reporter.texts());
        decodeWhole("mission_templates.txt", c.expected);
        // Again: the lines already hold the team, so nothing is written.
        fs::remove_all(m.dir / "backup");
        const SummonedTeamResult again = WriteSummonedTeam(m.missions(), m.dir.path(), line, m.clock, m.reporter);
        EXPECT_TRUE(again.ok);
        EXPECT_FALSE(again.written);
        EXPECT_FALSE(backupMade(m));
    }
    // A file that does not read as mission templates: refused, naming the place.
    Module bad;
    std::string broken = fixtureBytes;
    // The trigger count of a mission template, 2, becomes "two", so the file no longer reads.
    broken.replace(broken.find("\n2\n"), 3, "\ntwo\n");
    writeBytes(bad.missions(), broken);
    const SummonedTeamResult r = WriteSummonedTeam(bad.missions(), bad.dir.path(), line, bad.clock, bad.reporter);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(readBytes(bad.missions()), broken);
    EXPECT_FALSE(bad.hasBackup());
    ASSERT_EQ(bad.reporter.reports.size(), 1u);
    EXPECT_EQ(bad.reporter.reports[0].number, "13");
    EXPECT_NE(bad.reporter.reports[0].description.find("line 7: mission template 0's trigger count \"two\""),
              std::string::npos)
        << bad.reporter.reports[0].description;

    Module failing;
    writeBytes(failing.missions(), fixtureBytes);
    // A file blocks the backup folder, so the write fails and the file keeps its bytes.
    writeBytes(failing.dir / "backup", "not a folder");
    const SummonedTeamResult f = WriteSummonedTeam(failing.missions(), failing.dir.path(), line, failing.clock,
                                                   failing.reporter);
    EXPECT_FALSE(f.ok);
    EXPECT_FALSE(f.written);
    EXPECT_EQ(readBytes(failing.missions()), fixtureBytes);
    EXPECT_EQ(failing.reporter.reports.at(0).procedure, "cmdInsertToPartyTemplate_Click");
}

// --- the real modules, when the shared data is at hand ---------------------------------------

fs::path sharedModule(const std::string& name) {
    // The shared data is looked for in ../shared and ../../shared beside the source tree; an empty
    // path means it was not found.
    for (const fs::path& base : {fs::path(OSTREL_SOURCE_DIR) / ".." / "shared",
                                 fs::path(OSTREL_SOURCE_DIR) / ".." / ".." / "shared"}) {
        // The error_code keeps is_directory from throwing on a path it cannot reach.
        std::error_code ec;
        const fs::path p = base / "data" / "modules" / name;
        if (fs::is_directory(p, ec)) return p;
    }
    return {};
}

// The real module in three layouts: as shipped (CR LF), LF only, and with an empty line after
// each trigger (as a large real module has it).
std::string relaid(const std::string& bytes, const std::string& layout) {
    // CR LF is the shipped layout, so those bytes are returned as they are.
    if (layout == "CR LF") return bytes;
    const LineFile f = LineFile::FromBytes(bytes);
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        out += f.line(i) + "\n";
        // Lines from index 2 on, the triggers after the header and count, each get an empty line
        // after them.
        if (layout == "empty line after each" && i >= 2) out += "\n";
    }
    return out;
}

// The lines of after are those of before with the given lines (numbers in after) changed or
// added; every other line has its bytes and its line end.
void expectOnlyLinesChanged(const std::string& before, const std::string& after, const std::vector<std::size_t>& added,
                            const std::vector<std::size_t>& changed, const std::string& name) {
    // j walks the lines of before while i walks after; an added line does not advance j.
    const LineFile a = LineFile::FromBytes(before);
    const LineFile b = LineFile::FromBytes(after);
    ASSERT_EQ(b.size(), a.size() + added.size()) << name;
    std::size_t j = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (std::find(added.begin(), added.end(), i) != added.end()) {
            // An added line must end the way the old file ends new lines.
            EXPECT_EQ(b.lineEnd(i), a.newLineEnd()) << name << " line " << i;
            continue;
        }
        if (std::find(changed.begin(), changed.end(), i) == changed.end()) {
            // A changed line may differ in its text but must still keep its old line end, checked
            // below.
            EXPECT_EQ(b.line(i), a.line(j)) << name << " line " << i;
        }
        EXPECT_EQ(b.lineEnd(i), a.lineEnd(j)) << name << " line " << i;
        ++j;
    }
}

TEST(RealModules, SpawnTriggerGuardsmenAndSummonedTeamChangeOnlyTheirLines) {
    for (const char* name : {"beggars", "beggars-edition1"})
        for (const std::string layout : {"CR LF", "LF", "empty line after each"}) {
            const fs::path src = sharedModule(name);
            // GTEST_SKIP ends the whole test, so no later module or layout runs either.
            if (src.empty()) GTEST_SKIP() << "../shared/data/modules/" << name << " is not at hand";
            const std::string what = std::string(name) + ", " + layout;
            Module m;
            const std::string triggers = relaid(readBytes(src / "triggers.txt"), layout);
            // Mission templates get only LF or CR LF; the empty-line layout is used for triggers
            // alone.
            const std::string missions = relaid(readBytes(src / "mission_templates.txt"), layout == "LF" ? "LF" : "CR LF");
            writeBytes(m.triggers(), triggers);
            writeBytes(m.missions(), missions);
            const LineFile original = LineFile::FromBytes(triggers);
            const long c = *WholeNumberLine(original.line(1));
            const std::size_t step = layout == "empty line after each" ? 2 : 1;

            // The spawn trigger of a new template 200, then the guardsmen twice.
            ASSERT_EQ(AppendSpawnTrigger(m.triggers(), m.dir.path(), 200, 201, 24, 20, 64, m.clock, m.reporter), c + 1)
                << what;
            // The first guardsmen call appends trigger c+2, and the second, with another team,
            // replaces that same trigger.
            ASSERT_EQ(m.guardsmen(teamOf({5, 12})).trigger, c + 2) << what;
            ASSERT_EQ(m.guardsmen(teamOf({7})).trigger, c + 2) << what;
            const std::string after = readBytes(m.triggers());
            const LineFile written = LineFile::FromBytes(after);
            // The spawn trigger's line (after an empty line when each trigger has one after it).
            const std::size_t last = 2 + static_cast<std::size_t>(c) * step;
            std::vector<std::size_t> added{last, last + step};
            // In the empty-line layout each new trigger also brings one empty line, so four lines
            // are added.
            if (step == 2) added = {last - 1, last, last + 1, last + 2};
            // Apart from the added lines, only the count line changes.
            expectOnlyLinesChanged(triggers, after, added, {1}, what);
            EXPECT_EQ(written.line(1), std::to_string(c + 2));
            EXPECT_EQ(written.line(last), SpawnTriggerLine(200, 24, 20, 64)) << what;
            EXPECT_EQ(written.line(last + step), GuardsmanTriggerLine(teamOf({7}))) << what;
            const pyrnik::DecodedFile d = decodeWhole("triggers.txt", after);
            EXPECT_EQ(d.records, c + 2) << what;
            EXPECT_NE(d.text.find("store_num_parties_of_template"), std::string::npos);
            EXPECT_NE(d.text.find("party_add_members"), std::string::npos);

            const std::string line = SummonedTeamLine(teamOf({5, 12}));
            const SummonedTeamResult r = WriteSummonedTeam(m.missions(), m.dir.path(), line, m.clock, m.reporter);
            ASSERT_TRUE(r.ok) << what;
            const LineFile before = LineFile::FromBytes(missions);
            std::vector<std::size_t> targets;
            for (std::size_t i = 0; i < before.size(); ++i)
                if (IsSummonedTeamTarget(before.line(i))) targets.push_back(i);
            EXPECT_EQ(r.replaced, static_cast<int>(targets.size()));
            EXPECT_GT(r.replaced, 0);
            const std::string afterMissions = readBytes(m.missions());
            expectOnlyLinesChanged(missions, afterMissions, {}, targets, what);
            const LineFile changed = LineFile::FromBytes(afterMissions);
            for (std::size_t t : targets)
                EXPECT_EQ(changed.line(t), line);
            decodeWhole("mission_templates.txt", afterMissions);
            EXPECT_TRUE(m.reporter.reports.empty()) << ::testing::PrintToString(m.reporter.texts());
            // Printed for information only; the checks come before it.
            std::cout << what << ": triggers " << c << " -> " << c + 2 << ", summoned team replaced " << r.replaced
                      << " of " << before.size() << " mission template lines\n";
        }
}

} // namespace
