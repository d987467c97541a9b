// The two command-line programs as a user starts them: a separate process given a folder with
// Chinese characters and a blank, and the program itself unpacked under such a folder. On
// Windows the arguments pass through the system's command line, where a narrow argv would
// have gone through the ANSI code page (CI runs this once more under the Chinese one).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/foundation/files.h"
#include "core/foundation/program_args.h"
#include "tests/core/foundation/temp_dir.h"

#ifdef _WIN32
#include <process.h>
#endif

namespace {

namespace fs = std::filesystem;
using foundation::PathFromUtf8;
using foundation::PathToUtf8;
using foundation_test::TempDir;

const std::string kChineseFolder = "用户 测试";

// A path the system's shell takes: under Wine the build gives Unix paths, which the Windows
// side sees below drive Z:.
std::string shellPath(const fs::path& p) {
    std::string text = PathToUtf8(p);
#ifdef _WIN32
    if (!text.empty() && text[0] == '/') text = "Z:" + text;
    for (char& c : text)
        if (c == '/') c = '\\';
#endif
    return text;
}

// Runs program with the arguments, standard output and error into outFile; the exit status.
int run(const fs::path& program, const std::vector<std::string>& args, const fs::path& outFile) {
    std::string command = "\"" + shellPath(program) + "\"";
    for (const std::string& a : args)
        command += " \"" + a + "\"";
    command += " > \"" + shellPath(outFile) + "\" 2>&1";
#ifdef _WIN32
    // cmd.exe drops the first and last quote of a line that starts with one.
    command = "\"" + command + "\"";
    const fs::path wide = PathFromUtf8(command);
    const int status = _wsystem(wide.c_str());
    return status;
#else
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string read(const fs::path& p) { return foundation::ReadFileBytes(p).value_or(""); }

// The demo module copied below a folder with Chinese characters and a blank.
fs::path chineseModule(const TempDir& dir) {
    const fs::path game = dir.path() / PathFromUtf8(kChineseFolder) / "game";
    fs::create_directories(game / "Modules");
    fs::copy(PathFromUtf8(OSTREL_SOURCE_DIR "/demo/Modules/Demo"), game / "Modules" / "Demo");
    fs::copy(PathFromUtf8(OSTREL_SOURCE_DIR "/demo/languages"), game / "languages", fs::copy_options::recursive);
    fs::copy(PathFromUtf8(OSTREL_SOURCE_DIR "/demo/language.txt"), game / "language.txt");
    return game / "Modules" / "Demo";
}

TEST(ProgramPathsTest, OstrelCliReadsAndChecksAModuleUnderAChineseFolder) {
    TempDir dir("ostrel_program_paths_");
    const fs::path module = chineseModule(dir);
    const fs::path out = dir.path() / "out.txt";

    EXPECT_EQ(run(PathFromUtf8(OSTREL_CLI_EXE), {"info", shellPath(module)}, out), 0) << read(out);
    EXPECT_NE(read(out).find(kChineseFolder), std::string::npos) << read(out);
    EXPECT_EQ(read(out).find("Cannot convert"), std::string::npos) << read(out);

    EXPECT_EQ(run(PathFromUtf8(OSTREL_CLI_EXE), {"check", shellPath(module)}, out), 0) << read(out);
}

TEST(ProgramPathsTest, PyrnikCliDecodesIntoAChineseFolder) {
    TempDir dir("ostrel_program_paths_");
    const fs::path module = chineseModule(dir);
    const fs::path output = dir.path() / PathFromUtf8(kChineseFolder) / "输出";
    const fs::path out = dir.path() / "out.txt";

    EXPECT_EQ(run(PathFromUtf8(PYRNIK_CLI_EXE), {"module", shellPath(module), shellPath(output)}, out), 0)
        << read(out);
    EXPECT_TRUE(fs::is_regular_file(output / "scripts.py")) << read(out);
}

// The program unpacked under a Chinese folder finds the files shipped beside it.
TEST(ProgramPathsTest, ProgramsUnpackedUnderAChineseFolderFindTheirOwnFiles) {
    TempDir dir("ostrel_program_paths_");
    const fs::path module = chineseModule(dir);
    const fs::path unpacked = dir.path() / PathFromUtf8(kChineseFolder) / "程序";
    fs::create_directories(unpacked);
    const fs::path ostrelCli = PathFromUtf8(OSTREL_CLI_EXE), pyrnikCli = PathFromUtf8(PYRNIK_CLI_EXE);
    fs::copy(ostrelCli, unpacked / ostrelCli.filename());
    fs::copy(ostrelCli.parent_path() / "troopsTree", unpacked / "troopsTree", fs::copy_options::recursive);
    fs::copy(pyrnikCli, unpacked / pyrnikCli.filename());
    fs::copy(pyrnikCli.parent_path() / "header_operations.py", unpacked / "header_operations.py");
    const fs::path out = dir.path() / "out.txt";
    const fs::path page = dir.path() / PathFromUtf8(kChineseFolder) / "树.html";

    EXPECT_EQ(run(unpacked / ostrelCli.filename(), {"tree", shellPath(module), shellPath(page)}, out), 0)
        << read(out);
    EXPECT_TRUE(fs::is_regular_file(page)) << read(out);

    // The catalogue beside the program is found: the block is decoded with its names.
    EXPECT_EQ(run(unpacked / pyrnikCli.filename(), {"module", shellPath(module), shellPath(dir.path() / "py")}, out),
              0)
        << read(out);
    EXPECT_EQ(read(out).find("no catalogue"), std::string::npos) << read(out);
}

TEST(ProgramPathsTest, WideTextBecomesUtf8) {
    EXPECT_EQ(foundation::Utf8FromWide(L"a\u7528\u6237 b"), "a用户 b");
    if constexpr (sizeof(wchar_t) == 2) {
        // A pair of surrogates is one character; a lone one cannot be shown.
        EXPECT_EQ(foundation::Utf8FromWide(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
        EXPECT_EQ(foundation::Utf8FromWide(std::wstring{wchar_t(0xD83D)}), "\xEF\xBF\xBD");
    }
}

}  // namespace
