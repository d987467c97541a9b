// pyrnik-cli with names: the whole-module command on the demo module and on the fixture
// module, and --names for the block and scripts commands.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/converter/cli.h"
#include "test_support.h"

namespace pyrnik {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;

// Each test gets its own scratch folder and streams. run clears out and err first, so says and
// out.str() see only the latest command.
class ModuleCli : public ::testing::Test {
protected:
    // stdinText feeds the block commands, and the module commands ignore it. The last RunCli
    // argument is the folder where a default header_operations.py is looked for.
    int run(std::vector<std::string> args, const std::string& stdinText = "") {
        std::istringstream in(stdinText);
        out.str("");
        err.str("");
        return RunCli(args, in, out, err, Source() / "apps" / "pyrnik");
    }
    static std::filesystem::path Source() { return OSTREL_SOURCE_DIR; }
    static std::filesystem::path Fixture() {
        return std::filesystem::path(OSTREL_FIXTURES_DIR) / "compiled_code" / "module";
    }
    bool says(const std::string& text) const { return err.str().find(text) != std::string::npos; }

    ScratchDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ModuleCli, DecodesWhatTheDemoModuleHoldsAndListsTheRest) {
    const auto target = dir.path() / "out" / "decoded";  // created when missing
    // The target is two levels under the scratch folder and does not exist beforehand.
    EXPECT_EQ(run({"module", (Source() / "demo" / "Modules" / "Demo").string(), target.string()}), 0) << err.str();
    for (const char* f : {"scripts.py", "triggers.py", "menus.py", "mission_templates.py", "item_kinds1.py"})
        EXPECT_TRUE(std::filesystem::is_regular_file(target / f)) << f;
    EXPECT_FALSE(std::filesystem::exists(target / "conversation.py"));  // the demo has no dialogs
    const std::string scripts = ReadBytes(target / "scripts.py");
    // rfind with position 0 is a starts-with test: scripts.py must open with the list and
    // game_start as its first entry.
    EXPECT_EQ(scripts.rfind("scripts = [\n    (\"game_start\", [\n", 0), 0u) << scripts;
    EXPECT_NE(scripts.find("\"trp_player\""), std::string::npos);
    // "[1/5]" gives a position and a total, and five .py files are checked above.
    EXPECT_TRUE(says("[1/5] scripts.txt"));  // progress
    EXPECT_TRUE(says("read for names only: factions.txt, party_templates.txt, troops.txt"));
    EXPECT_TRUE(says("not decoded (not known): module.ini"));
    EXPECT_TRUE(says("variables.txt not found"));  // the demo names no variables
    // The module command reports only on stderr, so stdout stays empty.
    EXPECT_EQ(out.str(), "");
}

TEST_F(ModuleCli, TheFixtureModuleNamesEveryReference) {
    EXPECT_EQ(run({"module", Fixture().string(), dir.path().string()}), 0) << err.str();
    EXPECT_TRUE(says("0 kept their number"));
    // Counting directory entries checks that the fixture gives exactly 11 output files in the
    // otherwise empty scratch folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              11);
    EXPECT_NE(ReadBytes(dir.path() / "conversation.py").find("[plyr|\"trp_player\", \"start\""), std::string::npos);
}

TEST_F(ModuleCli, ADamagedFileFailsTheRunButNotTheOthers) {
    const auto module = dir.path() / "module";
    std::filesystem::copy(Fixture(), module);
    // Cutting menus.txt to 120 bytes damages its first record. The error names record 0 by its id
    // and the run exits 1, yet menus.py and scripts.py are still written.
    std::filesystem::resize_file(module / "menus.txt", 120);
    EXPECT_EQ(run({"module", module.string(), (dir.path() / "out").string()}), 1);
    EXPECT_TRUE(says("menus.txt: record 0 (menu_start_game_0)")) << err.str();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "out" / "menus.py"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "out" / "scripts.py"));
}

// pyrnik-cli module M M, where the module holds scripts.py as a link to a file elsewhere: the
// link is refused, what it names stays as it was, and the other files are written.
TEST_F(ModuleCli, ALinkAtAnOutputFileIsRefusedNotFollowed) {
    const auto module = dir.path() / "module";
    std::filesystem::copy(Fixture(), module);
    {
        std::ofstream victim(dir.path() / "victim", std::ios::binary);
        victim << "precious";
    }
    std::error_code ec;
    // Writing module M into M itself puts the scripts.py output exactly where the link is.
    std::filesystem::create_symlink(dir.path() / "victim", module / "scripts.py", ec);
    if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
    // Exit 1, while victim keeps its bytes, scripts.py is still a link, and menus.py is written
    // next to it.
    EXPECT_EQ(run({"module", module.string(), module.string()}), 1);
    EXPECT_EQ(ReadBytes(dir.path() / "victim"), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(module / "scripts.py"));
    EXPECT_TRUE(says("is a link to")) << err.str();
    EXPECT_TRUE(std::filesystem::is_regular_file(module / "menus.py"));
}

TEST_F(ModuleCli, NamesForBlockAndScripts) {
    // The same stdin block gives a script name with --names and the fixture folder, and
    // tag_script2 without them.
    EXPECT_EQ(run({"block", "--names", Fixture().string()}, "1 1 1 936748722493063170"), 0) << err.str();
    EXPECT_EQ(out.str(), "(call_script, \"script_init_town\"),\n");
    EXPECT_EQ(run({"block"}, "1 1 1 936748722493063170"), 0);
    EXPECT_EQ(out.str(), "(call_script, tag_script2),\n");
    // With --names the module folder comes before scripts.txt. The expected text is a script named
    // init_town whose first operation calls game_start by name.
    EXPECT_EQ(run({"scripts", "--names", Fixture().string(), (Fixture() / "scripts.txt").string()}), 0);
    EXPECT_NE(out.str().find("init_town\n(call_script, \"script_game_start\"),\n"), std::string::npos) << out.str();
}

TEST_F(ModuleCli, WhyExplainsTheNamesThatLocalsAndParametersGive) {
    // The fixture module with two scripts: pay stores its first parameter in a local and
    // gives that local gold, and game_start calls pay with a plain 1.
    const auto module = dir.path() / "module";
    std::filesystem::copy(Fixture(), module);
    // The same 64-bit value is written into both operations of pay, so they share one operand.
    const std::string local = std::to_string((std::uint64_t{0x11} << 56));
    // The layout used here is a header line, the count 2, then for each script a name line ending
    // in -1 and a block line. A block line holds the operation count, then the code, argument
    // count and arguments of each operation.
    testing::WriteBytes(module / "scripts.txt",
                        "scriptsfile version 1\r\n2\r\ngame_start -1\r\n 1 1 2 1 1\r\n"
                        "pay -1\r\n 2 21 1 " + local + " 1528 2 " + local + " 5\r\n");
    // --why appends a comment to the call that traces the name through parameter 1 of pay and the
    // local :l0.
    EXPECT_EQ(run({"module", "--why", module.string(), (dir.path() / "out").string()}), 0) << err.str();
    const std::string scripts = ReadBytes(dir.path() / "out" / "scripts.py");
    EXPECT_NE(scripts.find("(call_script, \"script_pay\", \"trp_multiplayer_profile_troop_male\"),  # \"trp_multiplayer_profile_troop_male\": "
                           "parameter 1 of \"script_pay\" is stored in \":l0\" (operation 1)"),
              std::string::npos)
        << scripts;
    EXPECT_TRUE(says("1 of them through locals and script parameters")) << err.str();
    // Only the module command infers names, so --why on block is a usage error.
    EXPECT_EQ(run({"block", "--why"}, "1 1 0"), 2);  // only the module command infers
}

TEST_F(ModuleCli, CodesWithoutANameAreListedOnceAtTheEnd) {
    const auto module = dir.path() / "module";
    std::filesystem::copy(Fixture(), module);
    // Codes 99 and 98 are in no catalogue. Code 99 is used three times, twice in scripts and once
    // in a simple trigger, and the run exits 1.
    testing::WriteBytes(module / "scripts.txt",
                        "scriptsfile version 1\r\n2\r\na -1\r\n 2 99 0 98 0\r\nb -1\r\n 1 99 0\r\n");
    testing::WriteBytes(module / "simple_triggers.txt", "simple_triggers_file version 1\r\n1\r\n0.0 1 99 0\r\n");
    EXPECT_EQ(run({"module", module.string(), (dir.path() / "out").string()}), 1);
    const std::string e = err.str();
    // Comparing only the tail of stderr checks that this summary is the very last line and that 99
    // is listed once.
    const std::string last = "pyrnik-cli: 2 operation codes have no name in the catalogue and stay numbers: 99, 98\n";
    ASSERT_GE(e.size(), last.size());
    EXPECT_EQ(e.substr(e.size() - last.size()), last) << e;
}

TEST_F(ModuleCli, UsageErrors) {
    // module needs both a source and a target folder.
    EXPECT_EQ(run({"module", Fixture().string()}), 2);
    EXPECT_EQ(run({"module", (dir.path() / "none").string(), dir.path().string()}), 2);
    EXPECT_TRUE(says("is not a folder"));
    // This form, with --names and three folders, is refused with 2 as well.
    EXPECT_EQ(run({"module", "--names", Fixture().string(), Fixture().string(), dir.path().string()}), 2);
    // A --names folder that does not exist fails before the stdin block is read.
    EXPECT_EQ(run({"block", "--names", (dir.path() / "none").string()}, "1 1 0"), 2);
}

}  // namespace
// A module folder holding a file whose name carries terminal escapes: the listing quotes it.
TEST_F(ModuleCli, FileNamesAreQuoted) {
    const auto module = dir.path() / "m";
    // Unlike the fixture copies elsewhere, this copies the demo folder recursively.
    std::filesystem::copy(Source() / "demo" / "Modules" / "Demo", module, std::filesystem::copy_options::recursive);
    // The unnamed ofstream creates the file and closes it at the end of the statement. The exists
    // check then tells whether the system accepted the name.
    std::ofstream(module / "evil\x1b]0;owned\x07.txt") << "x";
    if (!std::filesystem::exists(module / "evil\x1b]0;owned\x07.txt"))
        GTEST_SKIP() << "this system takes no control characters in file names";
    // The exit code is not checked here, only what reaches the two streams.
    run({"module", module.string(), (dir.path() / "out").string()});
    const std::string all = out.str() + err.str();
    // Raw means any byte below 0x20 other than '\n', or 0x7F, and CR counts as raw too.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto c = static_cast<unsigned char>(all[i]);
        ASSERT_FALSE((c < 0x20 && c != '\n') || c == 0x7F) << "raw control byte at " << i << ": " << all;
    }
    EXPECT_TRUE(says("evil\\x1b]0;owned\\x07.txt")) << err.str();
}

// A module whose scripts carry a terminal escape in a short argument word and in an unknown
// code, a C1 control in a name and a bidi override in a string: the .py file quotes each, the
// malformed block fails the run, and the terminal gets nothing raw either.
TEST_F(ModuleCli, ControlBytesNeverReachTheWrittenFilesRaw) {
    const auto module = dir.path() / "m";
    std::filesystem::copy(Fixture(), module);
    // There are three scripts. The first has control bytes in its name and in its argument word.
    // The second has them in its code word. The third has bytes only in its name, and its block is
    // well formed.
    testing::WriteBytes(module / "scripts.txt",
                        "scriptsfile version 1\r\n3\r\nslot\xc2\x9b -1\r\n 1 502 3 1\x1b[2J 21 2 \r\n"
                        "code -1\r\n 1 7\x1b[2J 0 \r\nrlo\xe2\x80\xae -1\r\n 1 2133 2 1 2 \r\n");
    const auto target = dir.path() / "out";
    EXPECT_EQ(run({"module", module.string(), target.string()}), 1);
    const std::string scripts = ReadBytes(target / "scripts.py");
    for (const std::string& text : {scripts, out.str() + err.str()}) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // Beyond C0 and DEL, the two-byte sequence C2 9B also counts as raw here.
            ASSERT_FALSE((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xc2 && i + 1 < text.size() &&
                                                                 static_cast<unsigned char>(text[i + 1]) == 0x9b))
                << "raw control byte at " << i << ": " << text;
        }
        EXPECT_EQ(text.find("\xe2\x80\xae"), std::string::npos) << text;
    }
    // The name keeps its bytes but is written with \x escapes inside the quoted string.
    EXPECT_NE(scripts.find("(\"slot\\xc2\\x9b\", [\n"), std::string::npos) << scripts;
    // The bad argument does not stop the file: the block is replaced by a comment giving the
    // operation, the argument position and the quoted word.
    EXPECT_NE(scripts.find("# malformed block: operation 1 of 1 (faction_set_slot), argument 1 of 3: "
                           "\"1\\x1b[2J\" is not a whole number of 64 bits"),
              std::string::npos)
        << scripts;
    // The word that was read as a code stays in the operation as a quoted, escaped string.
    EXPECT_NE(scripts.find("(\"7\\x1b[2J\"),"), std::string::npos) << scripts;
    // The third script converts normally, and only its name is escaped.
    EXPECT_NE(scripts.find("(\"rlo\\xe2\\x80\\xae\", [\n        (assign, 1, 2),"), std::string::npos) << scripts;
    // Only the first script has a malformed block, so the summary counts one failure.
    EXPECT_TRUE(says("1 failed")) << err.str();
}

}  // namespace pyrnik
