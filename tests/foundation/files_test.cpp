/*
 * Checks the file helpers. FileExists and ReadFileBytes treat a folder as absent and read bytes
 * unchanged. BackupFile picks a dated name in a backup folder and numbers clashes within one
 * second. AtomicWriteFile replaces a file whole, or on failure leaves everything as it was.
 * BackupAndReplace copies the old file before writing and reports any failure with number 75.
 */
#include "foundation/files.h"

#include <gtest/gtest.h>

#include <ctime>

#include "temp_dir.h"

using namespace foundation;
using foundation_test::localTime;
using foundation_test::readBytes;
using foundation_test::TempDir;
using foundation_test::writeBytes;
namespace fs = std::filesystem;

namespace {

// The names are sorted so that the comparisons do not depend on directory order.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes include a NUL, a lone CR and 0xFF, so reads must be binary. A folder reads as nullopt,
// the same as a missing file.
TEST(Files, ExistsAndReadBytes) {
    TempDir dir;
    const std::string bytes("a\0b\r\n\xFF\r", 7);
    writeBytes(dir / "f.txt", bytes);
    EXPECT_TRUE(FileExists(dir / "f.txt"));
    EXPECT_FALSE(FileExists(dir / "none.txt"));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_EQ(ReadFileBytes(dir / "f.txt"), bytes);
    EXPECT_EQ(ReadFileBytes(dir / "none.txt"), std::nullopt);
    EXPECT_EQ(ReadFileBytes(dir.path()), std::nullopt);
}

// The name is YYYY-MM-DD_HH.MM.SS_ followed by the file name. The call creates the backup folder
// if it is not there.
TEST(BackupFile, DatedPathAndFolder) {
    TempDir dir;
    FixedClock clock(localTime(2024, 1, 31, 13, 5, 9));
    const fs::path p = BackupFile("troops.txt", dir.path(), clock);
    EXPECT_EQ(p, dir / "backup" / "2024-01-31_13.05.09_troops.txt");
    EXPECT_TRUE(fs::is_directory(dir / "backup"));
    clock.set(localTime(2024, 12, 1, 23, 59, 0));
    EXPECT_EQ(BackupFile("troops.txt", dir.path(), clock).filename(), "2024-12-01_23.59.00_troops.txt");
}

// Two saves within one second keep both copies.
TEST(BackupFile, SameSecondGetsNumberedName) {
    TempDir dir;
    FixedClock clock(localTime(2024, 1, 31, 13, 5, 9));
    const fs::path first = BackupFile("troops.txt", dir.path(), clock);
    writeBytes(first, "one");
    const fs::path second = BackupFile("troops.txt", dir.path(), clock);
    EXPECT_EQ(second.filename(), "2024-01-31_13.05.09_2_troops.txt");
    writeBytes(second, "two");
    EXPECT_EQ(BackupFile("troops.txt", dir.path(), clock).filename(), "2024-01-31_13.05.09_3_troops.txt");
    EXPECT_EQ(BackupFile("items.txt", dir.path(), clock).filename(), "2024-01-31_13.05.09_items.txt");
}

// A shorter or empty write must leave no bytes from the older, longer file.
TEST(AtomicWriteFile, CreatesAndReplacesLeavingNoTemporary) {
    TempDir dir;
    const std::string bytes("x\r\n\0y", 5);
    std::string error;
    ASSERT_TRUE(AtomicWriteFile(dir / "t.txt", bytes, &error)) << error;
    EXPECT_EQ(readBytes(dir / "t.txt"), bytes);
    ASSERT_TRUE(AtomicWriteFile(dir / "t.txt", "short", &error)) << error;
    EXPECT_EQ(readBytes(dir / "t.txt"), "short");
    ASSERT_TRUE(AtomicWriteFile(dir / "t.txt", "", &error)) << error;
    EXPECT_EQ(readBytes(dir / "t.txt"), "");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"t.txt"});
}

// A missing parent folder fails, and so does a target that is a folder. In both cases an error
// text is set, and only the folder, with its contents, is left.
TEST(AtomicWriteFile, FailureLeavesEverythingAsItWas) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(AtomicWriteFile(dir / "missing_folder" / "t.txt", "x", &error));
    EXPECT_FALSE(error.empty());
    fs::create_directory(dir / "target");
    writeBytes(dir / "target" / "inner.txt", "keep");
    error.clear();
    EXPECT_FALSE(AtomicWriteFile(dir / "target", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(dir / "target" / "inner.txt"), "keep");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

#ifndef _WIN32
// Writing through a symbolic link changes the file it points to, and the link stays a link. The
// mode owner read-write plus group read is kept.
TEST(AtomicWriteFile, KeepsALinkAndItsPermissions) {
    TempDir dir;
    writeBytes(dir / "real.txt", "old");
    fs::permissions(dir / "real.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(dir / "real.txt", dir / "link.txt");
    ASSERT_TRUE(AtomicWriteFile(dir / "link.txt", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(readBytes(dir / "real.txt"), "new");
    EXPECT_EQ(fs::status(dir / "real.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

class BackupAndReplaceTest : public ::testing::Test {
protected:
    TempDir dir;
    FixedClock clock{localTime(2024, 1, 31, 13, 5, 9)};
    CollectingReporter rep;
};

// The second save in the same second backs up "new" under the _2 name. The first backup still
// holds "old".
TEST_F(BackupAndReplaceTest, CopiesTheOldFileFirst) {
    writeBytes(dir / "troops.txt", "old\r\n");
    ASSERT_TRUE(BackupAndReplace(dir / "troops.txt", "new\r\n", dir.path(), clock, rep, "Functions",
                                 "saveTroopFile"));
    EXPECT_EQ(readBytes(dir / "troops.txt"), "new\r\n");
    EXPECT_EQ(readBytes(dir / "backup" / "2024-01-31_13.05.09_troops.txt"), "old\r\n");
    // A second save in the same second keeps the first backup.
    ASSERT_TRUE(BackupAndReplace(dir / "troops.txt", "newer\r\n", dir.path(), clock, rep, "Functions",
                                 "saveTroopFile"));
    EXPECT_EQ(readBytes(dir / "backup" / "2024-01-31_13.05.09_troops.txt"), "old\r\n");
    EXPECT_EQ(readBytes(dir / "backup" / "2024-01-31_13.05.09_2_troops.txt"), "new\r\n");
    EXPECT_TRUE(rep.reports.empty());
}

// With no old file, no backup is made and no backup folder is created.
TEST_F(BackupAndReplaceTest, NewFileNeedsNoBackup) {
    ASSERT_TRUE(BackupAndReplace(dir / "triggers.txt", "x", dir.path(), clock, rep, "PTForm", "cmdSave"));
    EXPECT_EQ(readBytes(dir / "triggers.txt"), "x");
    EXPECT_FALSE(fs::exists(dir / "backup"));
}

// Without a backup there is no write: the original stays and the reason is reported.
TEST_F(BackupAndReplaceTest, FailedBackupWritesNothing) {
    writeBytes(dir / "troops.txt", "old");
    writeBytes(dir / "backup", "a file where the folder should be");
    EXPECT_FALSE(BackupAndReplace(dir / "troops.txt", "new", dir.path(), clock, rep, "Functions",
                                  "saveTroopFile"));
    EXPECT_EQ(readBytes(dir / "troops.txt"), "old");
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_EQ(rep.reports[0].module, "Functions");
    EXPECT_EQ(rep.reports[0].procedure, "saveTroopFile");
    EXPECT_EQ(rep.reports[0].number, "75");
    EXPECT_EQ(rep.reports[0].description.rfind("Path/File access error: ", 0), 0u);
}

TEST_F(BackupAndReplaceTest, FailedWriteIsReported) {
    EXPECT_FALSE(BackupAndReplace(dir / "nowhere" / "troops.txt", "new", dir.path(), clock, rep,
                                  "Functions", "saveTroopFile"));
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_EQ(rep.reports[0].number, "75");
}

}  // namespace
