// scripts.txt splitting and the headless command pyrnik-cli.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/converter/cli.h"
#include "core/converter/sample.h"
#include "core/compiled_code/scripts_file.h"
#include "core/foundation/report.h"
#include "test_support.h"

namespace pyrnik {
namespace {

using testing::FixturePath;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

TEST(ScriptsFile, SplitsNamesAndBlocks) {
    const std::string bytes = ReadBytes(FixturePath("scripts.txt"));
    foundation::CollectingReporter rep;
    const ScriptsFile f = ReadScriptsFile(bytes, rep);
    EXPECT_TRUE(f.complete);
    EXPECT_TRUE(rep.reports.empty());
    ASSERT_EQ(f.scripts.size(), 3u);
    EXPECT_EQ(f.scripts[0].name, "first_script");
    EXPECT_EQ(f.scripts[0].lineNumber, 3u);
    EXPECT_EQ(f.scripts[1].name, "with_loop");
    EXPECT_EQ(f.scripts[1].block, " 4 6 3 1224979098644774913 0 10 4 0 3 0 3 0 ");
    EXPECT_EQ(f.scripts[2].name, "empty_one");
    EXPECT_EQ(f.scripts[2].lineNumber, 7u);
}

// Each damaged input must give complete == false, exactly one report, and the scripts read before
// the damage. The truncated case declares three scripts, but only the first has its block. The
// corrupt count case declares 2000000000 with one script present and uses LF line ends.
TEST(ScriptsFile, DamagedFilesAreReportedWithWhatWasFound) {
    struct Case {
        const char* bytes;
        std::size_t scripts;
    };
    for (const Case& c : std::vector<Case>{
             {"troopsfile version 2\r\n1\r\n", 0},
             {"", 0},
             {"scriptsfile version 1\r\nmany\r\n", 0},
             {"scriptsfile version 1\r\n3\r\na -1\r\n 0 \r\nb -1\r\n", 1},        // truncated
             {"scriptsfile version 1\n2000000000\na -1\n 1 1 0\n", 1},          // corrupt count
         }) {
        foundation::CollectingReporter rep;
        const ScriptsFile f = ReadScriptsFile(c.bytes, rep);
        EXPECT_FALSE(f.complete) << c.bytes;
        EXPECT_EQ(f.scripts.size(), c.scripts) << c.bytes;
        EXPECT_EQ(rep.reports.size(), 1u) << c.bytes;
    }
}

// dir.path() is passed as the program folder, so a header_operations.py written there becomes the
// default catalogue.
class Cli : public ::testing::Test {
protected:
    int run(std::vector<std::string> args, const std::string& stdinText = "") {
        std::istringstream in(stdinText);
        out.str("");
        err.str("");
        return RunCli(args, in, out, err, dir.path());
    }
    std::string catalogue() const { return FixturePath("sample_operations.py").string(); }

    ScratchDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

// CR bytes are removed from the expected file because the command's output below ends lines with
// '\n' only.
std::string WithoutCr(std::string s) {
    std::erase(s, '\r');
    return s;
}

TEST_F(Cli, BlockFromStdinAndFromAFile) {
    const std::string expected = WithoutCr(ReadBytes(FixturePath("sample_expected.txt")));
    // The same block must print the same lines whether it is read from stdin or from a file
    // argument.
    EXPECT_EQ(run({"block", "--catalogue", catalogue()}, std::string(SampleBlock())), 0);
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(err.str(), "");

    const auto input = dir.path() / "block.txt";
    WriteBytes(input, std::string(SampleBlock()));
    EXPECT_EQ(run({"block", "--catalogue", catalogue(), input.string()}), 0);
    EXPECT_EQ(out.str(), expected);
}

TEST_F(Cli, CatalogueDefaultsToTheProgramFolderAndLenIsAnOption) {
    WriteBytes(dir.path() / "header_operations.py", "op = 1\r\n");
    // "-" names stdin explicitly. With the default settings the argument 123456 also shows as 16
    // hex digits, since 123456 = 0x1E240. With --len 5 only the decimal form remains.
    EXPECT_EQ(run({"block", "-"}, "1 1 1 123456"), 0);
    EXPECT_EQ(out.str(), "(op, 123456=&H000000000001E240),\n");
    EXPECT_EQ(run({"block", "--len", "5"}, "1 1 1 123456"), 0);
    EXPECT_EQ(out.str(), "(op, 123456),\n");
}

TEST_F(Cli, UnknownCodeFailsWithAMessage) {
    WriteBytes(dir.path() / "header_operations.py", "op = 1\r\n");
    // "2 1 0 99 0" holds two operations. The first, code 1 with no arguments, prints as (op). The
    // second has code 99, which is not in the catalogue, so the run exits 1 and the error gives
    // its position.
    EXPECT_EQ(run({"block"}, "2 1 0 99 0"), 1);
    EXPECT_EQ(out.str(), "(op),\n");
    EXPECT_NE(err.str().find("找不到[99]对应的code！"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("operation 2 of 2"), std::string::npos) << err.str();

    // The block declares two operations but holds only one, so reading runs past the end.
    EXPECT_EQ(run({"block"}, "2 1 0"), 1);
    EXPECT_NE(err.str().find("Input past end of file"), std::string::npos) << err.str();
}

TEST_F(Cli, ScriptsPrintsEachNameAndItsSource) {
    // Each script prints its name line, its operations and a blank line, and the operations inside
    // try_for_range are indented by two spaces. The empty script gives only its name and the blank
    // line.
    EXPECT_EQ(run({"scripts", "--catalogue", catalogue(), FixturePath("scripts.txt").string()}), 0);
    EXPECT_EQ(out.str(),
              "first_script\n"
              "(assign, tag_local_variable0, 7),\n"
              "(neg|this_or_next|eq, tag_local_variable0, 7),\n"
              "\n"
              "with_loop\n"
              "(try_for_range, tag_local_variable1, 0, 10),\n"
              "  (try_begin),\n"
              "  (end_try),\n"
              "(end_try),\n"
              "\n"
              "empty_one\n"
              "\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(Cli, ScriptsGoesOnPastAFailingScriptAndFails) {
    const auto file = dir.path() / "scripts.txt";
    WriteBytes(file, "scriptsfile version 1\r\n3\r\na -1\r\n 1 2133 0 \r\nb -1\r\n 1 77 0 \r\nc -1\r\n 1 31 0 \r\n");
    EXPECT_EQ(run({"scripts", "--catalogue", catalogue(), file.string()}), 1);
    EXPECT_EQ(out.str(), "a\n(assign),\n\nb\n\nc\n(eq),\n\n");
    EXPECT_NE(err.str().find("script 1 \"b\" (line 5): 找不到[77]对应的code！"), std::string::npos) << err.str();
}

TEST_F(Cli, UsageAndFileErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* inErr;
    };
    const std::string cat = catalogue();
    // Each case must exit with 2 and contain the given text on stderr.
    for (const Case& c : std::vector<Case>{
             {{}, "usage:"},
             {{"convert"}, "unknown command"},
             {{"block", "--catalogue"}, "needs a value"},
             {{"block", "--bogus"}, "unknown option"},
             {{"scripts", "--catalogue", cat}, "usage:"},
             {{"block", "--len", "99999", "--catalogue", cat}, "does not fit"},
             {{"block", "--catalogue", "/nonexistent/ops.py"}, "File not found"},
             {{"block", "--catalogue", cat, "/nonexistent/block.txt"}, "cannot read"},
         }) {
        EXPECT_EQ(run(c.args), 2) << c.inErr;
        EXPECT_NE(err.str().find(c.inErr), std::string::npos) << err.str();
    }
}

}  // namespace
// The offset of the first control byte other than a line end in text, or npos.
std::size_t RawControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
    }
    return std::string::npos;
}

// Script names, unknown codes and damaged counts that carry terminal escapes are printed
// quoted, on stdout and on stderr.
TEST_F(Cli, EscapesFromTheFileNeverReachTheTerminalRaw) {
    const auto file = dir.path() / "scripts.txt";
    // These escape bytes are placed in a script name and in a code word. A third name is 'c' plus
    // 5000 x characters.
    const std::string escape = "\x1b]0;owned\x07\x1b[2J";
    WriteBytes(file, "scriptsfile version 1\r\n3\r\nev" + escape + "il -1\r\n 1 2133 0 \r\nb -1\r\n 1 77" + escape +
                         " 0 \r\nc" + std::string(5000, 'x') + " -1\r\n 1 99 0 \r\n");
    EXPECT_EQ(run({"scripts", "--catalogue", catalogue(), file.string()}), 1);
    EXPECT_EQ(RawControl(out.str()), std::string::npos) << out.str();
    EXPECT_EQ(RawControl(err.str()), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("ev\\x1b]0;owned\\x07\\x1b[2Jil\n(assign),\n"), std::string::npos) << out.str();
    // The long name is 1 + 5000 = 5001 bytes, and stderr reports that size.
    EXPECT_NE(err.str().find("(5001 bytes)"), std::string::npos) << err.str();

    // A damaged header and count line, each carrying the escape. The exit code is not checked,
    // only that nothing raw is printed.
    WriteBytes(file, "scripts" + escape + "file version 1\r\nmany" + escape + "\r\n");
    run({"scripts", "--catalogue", catalogue(), file.string()});
    EXPECT_EQ(RawControl(out.str() + err.str()), std::string::npos) << err.str();
}

// A malformed block fails the command with the operation and the word; the lines before it
// are printed, a wrong number never.
TEST_F(Cli, MalformedBlocksFailWithOperationAndWord) {
    // The written catalogue defines two names, assign for 2133 and op for 1.
    WriteBytes(dir.path() / "header_operations.py", "assign = 2133\r\nop = 1\r\n");
    struct Case {
        const char* input;
        const char* out;
        const char* inErr;
    };
    // In the first case, "1 2133 2 " is nine bytes long, so the bad word starts at byte 9. Nothing
    // is printed because the only operation fails, and in the second case (op) comes out before
    // the malformed operation.
    for (const Case& c : std::vector<Case>{
             {"1 2133 2 14]0;A 5\n", "",
              "pyrnik-cli: malformed block: operation 1 of 1 (assign), argument 1 of 2: \"14]0;A\" is not a whole "
              "number of 64 bits (at byte 9)\n"},
             {"2 1 0 2133 2 1\x1b[2J 5", "(op),\n", "argument 1 of 2: \"1\\x1b[2J\" is not a whole number"},
             {"-5 4 0", "", "malformed block: the operation count \"-5\" is negative"},
             {"1 2133 -1 1 2", "", "operation 1 of 1 (assign): the argument count \"-1\" is negative"},
             {"abc", "", "the operation count \"abc\" is not a whole number"},
             {"1 2133 3 5 6", "", "operation 1 of 1 (assign): the block ends before argument 3 of 3"},
         }) {
        EXPECT_EQ(run({"block"}, c.input), 1) << c.input;
        EXPECT_EQ(out.str(), c.out) << c.input;
        EXPECT_NE(err.str().find(c.inErr), std::string::npos) << err.str();
        // The error text itself must carry no raw control byte, even when it quotes the word.
        EXPECT_EQ(RawControl(err.str()), std::string::npos) << err.str();
    }
    // In a scripts file the script is named too, and the other scripts convert.
    const auto file = dir.path() / "scripts.txt";
    // Script a's block is malformed and b's is fine. a prints only its name and a blank line,
    // while b converts with the default catalogue written above.
    WriteBytes(file, "scriptsfile version 1\r\n2\r\na -1\r\n 1 2133 2 14]0;A 5 \r\nb -1\r\n 1 1 0 \r\n");
    EXPECT_EQ(run({"scripts", file.string()}), 1);
    EXPECT_EQ(out.str(), "a\n\nb\n(op),\n\n");
    EXPECT_NE(err.str().find("script 0 \"a\" (line 3): malformed block: operation 1 of 1 (assign), argument 1 of 2"),
              std::string::npos)
        << err.str();
}

// Help works at top level and after a command. It exits 0, prints the usage starting with the
// block form on stdout, and leaves stderr empty.
TEST_F(Cli, HelpPrintsTheUsageAndSucceeds) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"block", "--help"}, {"module", "-h"}}) {
        EXPECT_EQ(run(args), 0) << args[0];
        EXPECT_EQ(out.str().rfind("usage: pyrnik-cli block", 0), 0u) << out.str();
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace pyrnik
