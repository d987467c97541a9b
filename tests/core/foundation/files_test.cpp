/*
 * Exercises the file helpers used for saving: existence checks and whole-file reads, dated backup
 * names in a backup subfolder, writes that go through a temporary file, backup-then-replace with
 * failures sent to a reporter, and cleanup of temporaries that a killed save leaves behind. Each
 * test works in a fresh TempDir and passes in a FixedClock, so backup names can be predicted.
 * Fault helpers such as DiskSpaceLimit, SimulatedKill, lowered permissions and a lowered file-size
 * limit cause disk faults within a scope. The fault tests check that the original bytes survive,
 * that nothing extra is left in the folder, and how many reports were made.
 */
#include "core/foundation/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <functional>
#include <optional>

#include "temp_dir.h"

using namespace foundation;
using foundation_test::localTime;
using foundation_test::readBytes;
using foundation_test::TempDir;
using foundation_test::writeBytes;
namespace fs = std::filesystem;
using foundation_test::namesIn;

namespace {

TEST(Files, ExistsAndReadBytes) {
    TempDir dir;
    // The explicit length of 7 keeps the embedded NUL. Together with CR, LF and 0xFF, it shows
    // that reads return raw bytes with no text-mode translation.
    const std::string bytes("a\0b\r\n\xFF\r", 7);
    writeBytes(dir / "f.txt", bytes);
    EXPECT_TRUE(FileExists(dir / "f.txt"));
    EXPECT_FALSE(FileExists(dir / "none.txt"));
    // A directory counts as not existing, and reading one gives nullopt rather than an empty
    // string.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_EQ(ReadFileBytes(dir / "f.txt"), bytes);
    EXPECT_EQ(ReadFileBytes(dir / "none.txt"), std::nullopt);
    EXPECT_EQ(ReadFileBytes(dir.path()), std::nullopt);
}

TEST(BackupFile, DatedPathAndFolder) {
    TempDir dir;
    // The name is the date, an underscore, the time with dots, an underscore, then the original
    // name. For example, 2024-01-31 13:05:09 gives 2024-01-31_13.05.09_troops.txt.
    FixedClock clock(localTime(2024, 1, 31, 13, 5, 9));
    const fs::path p = BackupFile("troops.txt", dir.path(), clock);
    EXPECT_EQ(p, dir / "backup" / "2024-01-31_13.05.09_troops.txt");
    // BackupFile creates the backup folder itself but only returns a path. Nothing is written
    // here, so the later call at a new time sees no collision.
    EXPECT_TRUE(fs::is_directory(dir / "backup"));
    clock.set(localTime(2024, 12, 1, 23, 59, 0));
    // Fields are zero-padded: 0 seconds prints as 00.
    EXPECT_EQ(BackupFile("troops.txt", dir.path(), clock).filename(), "2024-12-01_23.59.00_troops.txt");
}

// Two saves within one second keep both copies.
TEST(BackupFile, SameSecondGetsNumberedName) {
    TempDir dir;
    FixedClock clock(localTime(2024, 1, 31, 13, 5, 9));
    const fs::path first = BackupFile("troops.txt", dir.path(), clock);
    // The name counts as taken only once a file exists under it. This write is what makes the next
    // call choose a numbered name.
    writeBytes(first, "one");
    const fs::path second = BackupFile("troops.txt", dir.path(), clock);
    // The counter sits between the time and the original name and starts at 2 for the second copy.
    EXPECT_EQ(second.filename(), "2024-01-31_13.05.09_2_troops.txt");
    writeBytes(second, "two");
    EXPECT_EQ(BackupFile("troops.txt", dir.path(), clock).filename(), "2024-01-31_13.05.09_3_troops.txt");
    // Collisions are checked per file name. items.txt has no copy at this second yet, so it gets
    // the plain name.
    EXPECT_EQ(BackupFile("items.txt", dir.path(), clock).filename(), "2024-01-31_13.05.09_items.txt");
}

TEST(AtomicWriteFile, CreatesAndReplacesLeavingNoTemporary) {
    TempDir dir;
    // Five bytes with a NUL before y, kept by the explicit length.
    const std::string bytes("x\r\n\0y", 5);
    std::string error;
    ASSERT_TRUE(AtomicWriteFile(dir / "t.txt", bytes, &error)) << error;
    EXPECT_EQ(readBytes(dir / "t.txt"), bytes);
    // A shorter replacement must not keep the tail of the longer first write; readBytes would show
    // any leftover bytes.
    ASSERT_TRUE(AtomicWriteFile(dir / "t.txt", "short", &error)) << error;
    EXPECT_EQ(readBytes(dir / "t.txt"), "short");
    // An empty payload still succeeds and gives a zero-length file.
    ASSERT_TRUE(AtomicWriteFile(dir / "t.txt", "", &error)) << error;
    EXPECT_EQ(readBytes(dir / "t.txt"), "");
    // Only the target remains, so none of the three writes left its temporary behind.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"t.txt"});
}

TEST(AtomicWriteFile, FailureLeavesEverythingAsItWas) {
    TempDir dir;
    std::string error;
    // A missing parent folder is not created; the call fails and fills the error string.
    EXPECT_FALSE(AtomicWriteFile(dir / "missing_folder" / "t.txt", "x", &error));
    EXPECT_FALSE(error.empty());
    fs::create_directory(dir / "target");
    writeBytes(dir / "target" / "inner.txt", "keep");
    error.clear();
    // A directory as the target is not replaced: its contents stay, and no temporary is left
    // beside it.
    EXPECT_FALSE(AtomicWriteFile(dir / "target", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(dir / "target" / "inner.txt"), "keep");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

#ifndef _WIN32
// Writing through a link replaces the target's bytes and keeps the link. The target keeps its 0640
// mode (owner rw, group r) rather than taking the mode of a new file.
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

// Shared fixture: every test sees the fixed time 2024-01-31 13:05:09, so backup names are known,
// and rep collects any reports.
class BackupAndReplaceTest : public ::testing::Test {
protected:
    TempDir dir;
    FixedClock clock{localTime(2024, 1, 31, 13, 5, 9)};
    CollectingReporter rep;
};

TEST_F(BackupAndReplaceTest, CopiesTheOldFileFirst) {
    writeBytes(dir / "troops.txt", "old\r\n");
    // The module and procedure strings label any report; the failure test below checks them field
    // by field.
    ASSERT_TRUE(BackupAndReplace(dir / "troops.txt", "new\r\n", dir.path(), clock, rep, "Functions",
                                 "saveTroopFile"));
    EXPECT_EQ(readBytes(dir / "troops.txt"), "new\r\n");
    // The backup holds the old bytes exactly, CRLF included.
    EXPECT_EQ(readBytes(dir / "backup" / "2024-01-31_13.05.09_troops.txt"), "old\r\n");
    // A second save in the same second keeps the first backup.
    ASSERT_TRUE(BackupAndReplace(dir / "troops.txt", "newer\r\n", dir.path(), clock, rep, "Functions",
                                 "saveTroopFile"));
    EXPECT_EQ(readBytes(dir / "backup" / "2024-01-31_13.05.09_troops.txt"), "old\r\n");
    // The second backup holds the first replacement, which was the content just before the second
    // save.
    EXPECT_EQ(readBytes(dir / "backup" / "2024-01-31_13.05.09_2_troops.txt"), "new\r\n");
    // A successful save makes no report.
    EXPECT_TRUE(rep.reports.empty());
}

TEST_F(BackupAndReplaceTest, NewFileNeedsNoBackup) {
    ASSERT_TRUE(BackupAndReplace(dir / "triggers.txt", "x", dir.path(), clock, rep, "PTForm", "cmdSave"));
    EXPECT_EQ(readBytes(dir / "triggers.txt"), "x");
    // With no existing file there is nothing to copy, and the backup folder is not even created.
    EXPECT_FALSE(fs::exists(dir / "backup"));
}

// Without a backup there is no write: the original stays and the reason is reported.
TEST_F(BackupAndReplaceTest, FailedBackupWritesNothing) {
    writeBytes(dir / "troops.txt", "old");
    // A plain file named backup blocks the folder, so the backup step fails before any write.
    writeBytes(dir / "backup", "a file where the folder should be");
    EXPECT_FALSE(BackupAndReplace(dir / "troops.txt", "new", dir.path(), clock, rep, "Functions",
                                  "saveTroopFile"));
    EXPECT_EQ(readBytes(dir / "troops.txt"), "old");
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_EQ(rep.reports[0].module, "Functions");
    EXPECT_EQ(rep.reports[0].procedure, "saveTroopFile");
    // rfind with position 0 is a starts-with test on the description.
    EXPECT_EQ(rep.reports[0].number, "75");
    EXPECT_EQ(rep.reports[0].description.rfind("Path/File access error: ", 0), 0u);
}

// Every way a save can fail leaves the original as it was, no backup or temporary file
// behind, and one report that names the file and says it was not saved.
TEST_F(BackupAndReplaceTest, FaultsLeaveTheOriginalAndNothingElse) {
    // 300000 bytes lets the limits below cut the backup copy part-way (200000), or let the copy
    // fit while the 1000-byte new content does not (300010).
    const std::string original(300000, 'o');
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> arrange;
        std::uintmax_t diskSpace;  // 0: no limit
        // Text that the single report must contain for this case.
        const char* said;
    } cases[] = {
        // The backup copy runs out of space part-way (the first seen in the field).
        {"full disk during the backup", [](const fs::path&) {}, 200000, "backup copy could not be made"},
        {"disk full at once", [](const fs::path&) {}, 1, "backup copy could not be made"},
        // The backup fits, the new file does not.
        {"full disk during the write", [](const fs::path&) {}, 300000 + 10, "No space left on device"},
        {"read-only file",
         [](const fs::path& d) { fs::permissions(d / "troops.txt", fs::perms::owner_read | fs::perms::group_read); },
         0, "is read-only"},
#ifndef _WIN32
        {"read-only folder",
         [](const fs::path& d) {
             // The backup folder exists and stays writable, so only writing in the module folder
             // is blocked. The empty-backup check afterwards shows that no copy remains.
             fs::create_directory(d / "backup");
             // Read and execute without write: entries can be listed and opened, but none can be
             // created, renamed or removed.
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         },
         0, "is read-only"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        writeBytes(d / "troops.txt", original);
        c.arrange(d.path());
        CollectingReporter r;
        {
            std::optional<DiskSpaceLimit> limit;
            // Zero means no limit, so no DiskSpaceLimit is built. The inner block ends the limit's
            // lifetime right after the call.
            if (c.diskSpace) limit.emplace(c.diskSpace);
            EXPECT_FALSE(BackupAndReplace(d / "troops.txt", std::string(1000, 'n'), d.path(), clock, r,
                                          "Functions", "saveTroopFile"));
        }
        // Write permission is restored first so that the reads, the listing and TempDir cleanup
        // still work after the read-only-folder case.
        fs::permissions(d.path(), fs::perms::owner_all);
        EXPECT_EQ(readBytes(d / "troops.txt"), original);
        // Only troops.txt may remain, plus the backup folder if it was created.
        EXPECT_EQ(namesIn(d.path()).size(), fs::exists(d / "backup") ? 2u : 1u);
        if (fs::exists(d / "backup")) {
            EXPECT_TRUE(namesIn(d / "backup").empty());
        }
        ASSERT_EQ(r.reports.size(), 1u);
        EXPECT_EQ(r.reports[0].number, "75");
        // The report must name the file and contain the case's cause text.
        EXPECT_NE(r.reports[0].description.find("troops.txt"), std::string::npos) << r.reports[0].description;
        EXPECT_NE(r.reports[0].description.find(c.said), std::string::npos) << r.reports[0].description;
    }
}

// A folder where the module file should be is named as such, with what to do.
TEST_F(BackupAndReplaceTest, FolderInPlaceOfTheFileIsNamed) {
    // A folder stands where the module file should be.
    fs::create_directory(dir / "troops.txt");
    EXPECT_FALSE(BackupAndReplace(dir / "troops.txt", "new", dir.path(), clock, rep, "Functions",
                                  "saveTroopFile"));
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_NE(rep.reports[0].description.find("is a folder, not a file"), std::string::npos)
        << rep.reports[0].description;
    // The save is refused before any backup step, so no backup folder appears.
    EXPECT_FALSE(fs::exists(dir / "backup"));
}

TEST(AtomicWriteFile, FullDiskAndReadOnlyFileFailWithoutTrace) {
    TempDir dir;
    writeBytes(dir / "s.ini", "old");
    std::string error;
    {
        // A 2-byte limit cannot hold the six bytes of "longer". The error text is checked after
        // the limit's scope ends.
        DiskSpaceLimit limit(2);
        EXPECT_FALSE(AtomicWriteFile(dir / "s.ini", "longer", &error));
    }
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // With owner read only, the write must refuse rather than replace the file.
    fs::permissions(dir / "s.ini", fs::perms::owner_read);
    EXPECT_FALSE(AtomicWriteFile(dir / "s.ini", "new", &error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(readBytes(dir / "s.ini"), "old");
    // Neither failure leaves a temporary beside s.ini.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"s.ini"});
}

#ifdef _WIN32
// Windows does not replace a file another program holds open: the write fails with a reason
// and leaves the original and nothing else.
TEST(AtomicWriteFile, AFileHeldOpenIsReportedAndKept) {
    TempDir dir;
    writeBytes(dir / "troops.txt", "old");
    // _wfopen takes the wide path. The handle stays open across the write and is closed before the
    // checks, so readBytes and cleanup can reach the file.
    std::FILE* held = _wfopen((dir / "troops.txt").c_str(), L"rb");
    ASSERT_NE(held, nullptr);
    std::string error;
    EXPECT_FALSE(AtomicWriteFile(dir / "troops.txt", "new", &error));
    std::fclose(held);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(dir / "troops.txt"), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"troops.txt"});
}
#endif

#ifndef _WIN32
// A write cut off by the process's file-size limit fails as an error instead of ending the
// program by signal, and leaves neither a temporary file nor a partial backup.
TEST_F(BackupAndReplaceTest, FileSizeLimitIsAnErrorNotADeath) {
    const std::string original(100000, 'o');
    writeBytes(dir / "troops.txt", original);
    // The current limits are saved so they can be put back.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    bool saved = true;
    std::string big(200000, 'n');
    {
        rlimit lower = old;
        // 150000 lies between the 100000-byte original, whose copy fits, and the 200000-byte new
        // content, whose write passes the limit.
        lower.rlim_cur = 150000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
        saved = BackupAndReplace(dir / "troops.txt", big, dir.path(), clock, rep, "Functions", "saveTroopFile");
        // The limit is restored at once, before any assertion, so a failing check cannot leave it
        // lowered for the rest of the run.
        setrlimit(RLIMIT_FSIZE, &old);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readBytes(dir / "troops.txt"), original);
    // The listing covers only the module folder; the backup folder is allowed to remain.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"backup", "troops.txt"}));
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_NE(rep.reports[0].description.find("File too large"), std::string::npos) << rep.reports[0].description;
}
#endif

TEST_F(BackupAndReplaceTest, FailedWriteIsReported) {
    EXPECT_FALSE(BackupAndReplace(dir / "nowhere" / "troops.txt", "new", dir.path(), clock, rep,
                                  "Functions", "saveTroopFile"));
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_EQ(rep.reports[0].number, "75");
}

// A kill (power cut) at every step of a save: the file is the old or the new version, a dated
// backup is the whole old file or absent, and what is left under a temporary name is
// recognised and removed at the next chance, with one report that names it.
TEST_F(BackupAndReplaceTest, AKillAtAnyStepLeavesNoPartialBackup) {
    // Different lengths and bytes make the old and new versions easy to tell apart; a cut-off file
    // matches neither.
    const std::string original(200000, 'o');
    const std::string replacement(150000, 'n');
    bool finished = false;
    // Steps count up from 0 until a run ends without the kill firing. The cap of 200 stops the
    // loop if a save never finishes, and then finished stays false and the final check fails.
    for (int step = 0; !finished && step < 200; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        TempDir d;
        writeBytes(d / "scripts.txt", original);
        CollectingReporter r;
        {
            SimulatedKill kill(step);
            // The return value is ignored: only what is on disk after a kill is judged.
            BackupAndReplace(d / "scripts.txt", replacement, d.path(), clock, r, "ModTesterForm", "patch");
            finished = !kill.happened();
        }
        const std::string now = readBytes(d / "scripts.txt");
        EXPECT_TRUE(now == original || now == replacement);
        std::size_t left = 0;
        for (const fs::path& folder : {d.path(), d / "backup"}) {
            if (!fs::exists(folder)) continue;
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                // Temporaries are counted in both folders. Any other file in backup must be the
                // whole original, never a prefix of it.
                if (IsLeftTemporaryName(name)) {
                    ++left;
                } else if (folder != d.path()) {
                    EXPECT_EQ(readBytes(e.path()), original) << name;
                }
            }
        }
        CollectingReporter later;
        // Cleanup must remove exactly the counted temporaries, return their names, and report once
        // for all of them together.
        EXPECT_EQ(RemoveLeftTemporaryFiles(d.path(), later, "Functions", "open").size(), left);
        EXPECT_EQ(later.reports.size(), left > 0 ? 1u : 0u);
        if (left > 0) {
            EXPECT_NE(later.reports[0].description.find("temporary file"), std::string::npos);
            EXPECT_NE(later.reports[0].description.find("scripts.txt.tmp"), std::string::npos)
                << later.reports[0].description;
        }
        // A second pass finds nothing and adds no report.
        EXPECT_TRUE(RemoveLeftTemporaryFiles(d.path(), later, "Functions", "open").empty());
        EXPECT_EQ(later.reports.size(), left > 0 ? 1u : 0u);  // mentioned once
    }
    EXPECT_TRUE(finished);
}

TEST(LeftTemporaryFiles, OnlyOurPatternIsTaken) {
    struct Case {
        const char* name;
        bool ours;
    } cases[] = {
        {"troops.txt.tmp123456_0", true}, {"2024-01-31_13.05.09_troops.txt.tmp9_12", true},
        {"troops.txt", false},            {"troops.tmp", false},
        {".tmp1_2", false},               {"a.tmp1_", false},
        {"a.tmp_2", false},               {"a.tmp1_2x", false},
        {"notes.tmp12", false},
    };
    // Accepted: a non-empty stem, then .tmp, digits, an underscore and digits up to the end. A
    // missing stem, missing digits on either side, a missing underscore or a trailing character is
    // rejected.
    for (const auto& c : cases) EXPECT_EQ(IsLeftTemporaryName(c.name), c.ours) << c.name;

    TempDir d;
    writeBytes(d / "troops.txt", "keep");
    writeBytes(d / "notes.tmp", "keep");
    writeBytes(d / "troops.txt.tmp77_1", "left");
    fs::create_directory(d / "backup");
    writeBytes(d / "backup" / "2024-01-31_13.05.09_troops.txt.tmp5_3", "");
    writeBytes(d / "backup" / "2024-01-31_13.05.09_items.txt", "kept");
    CollectingReporter r;
    // Names come back relative to the given folder, with backup/ before entries of the subfolder;
    // here the top-level one comes first.
    EXPECT_EQ(RemoveLeftTemporaryFiles(d.path(), r, "Functions", "save"),
              (std::vector<std::string>{"troops.txt.tmp77_1", "backup/2024-01-31_13.05.09_troops.txt.tmp5_3"}));
    // notes.tmp and the finished backup survive.
    EXPECT_EQ(namesIn(d.path()), (std::vector<std::string>{"backup", "notes.tmp", "troops.txt"}));
    EXPECT_EQ(namesIn(d / "backup"), std::vector<std::string>{"2024-01-31_13.05.09_items.txt"});
    ASSERT_EQ(r.reports.size(), 1u);
    // The report carries the procedure passed to this call.
    EXPECT_EQ(r.reports[0].procedure, "save");
}

// Makes a symbolic link, or tells why none can be made here (Windows without the right).
std::string makeLink(const fs::path& target, const fs::path& link, bool folder = false) {
    // Errors go to ec instead of throwing, so a platform without the right can skip the test.
    std::error_code ec;
    if (folder) fs::create_directory_symlink(target, link, ec);
    else fs::create_symlink(target, link, ec);
    // An empty string means the link was made.
    return ec ? "symbolic links cannot be made here: " + ec.message() : std::string();
}

// A module file, or the backup folder, that a link leads out of the module: nothing is
// written outside, and the report names the link and its target. A link that stays inside
// the module is followed.
TEST_F(BackupAndReplaceTest, LinksOutOfTheModuleAreRefused) {
    struct Case {
        const char* name;
        const char* link;     // in the module
        bool linkIsFolder;
        bool outside;
    } cases[] = {
        {"module file linked outside", "triggers.txt", false, true},
        {"backup folder linked outside", "backup", true, true},
        {"module file linked inside", "triggers.txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const fs::path module = d / "module";
        const fs::path away = d / "away";
        fs::create_directories(module / "data");
        fs::create_directories(away);
        // For a folder link, the target is a directory and the module file stays a plain file. For
        // a file link, the module file itself is the link.
        const fs::path real = c.linkIsFolder ? (c.outside ? away : module / "data")
                                             : (c.outside ? away / "triggers.txt" : module / "data" / "t.txt");
        if (!c.linkIsFolder) writeBytes(real, "old");
        else writeBytes(module / "triggers.txt", "old");
        // GTEST_SKIP returns from the test, so the remaining cases are skipped too.
        if (const std::string why = makeLink(real, module / c.link, c.linkIsFolder); !why.empty())
            GTEST_SKIP() << why;
        CollectingReporter r;
        const bool saved =
            BackupAndReplace(module / "triggers.txt", "new", module, clock, r, "PTForm", "cmdAddTrigger");
        if (!c.outside) {
            EXPECT_TRUE(saved) << ::testing::PrintToString(r.texts());
            EXPECT_TRUE(fs::is_symlink(module / c.link));
            EXPECT_EQ(readBytes(real), "new");
            // Even through a link, the backup goes to module/backup under the module file's name.
            EXPECT_EQ(readBytes(module / "backup" / "2024-01-31_13.05.09_triggers.txt"), "old");
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(readBytes(c.linkIsFolder ? module / "triggers.txt" : real), "old");
        // With a file link, away keeps only its own triggers.txt. With the backup folder linked
        // there, away stays empty, so no copy was written through it.
        EXPECT_TRUE(namesIn(away).size() == (c.linkIsFolder ? 0u : 1u)) << ::testing::PrintToString(namesIn(away));
        ASSERT_EQ(r.reports.size(), 1u);
        const std::string& said = r.reports[0].description;
        // The text must contain the link path, " is a link to ", then the target path, in that
        // order.
        EXPECT_NE(said.find((module / c.link).string() + " is a link to " + real.string()), std::string::npos) << said;
        EXPECT_NE(said.find("outside the module folder"), std::string::npos) << said;
    }
}

}  // namespace
