// ostrel-cli: roundtrip and info over the fixture modules, exit status, reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/cli/cli.h"
#include "core/foundation/report.h"
#include "core/foundation/files.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// These three tables are the ones every roundtrip and byte comparison below checks.
const char* kFiles[] = {"troops.txt", "item_kinds1.txt", "party_templates.txt"};

// RunCli runs in the constructor body, after both streams are built. Its exit status and the two
// streams' text stay readable as members.
struct CliRun {
    explicit CliRun(const std::vector<std::string>& args) { status = RunCli(args, out, err); }
    int status;
    std::ostringstream out;
    std::ostringstream err;
};

// The parameter is a fixture module name, "classic" or "newer", passed to fixtureModule.
class CliEditions : public ::testing::TestWithParam<const char*> {};

TEST_P(CliEditions, RoundtripWritesEveryFileBackByteForByte) {
    TempDir dir;
    const fs::path module = fixtureModule(GetParam());
    CliRun r({"roundtrip", PathToUtf8(module), PathToUtf8(dir / "out")});
    EXPECT_EQ(r.status, 0) << r.err.str();
    EXPECT_EQ(r.err.str(), "");
    for (const char* f : kFiles)
        EXPECT_EQ(readBytes(dir / "out" / f), readBytes(module / f)) << f;
    // Roundtrip only writes to the output folder, so no settings file may appear beside the module
    // it read.
    EXPECT_FALSE(fs::exists(module / "Ostrel_Mod.ini")); // nothing is written beside the module
}

TEST_P(CliEditions, InfoNamesTheEditionAndCounts) {
    // The expected version and edition text depends on which fixture is read. The counts are the
    // same for both.
    const bool newer = std::string(GetParam()) == "newer";
    CliRun r({"info", PathToUtf8(fixtureModule(GetParam()))});
    EXPECT_EQ(r.status, 0) << r.err.str();
    const std::string out = r.out.str();
    EXPECT_NE(out.find("language: en\n"), std::string::npos) << out;
    EXPECT_NE(
        out.find(newer ? "troops.txt: troopsfile version 2, newer edition (troop images), 4 troops, 3 with "
                         "display names"
                       : "troops.txt: troopsfile version 1, classic edition, 4 troops, 3 with display names"),
        std::string::npos)
        << out;
    EXPECT_NE(
        out.find(newer ? "itemsfile version 3, newer edition (item factions), 5 items, 2 with display names"
                       : "itemsfile version 2, classic edition, 5 items, 2 with display names"),
        std::string::npos)
        << out;
    // The party-template line also reports the line-end style found in the files.
    EXPECT_NE(out.find("4 party templates, 3 with display names, line ends CR LF\n"), std::string::npos) << out;
}

TEST_P(CliEditions, RoundtripKeepsLfFilesAndCanonicalWritesTheLayout) {
    // An LF copy of the module comes back as LF; --canonical writes the layout with CR LF, which
    // the fixtures are in.
    TempDir dir;
    const fs::path module = fixtureModule(GetParam());
    const fs::path lf = dir / "lf";
    for (const char* f : kFiles) {
        std::string bytes = readBytes(module / f);
        // Removes every CR, turning each CR LF of the fixture into a lone LF.
        std::erase(bytes, '\r');
        writeBytes(lf / f, bytes);
    }
    CliRun kept({"roundtrip", PathToUtf8(lf), PathToUtf8(dir / "kept")});
    // The copy has no language folder beside it, so display names are missing and the run ends
    // with 3, yet still writes every table.
    EXPECT_EQ(kept.status, 3) << kept.err.str(); // no display names beside the copy
    CliRun canonical({"roundtrip", PathToUtf8(lf), PathToUtf8(dir / "canonical"), "--canonical"});
    EXPECT_EQ(canonical.status, 3) << canonical.err.str();
    // Without --canonical the LF bytes come back unchanged. With it, the output matches the CR LF
    // fixture byte for byte.
    for (const char* f : kFiles) {
        EXPECT_EQ(readBytes(dir / "kept" / f), readBytes(lf / f)) << f;
        EXPECT_EQ(readBytes(dir / "canonical" / f), readBytes(module / f)) << f;
    }
    CliRun info({"info", PathToUtf8(lf)});
    // The LF copy reports 0 display names and LF line ends, where the fixtures report CR LF.
    EXPECT_NE(info.out.str().find("4 troops, 0 with display names, line ends LF\n"), std::string::npos)
        << info.out.str();
}

// The name generator makes the test names end in the edition, for example
// RoundtripWritesEveryFileBackByteForByte/newer.
INSTANTIATE_TEST_SUITE_P(BothEditions, CliEditions, ::testing::Values("classic", "newer"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

TEST(Cli, BadCommandLinesShowTheUsage) {
    // Covers no arguments, missing operands, an unknown command, an extra operand, a flag without
    // its value, an unknown flag, a flag the command does not take, and a folder that does not
    // exist. Each must end with status 2.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"roundtrip", "a"},
                                                 {"info"},
                                                 {"frob", "x"},
                                                 {"info", "x", "y"},
                                                 {"info", "x", "--language"},
                                                 {"info", "x", "--colour", "red"},
                                                 {"info", "x", "--canonical"},
                                                 {"info", "/no/such/folder"}}) {
        CliRun r(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.str().find("ostrel-cli"), std::string::npos);
    }
}

TEST(Cli, ATableThatCannotBeReadFailsTheRunAndIsNotWritten) {
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
    const fs::path module = game / "Modules" / "newer";
    std::string items = readBytes(module / "item_kinds1.txt");
    // The search text is 16 characters long, and it becomes "Arrows Arrows 20 ". The count after
    // the names goes from 3 to 20, and the load then fails with the subscript error checked below.
    items.replace(items.find("Arrows Arrows 3 "), 16, "Arrows Arrows 20 ");
    writeBytes(module / "item_kinds1.txt", items);
    CliRun r({"roundtrip", PathToUtf8(module), PathToUtf8(dir / "out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.str().find("Functions:LoadItemFile [n=1], Err.Number=9 : Error=Subscript out of range"),
              std::string::npos)
        << r.err.str();
    // The unreadable table is reported and left unwritten, while the readable troop table is still
    // written identical to its source.
    EXPECT_NE(r.err.str().find("item_kinds1.txt not saved"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out" / "item_kinds1.txt"));
    EXPECT_EQ(readBytes(dir / "out" / "troops.txt"), readBytes(module / "troops.txt"));
}

TEST(Cli, MissingDisplayNamesAreReportedWithTheirOwnStatus) {
    TempDir dir;
    const fs::path module = fixtureModule("classic");
    // No language "zz" exists, so display names are missing: status 3, yet all three tables are
    // still written back unchanged.
    CliRun r({"roundtrip", PathToUtf8(module), PathToUtf8(dir / "out"), "--language", "zz"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.str().find("Functions:ModulesFile, Err.Number=0"), std::string::npos) << r.err.str();
    for (const char* f : kFiles)
        EXPECT_EQ(readBytes(dir / "out" / f), readBytes(module / f)) << f;
}

TEST(Cli, TheGameFolderCanBeGiven) {
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
    // After the rename the names exist only under "de", so the count of 3 with display names shows
    // that --game-dir and --language were both used.
    fs::rename(game / "languages" / "en", game / "languages" / "de");
    const std::string module = PathToUtf8(fixtureModule("classic"));
    CliRun r({"info", module, "--game-dir", PathToUtf8(game), "--language", "de"});
    EXPECT_EQ(r.status, 0) << r.err.str();
    EXPECT_NE(r.out.str().find("language: de\n"), std::string::npos);
    EXPECT_NE(r.out.str().find("4 troops, 3 with display names"), std::string::npos) << r.out.str();
}

TEST(Cli, TreeWritesThePageWithItsIconsFromTheTemplateBesideTheProgram) {
    TempDir dir;
    const fs::path program = dir / "bin";
    fs::create_directories(program);
    fs::copy(fs::path(OSTREL_SOURCE_DIR) / "troopsTree", program / "troopsTree", fs::copy_options::recursive);
    const fs::path page = dir / "pages" / "tree.html";
    std::ostringstream out, err;
    // The fourth argument is the program folder, where the troopsTree template was copied.
    const int status = RunCli({"tree", PathToUtf8(fixtureModule("newer")), PathToUtf8(page)}, out, err,
                              PathToUtf8(program));
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(out.str(), "运行完毕，请查看[" + PathToUtf8(page) + "]。\n");
    EXPECT_NE(readBytes(page).find("function TreeNode("), std::string::npos);
    // The icons are copied from the template folder into the page's folder, byte for byte.
    for (const char* icon : {"open.gif", "close.gif", "dian.gif"})
        EXPECT_EQ(readBytes(dir / "pages" / icon), readBytes(program / "troopsTree" / icon)) << icon;

    // Without an output path the page goes beside the template, as the editor's button does.
    std::ostringstream out2, err2;
    // No output path is given here, so the page is written as troopsTree.html inside the template
    // folder.
    EXPECT_EQ(RunCli({"tree", PathToUtf8(fixtureModule("newer"))}, out2, err2, PathToUtf8(program)), 0) << err2.str();
    EXPECT_TRUE(fs::exists(program / "troopsTree" / "troopsTree.html"));
}

TEST(Cli, TreeWithoutTheTemplateFails) {
    TempDir dir;
    std::ostringstream out, err;
    // The program folder given here holds no template, so the run fails with status 1 and no page
    // is written.
    EXPECT_EQ(RunCli({"tree", PathToUtf8(fixtureModule("classic")), PathToUtf8(dir / "tree.html")}, out, err,
                     PathToUtf8(dir / "bin")),
              1);
    EXPECT_NE(err.str().find("Functions:buildTroopTreeFile, Err.Number=53"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir / "tree.html"));
}

// ostrel-cli check: findings one per line or as JSON; 0 without an error, 1 with one, 2 usage.
fs::path faultyModule() {
    return fs::path(OSTREL_FIXTURES_DIR) / "modules" / "check" / "Modules" / "faulty";
}

TEST(CliCheck, NamesEveryFindingAndExitsOneOnErrors) {
    CliRun r({"check", PathToUtf8(faultyModule())});
    EXPECT_EQ(r.status, 1) << r.err.str();
    EXPECT_EQ(r.err.str(), "");
    const std::string out = r.out.str();
    // rfind at position 0 tests that the output begins with this line, so the oversized upgrade
    // target is the first finding printed.
    EXPECT_EQ(out.rfind("error troops.txt record 1 trp_recruit upgrade1 = "
                        "\"431253860093750387671818732036023897804477056020496511111088817831936\": The upgrade "
                        "target is above 32767: no troop can have that number.\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("error troops.txt record 2 trp_footman upgrade1 = \"9\": The upgrade target names no troop"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("warning troops.csv trp_gone line 4 = \"trp_gone|Gone\": "), std::string::npos) << out;
    EXPECT_NE(out.find("\n10 errors, 8 warnings\n"), std::string::npos) << out;
    // 19 line ends: one for each of the 18 findings (10 errors plus 8 warnings) and one for the
    // summary line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 19);
}

TEST(CliCheck, JsonForTools) {
    CliRun r({"check", PathToUtf8(faultyModule()), "--json"});
    EXPECT_EQ(r.status, 1);
    const std::string out = r.out.str();
    // The counts come first in the JSON, and the findings array follows with one finding per line.
    EXPECT_EQ(out.rfind("{\"errors\":10,\"warnings\":8,\"findings\":[\n", 0), 0u) << out;
    EXPECT_NE(out.find("{\"severity\":\"error\",\"table\":\"registry\",\"file\":\"Ostrel_Mod.ini\",\"record\":-1,"
                       "\"id\":\"\",\"field\":\"[Zeb_Team] GuardsMan_1\",\"value\":\"40\",\"kind\":\"dreamTeamTroop\","
                       "\"text\":\"The dream team entry names no troop of troops.txt.\"}"),
              std::string::npos)
        << out;
    // The document ends by closing the array and the object, followed by a single line end.
    EXPECT_EQ(out.substr(out.size() - 3), "]}\n");
}

TEST(CliCheck, WarningsAloneExitZero) {
    // A sibling fixture module beside the faulty one, holding only the stray display-name line.
    CliRun r({"check", PathToUtf8(faultyModule().parent_path() / "warned")});
    EXPECT_EQ(r.status, 0) << r.err.str();
    EXPECT_EQ(r.out.str(), "warning troops.csv trp_gone line 4 = \"trp_gone|Gone\": This display-name line "
                           "names no record of its table.\n0 errors, 1 warnings\n");
}

TEST(CliCheck, AFolderWithoutTheTablesIsNoCleanModule) {
    TempDir dir;
    CliRun r({"check", PathToUtf8(dir.path())});
    EXPECT_EQ(r.status, 1);
    // An empty folder is not reported as clean: the three unread tables are listed, and the run
    // fails with 1.
    EXPECT_EQ(r.out.str(), "0 errors, 0 warnings; not read, so not checked: troops.txt item_kinds1.txt "
                           "party_templates.txt\n");
    EXPECT_NE(r.err.str().find("troops.txt"), std::string::npos) << r.err.str();
}

TEST(CliCheck, UsageErrorsExitTwo) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check"}, {"check", PathToUtf8(dir / "missing")},
          {"check", PathToUtf8(faultyModule()), "--yaml"}, {"check", PathToUtf8(faultyModule()), "extra"}}) {
        CliRun r(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out.str(), "");
        EXPECT_NE(r.err.str().find("usage: ostrel-cli check MODULE_DIR [--json]"), std::string::npos) << r.err.str();
    }
}

// A troop whose upgrade target is no troop: the tree page is still written, the report names
// the troop and its field.
TEST(CliCheck, TheTreeOfAModuleWithBadTargetsIsWritten) {
    TempDir dir;
    const fs::path program = dir / "bin";
    fs::create_directories(program);
    fs::copy(fs::path(OSTREL_SOURCE_DIR) / "troopsTree", program / "troopsTree", fs::copy_options::recursive);
    const fs::path page = dir / "tree.html";
    std::ostringstream out, err;
    // The status is not checked here. ATreeWrittenWithWarningsSucceeds expects 0 for the same run.
    RunCli({"tree", PathToUtf8(faultyModule()), PathToUtf8(page)}, out, err, PathToUtf8(program));
    // The page still holds node5 for the troop that could be placed.
    EXPECT_NE(readBytes(page).find("node5"), std::string::npos); // trp_peasant -> trp_recruit
    EXPECT_NE(err.str().find("Functions:buildTroopTreeFile, Err.Number=6 : Error=Overflow: troop 1 upgrade1"),
              std::string::npos)
        << err.str();
    // The target "9" names no troop, so that link is left out of the page and reported.
    EXPECT_NE(err.str().find("troop 2 upgrade1 \"9\" left out of the tree"), std::string::npos) << err.str();
}

// The offset of the first control byte other than a line end in text, or npos.
std::size_t rawControl(const std::string& text) {
    // Flags every C0 byte except LF, so a CR also counts, as well as DEL. Single bytes of 0x80 and
    // above are not flagged, which is why the tests also search for C1 characters on their own.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
    }
    return std::string::npos;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // A missing search text fails the test but returns the text unchanged, so the remaining steps
    // still run.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A module whose header, names and upgrade texts carry terminal escapes: what info and tree
// print shows them quoted, never raw.
TEST(Cli, ModuleBytesNeverReachTheTerminalRaw) {
    TempDir dir;
    const fs::path module = dir / "m";
    fs::copy(fixtureModule("classic"), module);
    // Inserted without any interpretation. The info run must print it back as \x escapes.
    const std::string escape = "\x1b]0;owned\x07\x1b[2J";
    writeBytes(module / "troops.txt",
               replaced(replaced(readBytes(module / "troops.txt"), "troopsfile version 1",
                                 "troopsfile version" + escape + " 1"),
                        "Swadian_Recruit Swadian_Recruits", "Swadian" + escape + "_Recruit Swadian_Recruits"));
    writeBytes(module / "item_kinds1.txt",
               replaced(readBytes(module / "item_kinds1.txt"), "itemsfile version 2", "itemsfile\x9b version 2"));
    const fs::path program = dir / "bin";
    fs::create_directories(program);
    fs::copy(fs::path(OSTREL_SOURCE_DIR) / "troopsTree", program / "troopsTree", fs::copy_options::recursive);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", PathToUtf8(module)},
          std::vector<std::string>{"tree", PathToUtf8(module), PathToUtf8(dir / "tree.html")},
          std::vector<std::string>{"info", PathToUtf8(module), "--language", "z\x1b[2Jz"}}) {
        SCOPED_TRACE(args[0] + " " + args.back());
        std::ostringstream out, err;
        RunCli(args, out, err, PathToUtf8(program));
        EXPECT_EQ(rawControl(out.str()), std::string::npos) << out.str();
        EXPECT_EQ(rawControl(err.str()), std::string::npos) << err.str();
        // The C1 byte must also not appear re-encoded as UTF-8.
        EXPECT_EQ(out.str().find("\xc2\x9b"), std::string::npos);
        // Only the plain info run is checked for the quoted header text, since the other runs
        // print other things.
        if (args[0] == "info" && args.size() == 2) {
            EXPECT_NE(out.str().find("version\\x1b]0;owned\\x07\\x1b[2J"), std::string::npos) << out.str();
        }
    }
}

// Without display names, the run prints which files were looked for where, once, instead of
// a bare notice.
TEST(Cli, MissingDisplayNamesSayWhereTheyWereLookedFor) {
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
    // With the languages folder gone, display names are missing and the run ends with 3.
    fs::remove_all(game / "languages");
    const fs::path module = game / "Modules" / "classic";
    CliRun r({"info", PathToUtf8(module)});
    EXPECT_EQ(r.status, 3) << r.err.str();
    const std::string err = r.err.str();
    EXPECT_EQ(err.find("message: File missing or empty:\n"), std::string::npos) << err;
    const std::string looked = PathToUtf8(game / "languages" / "en" / "troops.csv");
    const std::size_t first = err.find(looked);
    EXPECT_NE(first, std::string::npos) << err;
    // A search from just past the first match must find nothing, so the looked-for path appears
    // exactly once.
    EXPECT_EQ(err.find(looked, first + 1), std::string::npos) << err;
}

// Every class of control character in an id (C0, C1, a bidi override) and a byte that is no
// UTF-8: the finding line quotes them, the JSON escapes them and carries the id's bytes.
TEST(CliCheck, EachEscapeClassIsQuotedInTextAndEscapedInJson) {
    TempDir dir;
    const fs::path module = dir / "faulty";
    fs::copy(faultyModule(), module);
    // Carries one C0 escape, a C1 character in UTF-8, a bidi override and a 0xff byte, between the
    // two halves of the original id.
    const std::string hostile = "trp_foot\x1b[2J\xc2\x9b\xe2\x80\xae\xff" "man";
    std::string troops = readBytes(module / "troops.txt");
    // Every occurrence is replaced, 11 bytes at a time (the length of trp_footman), so the record
    // and all references to it carry the new id.
    for (std::size_t at; (at = troops.find("trp_footman")) != std::string::npos;)
        troops.replace(at, 11, hostile);
    writeBytes(module / "troops.txt", troops);

    CliRun text({"check", PathToUtf8(module)});
    EXPECT_EQ(text.status, 1);
    const std::string out = text.out.str();
    // In text, each byte outside printable ASCII appears as \x and two hex digits.
    EXPECT_NE(out.find("record 4 trp_foot\\x1b[2J\\xc2\\x9b\\xe2\\x80\\xae\\xffman id = \"2\""), std::string::npos)
        << out;
    CliRun json({"check", PathToUtf8(module), "--json"});
    const std::string doc = json.out.str();
    EXPECT_NE(doc.find("\"record\":4,\"id\":\"trp_foot\\u001b[2J\\u009b\\u202e\\u00ffman\",\"id_raw\":\"" +
                       foundation::HexOfBytes(hostile) + "\",\"field\":\"id\""),
              std::string::npos)
        << doc;
    // All four outputs, across both formats and both streams, must be free of raw control bytes,
    // C1, the override and the 0xff byte.
    for (const std::string& all : {out, doc, text.err.str(), json.err.str()}) {
        EXPECT_EQ(rawControl(all), std::string::npos) << all;
        EXPECT_EQ(all.find("\xc2\x9b"), std::string::npos) << all;
        EXPECT_EQ(all.find("\xe2\x80\xae"), std::string::npos) << all;
        EXPECT_EQ(all.find('\xff'), std::string::npos) << all;
    }
}

// Asked for help, both ways: the usage on the output, status 0.
TEST(Cli, HelpPrintsTheUsage) {
    for (const char* flag : {"--help", "-h"}) {
        CliRun r({flag});
        EXPECT_EQ(r.status, 0) << flag;
        // Help goes to standard output, not standard error, and begins with the roundtrip usage.
        EXPECT_EQ(r.out.str().rfind("usage: ostrel-cli roundtrip", 0), 0u) << r.out.str();
        EXPECT_EQ(r.err.str(), "");
    }
    // Help after a command is also status 0. Its text is not checked here.
    CliRun r({"check", "--help"});
    EXPECT_EQ(r.status, 0);
}

// The tree page is written though some troops could not be placed: warned of, not failed.
TEST(CliCheck, ATreeWrittenWithWarningsSucceeds) {
    TempDir dir;
    const fs::path program = dir / "bin";
    fs::create_directories(program);
    fs::copy(fs::path(OSTREL_SOURCE_DIR) / "troopsTree", program / "troopsTree", fs::copy_options::recursive);
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"tree", PathToUtf8(faultyModule()), PathToUtf8(dir / "tree.html")}, out, err,
                     PathToUtf8(program)),
              0)
        << err.str();
    // The placement warnings are printed to standard error, but the status stays 0 and the page
    // exists.
    EXPECT_FALSE(err.str().empty());
    EXPECT_TRUE(fs::exists(dir / "tree.html"));
}

// A user's file that only looks like a temporary, our own temporaries and the journal of a
// save left open: the read-only commands change none of them and report the save; a roundtrip
// into the module completes it and sweeps only our temporaries.
TEST(Cli, ReadOnlyCommandsChangeNothingAndWritingOnesTouchOnlyTheirOwnFiles) {
    TempDir dir;
    const fs::path module = dir / "m";
    fs::copy(fixtureModule("newer"), module, fs::copy_options::recursive);
    fs::create_directories(dir / "bin");
    fs::copy(fs::path(OSTREL_SOURCE_DIR) / "troopsTree", dir / "bin" / "troopsTree", fs::copy_options::recursive);
    // These two names only look like temporaries. They do not carry the .ostrel-tmp- prefix, and
    // both must survive every run.
    writeBytes(module / "notes.tmp2024_12", "the user's notes");
    writeBytes(module / "troops.txt.tmp5_6", "the user's too");
    writeBytes(module / ".ostrel-tmp-troops.txt.tmp1_2", "left by a kill");
    // A save killed between its renames leaves its journal.
    const std::string troops = readBytes(module / "troops.txt");
    const std::string items = readBytes(module / "item_kinds1.txt");
    foundation::FixedClock clock(std::chrono::system_clock::now());
    // Each try kills the two-file save one step later than the last. The loop stops at the first
    // kill that leaves a journal, and gives up after 200 tries.
    for (int step = 0; step < 200 && !fs::exists(module / ".ostrel-journal"); ++step) {
        foundation::CollectingReporter r;
        foundation::SimulatedKill kill(step);
        foundation::BackupAndReplaceAll(
            {{module / "troops.txt", troops, "save"}, {module / "item_kinds1.txt", items, "save"}}, module, clock, r,
            "Functions");
    }
    // Fatal: without a journal, the unfinished-save checks below would test nothing.
    ASSERT_TRUE(fs::exists(module / ".ostrel-journal"));
    // Written again after the simulated saves, so it holds this text whatever those saves did to
    // it.
    writeBytes(module / ".ostrel-tmp-troops.txt.tmp1_2", "left by a kill");

    // Lists every file under the module with its bytes, sorted by relative path, so two listings
    // compare equal only if nothing was added, removed or changed.
    auto everything = [&] {
        std::vector<std::pair<std::string, std::string>> all;
        for (const auto& e : fs::recursive_directory_iterator(module))
            if (e.is_regular_file()) all.emplace_back(e.path().lexically_relative(module).generic_string(), readBytes(e.path()));
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = everything();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", PathToUtf8(module)}, std::vector<std::string>{"check", PathToUtf8(module)},
          std::vector<std::string>{"tree", PathToUtf8(module), PathToUtf8(dir / "page" / "t.html")}}) {
        SCOPED_TRACE(args[0]);
        std::ostringstream out, err;
        RunCli(args, out, err, PathToUtf8(dir / "bin"));
        // Even the tree run, whose page goes outside the module, must leave every file of the
        // module, the journal included, exactly as before.
        EXPECT_EQ(everything(), before);
        EXPECT_NE(err.str().find("is not finished"), std::string::npos) << err.str();
    }

    std::ostringstream out, err;
    // A roundtrip into the module itself is a writing command. It finishes the journaled save
    // before it writes.
    RunCli({"roundtrip", PathToUtf8(module), PathToUtf8(module)}, out, err);
    EXPECT_NE(err.str().find("was completed"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(module / ".ostrel-journal"));
    // Only the .ostrel-tmp- temporary is swept. The two lookalike files keep their text.
    EXPECT_FALSE(fs::exists(module / ".ostrel-tmp-troops.txt.tmp1_2"));
    EXPECT_EQ(readBytes(module / "notes.tmp2024_12"), "the user's notes");
    EXPECT_EQ(readBytes(module / "troops.txt.tmp5_6"), "the user's too");
    // The completed save plus the roundtrip leave the troop table with the bytes it had before the
    // killed save.
    EXPECT_EQ(readBytes(module / "troops.txt"), troops);
}

// The tree page goes only where it was asked for: a link at that place is refused and what it
// names stays as it was.
TEST(Cli, TreeRefusesALinkAtItsDestination) {
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::copy(fs::path(OSTREL_SOURCE_DIR) / "troopsTree", dir / "bin" / "troopsTree", fs::copy_options::recursive);
    fs::create_directories(dir / "pages");
    writeBytes(dir / "victim", "precious");
    std::error_code ec;
    fs::create_symlink(dir / "victim", dir / "pages" / "tree.html", ec);
    // Where links cannot be made, the test is skipped rather than failed.
    if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
    // A link to a file that does not exist, placed where an icon would be copied.
    fs::create_symlink(dir / "nowhere.gif", dir / "pages" / "open.gif", ec);
    std::ostringstream out, err;
    EXPECT_NE(RunCli({"tree", PathToUtf8(fixtureModule("newer")), PathToUtf8(dir / "pages" / "tree.html")}, out, err,
                     PathToUtf8(dir / "bin")),
              0);
    // The page's place holds a link, so the run fails and the file the link names keeps its text.
    EXPECT_EQ(readBytes(dir / "victim"), "precious");
    EXPECT_NE(err.str().find("is a link to"), std::string::npos) << err.str();
    // An icon's place holding a link (even to nothing) is kept, not written through.
    std::ostringstream out2, err2;
    EXPECT_EQ(RunCli({"tree", PathToUtf8(fixtureModule("newer")), PathToUtf8(dir / "pages" / "other.html")}, out2,
                     err2, PathToUtf8(dir / "bin")),
              0)
        << err2.str();
    // The icon link is left in place, and nothing is created through it.
    EXPECT_FALSE(fs::exists(dir / "nowhere.gif"));
    EXPECT_TRUE(fs::is_symlink(dir / "pages" / "open.gif"));
}

} // namespace

namespace {

using namespace ostrel;
using namespace ostrel_test;

// export, then import of the file unchanged (nothing to do) and with one cell changed (that
// field saved), and the command line's refusals.
TEST(CliSheets, ExportImportDryRunAndOneChangedCell) {
    TempDir dir;
    // The game is copied because the import without --dry-run writes into the module.
    fs::copy(fixtureGame(), dir / "game", fs::copy_options::recursive);
    const fs::path module = dir / "game" / "Modules" / "newer";
    const std::string troopsBefore = readBytes(module / "troops.txt");
    // A dry-run import of an unchanged export reports no change, for both sheet formats.
    for (const char* ext : {".csv", ".xlsx"}) {
        const std::string sheet = PathToUtf8(dir / (std::string("troops") + ext));
        CliRun out({"export", PathToUtf8(module), "troops", sheet});
        ASSERT_EQ(out.status, 0) << out.err.str();
        CliRun in({"import", PathToUtf8(module), "troops", sheet, "--dry-run"});
        EXPECT_EQ(in.status, 0) << in.err.str();
        EXPECT_EQ(in.out.str(), "no change\n");
    }
    EXPECT_EQ(readBytes(module / "troops.txt"), troopsBefore);

    // A sheet with only an id and a level column: one known troop and one id that names no troop.
    foundation_test::writeBytes(dir / "edit.csv", "id,level\r\ntrp_player,9\r\ntrp_nobody,3\r\n");
    CliRun dry({"import", PathToUtf8(module), "troops", PathToUtf8(dir / "edit.csv"), "--dry-run"});
    EXPECT_EQ(dry.status, 4); // the unknown id
    // Each change is reported with its sheet line, field, old value and new value.
    EXPECT_NE(dry.out.str().find("line 2: trp_player level: 0 -> 9\n"), std::string::npos) << dry.out.str();
    EXPECT_NE(dry.out.str().find("line 3: unknown id trp_nobody\n"), std::string::npos) << dry.out.str();
    EXPECT_EQ(readBytes(module / "troops.txt"), troopsBefore);

    CliRun wet({"import", PathToUtf8(module), "troops", PathToUtf8(dir / "edit.csv")});
    // The unknown id still makes the status 4, but the known row is written.
    EXPECT_EQ(wet.status, 4) << wet.err.str();
    const std::string after = readBytes(module / "troops.txt");
    EXPECT_NE(after, troopsBefore);
    // The new level 9 appears in the written troop table.
    EXPECT_NE(after.find("  4 4 4 4 9"), std::string::npos);

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"export", PathToUtf8(module), "parties", "x.csv"},
          std::vector<std::string>{"import", PathToUtf8(module), "troops"},
          std::vector<std::string>{"export", PathToUtf8(module), "troops", "x.csv", "--dry-run"}}) {
        CliRun r(bad);
        EXPECT_EQ(r.status, 2) << bad[2];
    }
    // The troop table itself, given as a sheet, has no id column and fails with 1 rather than a
    // usage error.
    CliRun notSheet({"import", PathToUtf8(module), "troops", PathToUtf8(module / "troops.txt")});
    EXPECT_EQ(notSheet.status, 1);
    EXPECT_NE(notSheet.err.str().find("no column of ids"), std::string::npos) << notSheet.err.str();
}

} // namespace
