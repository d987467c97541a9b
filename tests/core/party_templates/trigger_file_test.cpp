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
#include "core/module/line_file.h"
#include "core/party_templates/dream_team.h"
#include "core/party_templates/dream_team_files.h"
#include "core/party_templates/trigger_file.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

std::string withEnds(const std::vector<std::string>& lines, const std::string& end) {
    std::string s;
    for (const auto& l : lines)
        s += l + end;
    return s;
}

std::string crlf(const std::vector<std::string>& lines) {
    return withEnds(lines, "\r\n");
}

struct Module {
    Module() { reg = PathToUtf8(dir / "Ostrel_Mod.ini"); }
    fs::path triggers() const { return dir / "triggers.txt"; }
    fs::path missions() const { return dir / "mission_templates.txt"; }
    int update(int k, const std::string& text) {
        return updateTriggersFile(triggers(), dir.path(), k, text, clock, reporter);
    }
    int guardsmen(const DreamTeamState& team) {
        return WriteGuardsmen(team, ini, reg, triggers(), dir.path(), clock, reporter);
    }
    bool hasBackup() const { return fs::exists(dir / "backup"); }
    TempDir dir;
    std::string reg;
    foundation::FixedClock clock{fixedTime()};
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini{reporter};
};

DreamTeamState teamOf(const std::vector<int>& troops) {
    DreamTeamState team;
    for (int t : troops) {
        team.gDreamTeam[static_cast<std::size_t>(team.gDreamTeamCount)] = static_cast<std::int16_t>(t);
        team.Dream_list.push_back("x");
        ++team.gDreamTeamCount;
    }
    return team;
}

// The catalogue the converter ships, for reading back what the commands wrote.
pyrnik::ConverterState& shippedCatalogue() {
    static pyrnik::ConverterState state;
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
    std::int32_t pos = 1;
    for (int i = 0; i < 3; ++i)
        pyrnik::ScanWord(line, pos);
    std::vector<std::string> names;
    std::string_view rest = std::string_view(line).substr(static_cast<std::size_t>(pos - 1));
    for (int block = 0; block < 2 && !rest.empty(); ++block) {
        const pyrnik::ConversionResult r = pyrnik::ConvertBlock(state, rest, 5, rep);
        EXPECT_TRUE(r.completed) << r.status << line;
        std::size_t at = 0;
        while (at < r.output.size()) {
            std::size_t e = r.output.find("\r\n", at);
            if (e == std::string::npos) e = r.output.size();
            std::string l = r.output.substr(at, e - at);
            l.erase(0, l.find_first_not_of(" ("));
            names.push_back(l.substr(0, l.find_first_of(",)")));
            at = e + 2;
        }
        rest = rest.substr(std::min(rest.size(), static_cast<std::size_t>(state.gScanPos - 1)));
        names.push_back("|");
    }
    return names;
}

TEST(SpawnTrigger, TheLineAsTheGameReadsIt) {
    EXPECT_EQ(SpawnTriggerLine(0, "24", "20", "64"),
              "0.900000 0.000000 24.000000  2 2310 2 72057594037927938 576460752303423488 2147483678 2 "
              "72057594037927938 20  2 1103 1 64 1100 2 648518346341351424 576460752303423488 ");
    const std::string fifty = SpawnTriggerLine(50, "24", "20", "64");
    const std::size_t first = fifty.find(" 576460752303423538 ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(fifty.rfind(" 576460752303423538 "), first); // the count and the spawn
    EXPECT_EQ(operationNames(fifty),
              (std::vector<std::string>{"store_num_parties_of_template", "neg|ge", "|", "set_spawn_radius",
                                        "spawn_around_party", "|"}));
}

TEST(DreamTeamLines, GuardsmenAndSummonedTeam) {
    const DreamTeamState team = teamOf({5, 12});
    EXPECT_EQ(GuardsmanTriggerLine(team),
              "0.000000 0.000000 100000000.000000  0  2 1610 3 648518346341351424 360287970189639685 1 1610 3 "
              "648518346341351424 360287970189639692 1 ");
    EXPECT_EQ(operationNames(GuardsmanTriggerLine(team)),
              (std::vector<std::string>{"|", "party_add_members", "party_add_members", "|"}));
    const std::string summon = SummonedTeamLine(team);
    EXPECT_EQ(summon.rfind("-22.000000 0.000000 0.000000  13 1106 1 216172782113783916 1700 1 ", 0), 0u);
    EXPECT_EQ(operationNames(summon),
              (std::vector<std::string>{"display_message", "get_player_agent_no", "agent_get_position",
                                        "position_move_x", "set_spawn_position", "spawn_agent",
                                        "get_player_agent_no", "agent_get_team", "agent_set_team", "spawn_agent",
                                        "get_player_agent_no", "agent_get_team", "agent_set_team", "|", "|"}));
    for (const auto& [line, target] : std::vector<std::pair<std::string, bool>>{
             {"-22.000000 0.000000 0.000000  1 1106 1 216172782113783916  0 ", true},
             {"-22.000000 0.000000 0.000000  0  1 1106 1 216172782113783918 ", true},
             {"-22.000000 0.000000 0.000000  1 2075 1 1  0 ", false},
             {"-22.000000 0.000000 0.000000  2 2075 1 1 1106 1 216172782113783916  0 ", false},
             {"-21.000000 0.000000 0.000000  1 1106 1 216172782113783916  0 ", false},
             {"-22.000000 0.000000 0.000000", false}})
        EXPECT_EQ(IsSummonedTeamTarget(line), target) << line;
}

// The same three triggers with every line-end convention, with and without a last line end
// and a final empty line: the new trigger follows the last one and the file comes back CR LF.
TEST(UpdateTriggersFile, AppendsAfterTheLastTriggerWhateverTheLineEnds) {
    const std::vector<std::string> lines{"triggersfile version 1", "2", "0.1 0 1 0 0 ", "0 0 2 0 0 "};
    const std::string expected = crlf({"triggersfile version 1", "3", "0.1 0 1 0 0 ", "0 0 2 0 0 ", "NEW"});
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"CR LF", withEnds(lines, "\r\n")},
        {"LF", withEnds(lines, "\n")},
        {"CR", withEnds(lines, "\r")},
        {"mixed", "triggersfile version 1\n2\r\n0.1 0 1 0 0 \r0 0 2 0 0 \n"},
        {"no last line end", "triggersfile version 1\n2\n0.1 0 1 0 0 \n0 0 2 0 0 "},
        {"final empty line", withEnds(lines, "\r\n") + "\r\n"},
        {"final empty LF lines", withEnds(lines, "\n") + " \n\n"},
    };
    for (const Case& c : cases) {
        Module m;
        writeBytes(m.triggers(), c.bytes);
        EXPECT_EQ(m.update(0, "NEW"), 3) << c.name;
        EXPECT_EQ(readBytes(m.triggers()), expected) << c.name;
        EXPECT_EQ(readBytes(m.dir / "backup" / "2024-01-31_13.05.09_triggers.txt"), c.bytes) << c.name;
        EXPECT_TRUE(m.reporter.reports.empty()) << c.name;
    }
}

TEST(UpdateTriggersFile, ReplaceKeepsEveryOtherLineAndAppendNumbersOnward) {
    const std::vector<std::string> five{"h", "5", "t1", "t2", "t3", "t4", "t5"};
    Module m;
    writeBytes(m.triggers(), crlf(five));
    EXPECT_EQ(m.update(0, "g1"), 6);
    EXPECT_EQ(readBytes(m.triggers()), crlf({"h", "6", "t1", "t2", "t3", "t4", "t5", "g1"}));
    EXPECT_EQ(m.update(6, "g2"), 6);
    EXPECT_EQ(readBytes(m.triggers()), crlf({"h", "6", "t1", "t2", "t3", "t4", "t5", "g2"}));
    EXPECT_EQ(m.update(2, "x"), 2);
    EXPECT_EQ(readBytes(m.triggers()), crlf({"h", "6", "t1", "x", "t3", "t4", "t5", "g2"}));
    // Trigger 9 is not there (the module was rebuilt): the text becomes a new trigger.
    EXPECT_EQ(m.update(9, "y"), 7);
    EXPECT_EQ(readBytes(m.triggers()), crlf({"h", "7", "t1", "x", "t3", "t4", "t5", "g2", "y"}));
    // Nothing to do.
    const std::string before = readBytes(m.triggers());
    EXPECT_EQ(m.update(-1, "z"), -1);
    EXPECT_EQ(m.update(0, ""), -1);
    EXPECT_EQ(readBytes(m.triggers()), before);
    EXPECT_TRUE(m.reporter.reports.empty());
}

// A file whose structure is not the one these commands know is left alone, with a report that
// names it.
TEST(UpdateTriggersFile, RefusesAFileItDoesNotRecognise) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const std::vector<Case> cases{
        {"count not a number", crlf({"h", "two", "a", "b"}), "line 2 is not the number of triggers"},
        {"count with a fraction", crlf({"h", "2.5", "a", "b"}), "line 2 is not the number of triggers"},
        {"header only", "triggersfile version 1\r\n", "line 2 is not the number of triggers"},
        {"one line", "triggersfile version 1 2 a b", "line 2 is not the number of triggers"},
        {"too few triggers", crlf({"h", "3", "a", "b"}), "fewer trigger lines than its count 3"},
        {"a trigger line empty", crlf({"h", "3", "a", "", "b"}), "trigger 2, is empty"},
    };
    for (const Case& c : cases)
        for (int k : {0, 1}) {
            Module m;
            writeBytes(m.triggers(), c.bytes);
            EXPECT_EQ(m.update(k, "NEW"), -1) << c.name;
            EXPECT_EQ(readBytes(m.triggers()), c.bytes) << c.name;
            EXPECT_FALSE(m.hasBackup()) << c.name;
            ASSERT_EQ(m.reporter.reports.size(), 1u) << c.name;
            EXPECT_EQ(m.reporter.reports[0].procedure, "updateTriggersFile");
            EXPECT_NE(m.reporter.reports[0].description.find(PathToUtf8(m.triggers())), std::string::npos);
            EXPECT_NE(m.reporter.reports[0].description.find(c.why), std::string::npos)
                << m.reporter.reports[0].description;
        }
    Module missing;
    EXPECT_EQ(missing.update(0, "NEW"), -1);
    EXPECT_EQ(missing.reporter.reports.at(0).number, "53");
    EXPECT_FALSE(fs::exists(missing.triggers()));
    Module lineBreak;
    writeBytes(lineBreak.triggers(), crlf({"h", "0"}));
    EXPECT_EQ(lineBreak.update(0, "a\r\n9"), -1);
    EXPECT_EQ(readBytes(lineBreak.triggers()), crlf({"h", "0"}));
}

// The write cannot be done (here the backup folder is a file, so no dated copy can be made):
// the file stays as it was, the failure is reported, and the guardsmen store nothing.
TEST(UpdateTriggersFile, AFailedWriteLeavesTheFileAndStoresNoTriggerNumber) {
    Module m;
    const std::string original = crlf({"h", "1", "t1"});
    writeBytes(m.triggers(), original);
    writeBytes(m.dir / "backup", "a file where the folder should be");
    EXPECT_EQ(m.guardsmen(teamOf({8})), -1);
    EXPECT_EQ(readBytes(m.triggers()), original);
    ASSERT_EQ(m.reporter.reports.size(), 1u);
    EXPECT_EQ(m.reporter.reports[0].number, "75");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManTriggerId"), "");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManCount"), "");
}

TEST(Guardsmen, FirstUseAppendsThenTheStoredTriggerIsReplaced) {
    Module m;
    std::vector<std::string> lines{"triggersfile version 1", "40"};
    for (int i = 1; i <= 40; ++i)
        lines.push_back("0.000000 0.000000 " + std::to_string(i) + ".000000  0  0 ");
    writeBytes(m.triggers(), withEnds(lines, "\n"));
    writeBytes(m.dir / "Ostrel_Mod.ini", "[Zeb_Team]\r\nGuardsMan_5=33\r\n");
    EXPECT_EQ(m.guardsmen(teamOf({8, 3, 4, 9, 2, 7})), 41);
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManTriggerId"), "41");
    EXPECT_EQ(m.guardsmen(teamOf({8})), 41);
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManTriggerId"), "41");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsManCount"), "1");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsMan_0"), "8");
    EXPECT_EQ(m.ini.ReadString(m.reg, "Zeb_Team", "GuardsMan_5"), "7"); // beyond the count: kept
    lines[1] = "41";
    lines.push_back(GuardsmanTriggerLine(teamOf({8})));
    const std::string bytes = readBytes(m.triggers());
    EXPECT_EQ(bytes, crlf(lines));
    EXPECT_TRUE(m.reporter.reports.empty()) << ::testing::PrintToString(m.reporter.texts());
    EXPECT_EQ(decodeWhole("triggers.txt", bytes).records, 41);
}

TEST(SummonedTeam, ReplacesEveryTargetLineAndKeepsTheRest) {
    const std::string target1 = "-22.000000 0.000000 0.000000  1 1106 1 216172782113783916  0 ";
    const std::string target2 = "-22.000000 0.000000 0.000000  0  1 1106 1 216172782113783918 ";
    const std::string other = "-22.000000 0.000000 0.000000  1 2075 1 1  0 ";
    const std::string line = SummonedTeamLine(teamOf({5, 12}));
    struct Case {
        const char* name;
        std::string bytes;
        int replaced;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"none", crlf({"m", " 1", other, ""}), 0, crlf({"m", " 1", other, ""})},
        {"one, LF", withEnds({"m", target1, "x"}, "\n"), 1, crlf({"m", line, "x"})},
        {"two, mixed, blank last line", "m\r\n" + target1 + "\n" + other + "\r" + target2 + "\r\n  ", 2,
         crlf({"m", line, other, line})},
    };
    for (const Case& c : cases) {
        Module m;
        writeBytes(m.missions(), c.bytes);
        const SummonedTeamResult r = WriteSummonedTeam(m.missions(), m.dir.path(), line, m.clock, m.reporter);
        EXPECT_TRUE(r.written) << c.name;
        EXPECT_EQ(r.replaced, c.replaced) << c.name;
        EXPECT_EQ(readBytes(m.missions()), c.expected) << c.name;
        EXPECT_EQ(readBytes(m.dir / "backup" / "2024-01-31_13.05.09_mission_templates.txt"), c.bytes);
    }
    Module failing;
    writeBytes(failing.missions(), crlf({"m", target1}));
    writeBytes(failing.dir / "backup", "not a folder");
    const SummonedTeamResult r = WriteSummonedTeam(failing.missions(), failing.dir.path(), line, failing.clock,
                                                   failing.reporter);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(readBytes(failing.missions()), crlf({"m", target1}));
    EXPECT_EQ(failing.reporter.reports.at(0).procedure, "cmdInsertToPartyTemplate_Click");
}

// --- the real modules, when the shared data is at hand ---------------------------------------

fs::path sharedModule(const std::string& name) {
    for (const fs::path& base : {fs::path(OSTREL_SOURCE_DIR) / ".." / "shared",
                                 fs::path(OSTREL_SOURCE_DIR) / ".." / ".." / "shared"}) {
        std::error_code ec;
        const fs::path p = base / "data" / "modules" / name;
        if (fs::is_directory(p, ec)) return p;
    }
    return {};
}

// Byte ranges outside the given lines are the same: the two files split into lines agree
// everywhere but at the changed line numbers (CR LF files stay CR LF).
void expectOnlyLinesChanged(const std::string& before, const std::string& after, std::size_t extraAt,
                            const std::vector<std::size_t>& changed) {
    const LineFile a = LineFile::FromBytes(before);
    const LineFile b = LineFile::FromBytes(after);
    ASSERT_EQ(b.size(), a.size() + (extraAt == std::string::npos ? 0 : 1));
    std::size_t j = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == extraAt) continue;
        const bool isChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
        if (!isChanged) {
            EXPECT_EQ(b.line(i), a.line(j)) << "line " << i;
        }
        EXPECT_EQ(b.lineEnd(i), "\r\n");
        ++j;
    }
}

TEST(RealModules, SpawnTriggerGuardsmenAndSummonedTeamChangeOnlyTheirLines) {
    for (const char* name : {"beggars", "beggars-edition1"}) {
        const fs::path src = sharedModule(name);
        if (src.empty()) GTEST_SKIP() << "../shared/data/modules/" << name << " is not at hand";
        Module m;
        foundation_test::copyAsOwn(src / "triggers.txt", m.triggers());
        foundation_test::copyAsOwn(src / "mission_templates.txt", m.missions());
        const std::string triggers = readBytes(m.triggers());
        const LineFile original = LineFile::FromBytes(triggers);
        const long c = *WholeNumberLine(original.line(1));

        // The spawn trigger of a new template 200, then the guardsmen twice.
        const std::string spawn = SpawnTriggerLine(200, "24", "20", "64");
        ASSERT_EQ(m.update(0, spawn), c + 1) << name;
        ASSERT_EQ(m.guardsmen(teamOf({5, 12})), c + 2) << name;
        ASSERT_EQ(m.guardsmen(teamOf({7})), c + 2) << name;
        const std::string after = readBytes(m.triggers());
        const LineFile written = LineFile::FromBytes(after);
        ASSERT_EQ(written.size(), original.size() + 2);
        EXPECT_EQ(written.line(1), std::to_string(c + 2));
        EXPECT_EQ(written.line(static_cast<std::size_t>(c) + 2), spawn);
        EXPECT_EQ(written.line(static_cast<std::size_t>(c) + 3), GuardsmanTriggerLine(teamOf({7})));
        for (std::size_t i = 0; i < original.size(); ++i)
            if (i != 1) {
                EXPECT_EQ(written.line(i), original.line(i)) << name << " line " << i;
            }
        // Every line of the copy, line ends included, is the original's: the triggers are
        // followed by the two new ones and nothing else.
        EXPECT_EQ(after.substr(0, triggers.find("\r\n") + 2), triggers.substr(0, triggers.find("\r\n") + 2));
        const pyrnik::DecodedFile d = decodeWhole("triggers.txt", after);
        EXPECT_EQ(d.records, c + 2) << name;
        EXPECT_NE(d.text.find("store_num_parties_of_template"), std::string::npos);
        EXPECT_NE(d.text.find("party_add_members"), std::string::npos);

        const std::string missions = readBytes(m.missions());
        const std::string line = SummonedTeamLine(teamOf({5, 12}));
        const SummonedTeamResult r = WriteSummonedTeam(m.missions(), m.dir.path(), line, m.clock, m.reporter);
        ASSERT_TRUE(r.written);
        const LineFile before = LineFile::FromBytes(missions);
        std::vector<std::size_t> targets;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (IsSummonedTeamTarget(before.line(i))) targets.push_back(i);
        EXPECT_EQ(r.replaced, static_cast<int>(targets.size()));
        EXPECT_GT(r.replaced, 0);
        const std::string afterMissions = readBytes(m.missions());
        expectOnlyLinesChanged(missions, afterMissions, std::string::npos, targets);
        const LineFile changed = LineFile::FromBytes(afterMissions);
        for (std::size_t t : targets)
            EXPECT_EQ(changed.line(t), line);
        decodeWhole("mission_templates.txt", afterMissions);
        EXPECT_TRUE(m.reporter.reports.empty()) << ::testing::PrintToString(m.reporter.texts());
        std::cout << name << ": triggers " << c << " -> " << c + 2 << ", summoned team replaced " << r.replaced
                  << " of " << before.size() << " mission template lines\n";
    }
}

} // namespace
