// The line-file patcher: lines as the patch commands see them, and a write that keeps every
// byte the caller did not change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/report.h"
#include "core/module/line_file.h"
#include "tests/core/foundation/temp_dir.h"

namespace ostrel {
namespace {

// One split case: a name for the test, the input bytes, the lines expected and the line end that
// new lines would take.
struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::string newEnd;
};

class LineFileLines : public ::testing::TestWithParam<LinesCase> {};

// A file read from bytes must split at CR LF, LF and lone CR alike and give back the very same
// bytes, whatever mix of ends it held.
TEST_P(LineFileLines, SplitsAtEveryLineEndAndWritesTheSameBytes) {
    const LinesCase& c = GetParam();
    const LineFile f = LineFile::FromBytes(c.bytes);
    ASSERT_EQ(f.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ(f.line(i), c.lines[i]) << "line " << i;
    EXPECT_EQ(f.newLineEnd(), c.newEnd);
    EXPECT_EQ(f.bytes(), c.bytes);
}

// An LF followed by CR counts as two ends with an empty line between; an empty file or one without
// any end falls back to CR LF for new lines, and a missing final end is not added when the bytes
// are written back.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineFileLines,
    ::testing::Values(LinesCase{"crlf", "a\r\nbb\r\n\r\nc\r\n", {"a", "bb", "", "c"}, "\r\n"},
                      LinesCase{"lf", "a\nbb\n\nc\n", {"a", "bb", "", "c"}, "\n"},
                      LinesCase{"cr", "a\rbb\r\rc\r", {"a", "bb", "", "c"}, "\r"},
                      LinesCase{"mixed", "a\nb\r\nc\rd\n\r\ne", {"a", "b", "c", "d", "", "e"}, "\n"},
                      LinesCase{"no_final_end", "x 1\r\ny 2", {"x 1", "y 2"}, "\r\n"},
                      LinesCase{"lf_cr_pair_is_two_ends", "a\n\rb", {"a", "", "b"}, "\n"},
                      LinesCase{"empty", "", {}, "\r\n"},
                      LinesCase{"one_line_no_end", "only", {"only"}, "\r\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LineFile, ChangedLinesOnlyAndNewLinesTakeTheFileLineEnd) {
    struct Case {
        std::string before;
        std::string after;
    };
    // replace line 1, insert before line 0, append: the other bytes stay.
    const std::vector<Case> cases = {
        {"3\r\nA\r\nB\r\n", "N\r\n3\r\nR\r\nB\r\nZ\r\n"},
        {"3\nA\nB\n", "N\n3\nR\nB\nZ\n"},
        {"3\nA\r\nB", "N\n3\nR\r\nB\nZ\n"}, // a last line without an end gets one before Z
    };
    // replace runs before insert, so it hits the original second line and then shifts down one; a
    // replaced line keeps its own end, as A's CR LF in the third case shows, while new lines take
    // the file's chosen end.
    for (const Case& c : cases) {
        LineFile f = LineFile::FromBytes(c.before);
        f.replace(1, "R");
        f.insert(0, "N");
        f.append("Z");
        EXPECT_EQ(f.bytes(), c.after) << c.before;
    }
}

// With no lines to learn from, new lines end in CR LF; insert at an index past the end appends,
// and erase removes a line together with its end.
TEST(LineFile, AppendToAnEmptyFileUsesCrLf) {
    LineFile f = LineFile::FromBytes("");
    f.append("0");
    f.insert(5, "1"); // past the end appends
    EXPECT_EQ(f.bytes(), "0\r\n1\r\n");
    f.erase(0);
    EXPECT_EQ(f.bytes(), "1\r\n");
}

// write first saves the old bytes under backup in the given folder, named by the clock's local
// time and the file name, then writes the new bytes; the two strings passed to Read and write
// label any report.
TEST(LineFile, WriteMakesTheDatedBackupAndReplacesTheFile) {
    foundation_test::TempDir dir("ostrel_module_");
    const auto file = dir / "triggers.txt";
    foundation_test::writeBytes(file, "1\nold\n");
    foundation::CollectingReporter reporter;
    foundation::FixedClock clock(foundation_test::localTime(2026, 3, 4, 5, 6, 7));
    auto f = LineFile::Read(file, reporter, "Functions", "updateTriggersFile");
    ASSERT_TRUE(f);
    f->replace(1, "new");
    ASSERT_TRUE(f->write(file, dir.path(), clock, reporter, "Functions", "updateTriggersFile"));
    EXPECT_EQ(foundation_test::readBytes(file), "1\nnew\n");
    EXPECT_EQ(foundation_test::readBytes(dir.path() / "backup" / "2026-03-04_05.06.07_triggers.txt"), "1\nold\n");
    EXPECT_TRUE(reporter.reports.empty());
}

// Each failure adds exactly one report: a missing path names the file, a folder is not a file, and
// a write onto a folder returns false and leaves the folder as it was.
TEST(LineFile, UnreadableOrFailedWritesAreReportedAndChangeNothing) {
    foundation_test::TempDir dir("ostrel_module_");
    foundation::CollectingReporter reporter;
    EXPECT_FALSE(LineFile::Read(dir / "missing.txt", reporter, "Functions", "p"));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_NE(reporter.reports[0].text().find("missing.txt"), std::string::npos);
    EXPECT_FALSE(LineFile::Read(dir.path(), reporter, "Functions", "p")); // a folder
    ASSERT_EQ(reporter.reports.size(), 2u);
    EXPECT_NE(reporter.reports[1].text().find("is not a file"), std::string::npos);

    // The target is a folder: the write fails, the folder stays and nothing else appears.
    std::filesystem::create_directory(dir / "menus.txt");
    foundation::FixedClock clock(foundation_test::localTime(2026, 3, 4, 5, 6, 7));
    const LineFile f = LineFile::FromBytes("a\r\n");
    EXPECT_FALSE(f.write(dir / "menus.txt", dir.path(), clock, reporter, "Functions", "p"));
    EXPECT_EQ(reporter.reports.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "menus.txt"));
}

// WholeNumberLine allows blanks around an optional minus and digits, and refuses anything else or
// a value past 32 bits.
TEST(WholeNumberLine, AcceptsOnlyAWholeNumber) {
    EXPECT_EQ(WholeNumberLine("12"), 12);
    EXPECT_EQ(WholeNumberLine(" 7 "), 7);
    EXPECT_EQ(WholeNumberLine("-3"), -3);
    for (const char* bad : {"", " ", "-", "1.5", "12a", "triggersfile", "99999999999"})
        EXPECT_FALSE(WholeNumberLine(bad)) << bad;
}

} // namespace
} // namespace ostrel
