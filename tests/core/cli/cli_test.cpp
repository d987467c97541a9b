// ostrel-cli: roundtrip and info over the fixture modules, exit status, reports.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/cli/cli.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

const char* kFiles[] = {"troops.txt", "item_kinds1.txt", "party_templates.txt"};

struct CliRun {
    explicit CliRun(const std::vector<std::string>& args) { status = RunCli(args, out, err); }
    int status;
    std::ostringstream out;
    std::ostringstream err;
};

class CliEditions : public ::testing::TestWithParam<const char*> {};

TEST_P(CliEditions, RoundtripWritesEveryFileBackByteForByte) {
    TempDir dir;
    const fs::path module = fixtureModule(GetParam());
    CliRun r({"roundtrip", PathToUtf8(module), PathToUtf8(dir / "out")});
    EXPECT_EQ(r.status, 0) << r.err.str();
    EXPECT_EQ(r.err.str(), "");
    for (const char* f : kFiles)
        EXPECT_EQ(readBytes(dir / "out" / f), readBytes(module / f)) << f;
    EXPECT_FALSE(fs::exists(module / "Ostrel_Mod.ini")); // nothing is written beside the module
}

TEST_P(CliEditions, InfoNamesTheEditionAndCounts) {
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
    EXPECT_NE(out.find("4 party templates, 3 with display names"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(BothEditions, CliEditions, ::testing::Values("classic", "newer"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

TEST(Cli, BadCommandLinesShowTheUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"roundtrip", "a"},
                                                 {"info"},
                                                 {"frob", "x"},
                                                 {"info", "x", "y"},
                                                 {"info", "x", "--language"},
                                                 {"info", "x", "--colour", "red"},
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
    items.replace(items.find("Arrows Arrows 3 "), 16, "Arrows Arrows 20 ");
    writeBytes(module / "item_kinds1.txt", items);
    CliRun r({"roundtrip", PathToUtf8(module), PathToUtf8(dir / "out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.str().find("Functions:LoadItemFile [n=1], Err.Number=9 : Error=Subscript out of range"),
              std::string::npos)
        << r.err.str();
    EXPECT_NE(r.err.str().find("item_kinds1.txt not saved"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out" / "item_kinds1.txt"));
    EXPECT_EQ(readBytes(dir / "out" / "troops.txt"), readBytes(module / "troops.txt"));
}

TEST(Cli, MissingDisplayNamesAreReportedWithTheirOwnStatus) {
    TempDir dir;
    const fs::path module = fixtureModule("classic");
    CliRun r({"roundtrip", PathToUtf8(module), PathToUtf8(dir / "out"), "--language", "zz"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.str().find("Functions:ModulesFile, Err.Number=0"), std::string::npos) << r.err.str();
    for (const char* f : kFiles)
        EXPECT_EQ(readBytes(dir / "out" / f), readBytes(module / f)) << f;
}

TEST(Cli, TheGameFolderCanBeGiven) {
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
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
    const int status = RunCli({"tree", PathToUtf8(fixtureModule("newer")), PathToUtf8(page)}, out, err,
                              PathToUtf8(program));
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(out.str(), "运行完毕，请查看[" + PathToUtf8(page) + "]。\n");
    EXPECT_NE(readBytes(page).find("function TreeNode("), std::string::npos);
    for (const char* icon : {"open.gif", "close.gif", "dian.gif"})
        EXPECT_EQ(readBytes(dir / "pages" / icon), readBytes(program / "troopsTree" / icon)) << icon;

    // Without an output path the page goes beside the template, as the editor's button does.
    std::ostringstream out2, err2;
    EXPECT_EQ(RunCli({"tree", PathToUtf8(fixtureModule("newer"))}, out2, err2, PathToUtf8(program)), 0) << err2.str();
    EXPECT_TRUE(fs::exists(program / "troopsTree" / "troopsTree.html"));
}

TEST(Cli, TreeWithoutTheTemplateFails) {
    TempDir dir;
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"tree", PathToUtf8(fixtureModule("classic")), PathToUtf8(dir / "tree.html")}, out, err,
                     PathToUtf8(dir / "bin")),
              1);
    EXPECT_NE(err.str().find("Functions:buildTroopTreeFile, Err.Number=53"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir / "tree.html"));
}

// The offset of the first control byte other than a line end in text, or npos.
std::size_t rawControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
    }
    return std::string::npos;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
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
        EXPECT_EQ(out.str().find("\xc2\x9b"), std::string::npos);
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
    fs::remove_all(game / "languages");
    const fs::path module = game / "Modules" / "classic";
    CliRun r({"info", PathToUtf8(module)});
    EXPECT_EQ(r.status, 3) << r.err.str();
    const std::string err = r.err.str();
    EXPECT_EQ(err.find("message: File missing or empty:\n"), std::string::npos) << err;
    const std::string looked = PathToUtf8(game / "languages" / "en" / "troops.csv");
    const std::size_t first = err.find(looked);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(looked, first + 1), std::string::npos) << err;
}

} // namespace
