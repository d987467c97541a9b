// pyrnik-cli build: what pyrnik-cli module wrote compiles back to the module's files, into a
// folder or into the module itself (only the changed files, after a backup), and an error
// writes nothing.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/compiled_code/module_decode.h"
#include "core/converter/cli.h"
#include "test_support.h"

namespace pyrnik {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

class BuildCli : public ::testing::Test {
protected:
    int run(std::vector<std::string> args) {
        std::istringstream in;
        out.str("");
        err.str("");
        return RunCli(args, in, out, err, Source() / "apps" / "pyrnik");
    }
    static std::filesystem::path Source() { return OSTREL_SOURCE_DIR; }
    static std::filesystem::path Fixture() {
        return std::filesystem::path(OSTREL_FIXTURES_DIR) / "compiled_code" / "module";
    }
    std::filesystem::path copyOfFixture() {
        const auto module = dir.path() / "module";
        std::filesystem::copy(Fixture(), module);
        return module;
    }
    bool says(const std::string& text) const { return err.str().find(text) != std::string::npos; }

    ScratchDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

// Round trip for the fixture and the demo module, in each of the three forms the module command
// writes: decoding to src and then building into a separate folder must give back every decoded
// file byte for byte.
TEST_F(BuildCli, ModuleThenBuildGivesTheSameFiles) {
    const std::filesystem::path modules[] = {Fixture(), Source() / "demo" / "Modules" / "Demo"};
    for (const auto& module : modules) {
        for (const char* form : {"", "--exact", "--why"}) {  // --why's comments are read over
            const auto src = dir.path() / "src";
            const auto built = dir.path() / "built";
            // Clearing src and built before each round keeps files from an earlier module or form
            // out of this round's comparison.
            std::filesystem::remove_all(src);
            std::filesystem::remove_all(built);
            std::vector<std::string> args = {"module", module.string(), src.string()};
            // An empty form means the default output, so the option is added only when it is
            // non-empty, directly after "module".
            if (*form) args.insert(args.begin() + 1, form);
            ASSERT_EQ(run(args), 0) << err.str();
            // In this form (SRC, MODULE, OUT_DIR) the module folder is only read, and the built
            // files land in the third folder.
            ASSERT_EQ(run({"build", src.string(), module.string(), built.string()}), 0) << err.str();
            int files = 0;
            // Only catalogue entries whose .py file was written to src are compared, and files
            // counts them.
            for (const DecodableFile& f : DecodableFiles()) {
                if (!std::filesystem::exists(src / std::string(f.output))) continue;
                ++files;
                EXPECT_EQ(ReadBytes(built / std::string(f.file)), ReadBytes(module / std::string(f.file)))
                    << module << " " << f.file << " " << form;
            }
            // Requiring at least five compared files keeps the loop from passing when it compared
            // almost nothing.
            EXPECT_GE(files, 5);
            // The sources are unedited here, so the build summary must not report one changed
            // file.
            EXPECT_FALSE(says(" 1 changed"));
        }
    }
}

// One number is edited in triggers.py and then built with --into. Only triggers.txt may change,
// and exactly one backup, of its old bytes, must appear in module/backup.
TEST_F(BuildCli, IntoTheModuleWritesOnlyWhatChangedAfterABackup) {
    const auto module = copyOfFixture();
    const auto src = dir.path() / "src";
    ASSERT_EQ(run({"module", module.string(), src.string()}), 0) << err.str();
    std::string triggers = ReadBytes(src / "triggers.py");
    // "(0.1, 0," and "(0.5, 0," are both eight characters, so the rest of the line keeps its
    // layout. If find returned npos, replace would throw std::out_of_range and fail the test.
    triggers.replace(triggers.find("(0.1, 0,"), 8, "(0.5, 0,");
    WriteBytes(src / "triggers.py", triggers);
    const std::string before = ReadBytes(module / "triggers.txt");
    ASSERT_EQ(run({"build", src.string(), "--into", module.string()}), 0) << err.str();
    std::string expected = before;
    // triggers.txt writes the same value with six decimals, so the expected file is the old one
    // with its first "0.100000" turned into "0.500000".
    expected.replace(expected.find("0.100000"), 8, "0.500000");
    EXPECT_EQ(ReadBytes(module / "triggers.txt"), expected);
    EXPECT_TRUE(says("wrote triggers.txt"));
    // One backup, of the file written, holding what it held before.
    std::vector<std::filesystem::path> backups;
    for (const auto& e : std::filesystem::directory_iterator(module / "backup")) backups.push_back(e.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_NE(backups[0].filename().string().find("triggers.txt"), std::string::npos);
    EXPECT_EQ(ReadBytes(backups[0]), before);
    // Every other decodable file must still equal the untouched fixture, byte for byte.
    for (const DecodableFile& f : DecodableFiles()) {
        if (f.file == "triggers.txt") continue;
        EXPECT_EQ(ReadBytes(module / std::string(f.file)), ReadBytes(Fixture() / std::string(f.file))) << f.file;
    }
    // Built again without an edit: nothing to write.
    ASSERT_EQ(run({"build", src.string(), "--into", module.string()}), 0) << err.str();
    EXPECT_TRUE(says("no file changed; nothing written"));
}

// A valid edit to triggers.py and a broken one to scripts.py: the failure in one file must stop
// both output modes from writing anything.
TEST_F(BuildCli, AnErrorInAnyFileWritesNothing) {
    const auto module = copyOfFixture();
    const auto src = dir.path() / "src";
    ASSERT_EQ(run({"module", module.string(), src.string()}), 0) << err.str();
    std::string triggers = ReadBytes(src / "triggers.py");
    triggers.replace(triggers.find("(0.1, 0,"), 8, "(0.5, 0,");
    WriteBytes(src / "triggers.py", triggers);
    std::string scripts = ReadBytes(src / "scripts.py");
    // The first 12 characters, "(call_script", become the 11 characters "(call_scrip". This leaves
    // an operation name that the catalogue does not know, and the error gives file, line and
    // column.
    scripts.replace(scripts.find("(call_script, \"script_init_town\")"), 12, "(call_scrip");
    WriteBytes(src / "scripts.py", scripts);
    EXPECT_EQ(run({"build", src.string(), "--into", module.string()}), 1);
    EXPECT_TRUE(says("scripts.py:4:10: unknown operation \"call_scrip\"")) << err.str();
    EXPECT_TRUE(says("1 errors; nothing written"));
    // Nothing is written, so no backup folder is created and the valid triggers edit never reaches
    // triggers.txt.
    EXPECT_FALSE(std::filesystem::exists(module / "backup"));
    EXPECT_EQ(ReadBytes(module / "triggers.txt"), ReadBytes(Fixture() / "triggers.txt"));
    // The same failing sources built into a fresh OUT_DIR also exit 1, and the folder is not even
    // created.
    EXPECT_EQ(run({"build", src.string(), module.string(), (dir.path() / "out").string()}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
}

TEST_F(BuildCli, UsageErrors) {
    // Exit code 2 marks usage errors, unlike 1 for conversion failures. Without --into, build
    // needs three folders.
    EXPECT_EQ(run({"build", Fixture().string(), Fixture().string()}), 2);               // no OUT_DIR
    // With --into only SRC and the module are taken, so a fifth argument is refused.
    EXPECT_EQ(run({"build", Fixture().string(), "--into", Fixture().string(), "x"}), 2);  // one too many
    EXPECT_EQ(run({"build", (dir.path() / "none").string(), Fixture().string(), dir.path().string()}), 2);
    EXPECT_TRUE(says("is not a folder"));
    // The scratch folder exists but holds nothing that the module command writes, so it is refused
    // as SRC.
    EXPECT_EQ(run({"build", dir.path().string(), Fixture().string(), (dir.path() / "o").string()}), 2);
    EXPECT_TRUE(says("holds no file that pyrnik-cli module writes"));
}

// OUT_DIR is written plainly: never the module folder itself (that is --into, with a backup),
// and never through a link to a file outside it.
TEST_F(BuildCli, OutDirIsNotTheModuleAndNoLinkLeavesIt) {
    const auto module = copyOfFixture();
    const auto src = dir.path() / "src";
    ASSERT_EQ(run({"module", module.string(), src.string()}), 0) << err.str();
    // Naming the module itself as OUT_DIR is a usage error pointing to --into, and no backup
    // folder is created.
    EXPECT_EQ(run({"build", src.string(), module.string(), module.string()}), 2);
    EXPECT_TRUE(says("write into it with --into"));
    EXPECT_FALSE(std::filesystem::exists(module / "backup"));

    const auto target = dir.path() / "out";
    const auto elsewhere = dir.path() / "elsewhere.txt";
    WriteBytes(elsewhere, "keep");
    std::filesystem::create_directories(target);
    std::error_code ec;
    // The error_code overload reports a failed link instead of throwing, so systems without
    // symbolic links skip the rest.
    std::filesystem::create_symlink(elsewhere, target / "scripts.txt", ec);
    if (ec) GTEST_SKIP() << "no symbolic links here";
    // The link at scripts.txt makes the run fail with 1. The file it points to keeps "keep", while
    // triggers.txt is still written in target and matches the fixture.
    EXPECT_EQ(run({"build", src.string(), module.string(), target.string()}), 1);
    EXPECT_EQ(ReadBytes(elsewhere), "keep");
    EXPECT_EQ(ReadBytes(target / "triggers.txt"), ReadBytes(Fixture() / "triggers.txt"));
}

}  // namespace
}  // namespace pyrnik
