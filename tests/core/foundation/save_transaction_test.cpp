// A save of several files as one transaction: the journal across the renames, what the next
// write or open does with a save cut short, which files a sweep may remove, one writer at a
// time, and output files that refuse links.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/files.h"
#include "temp_dir.h"

using namespace foundation;
using foundation_test::localTime;
using foundation_test::namesIn;
using foundation_test::readBytes;
using foundation_test::TempDir;
using foundation_test::writeBytes;
namespace fs = std::filesystem;

namespace {

const char* const kTables[] = {"item_kinds1.txt", "troops.txt", "party_templates.txt"};

// Every file under dir (relative name -> bytes): what a read-only command must not change.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) all[e.path().lexically_relative(dir).generic_string()] = readBytes(e.path());
    return all;
}

bool said(const CollectingReporter& r, const std::string& text) {
    for (const auto& rep : r.reports)
        if (rep.description.find(text) != std::string::npos) return true;
    return false;
}

struct ThreeTables {
    ThreeTables() {
        for (std::size_t i = 0; i < 3; ++i) {
            oldBytes.push_back(std::string(40000 + 1000 * i, static_cast<char>('a' + i)));
            // Same size as the old one for the first table: only the checksum tells them apart.
            newBytes.push_back(i == 0 ? std::string(40000, 'N') : std::string(30000 + 7 * i, static_cast<char>('A' + i)));
            writeBytes(dir / kTables[i], oldBytes.back());
        }
        writeBytes(dir / "notes.tmp2024_12", "a user's own file");
    }
    bool save(CollectingReporter& r) {
        std::vector<FileReplacement> files;
        for (std::size_t i = 0; i < 3; ++i) files.push_back({dir / kTables[i], newBytes[i], "save"});
        return BackupAndReplaceAll(files, dir.path(), clock, r, "Functions");
    }
    std::vector<std::string> now() const {
        std::vector<std::string> v;
        for (const char* f : kTables) v.push_back(readBytes(dir / f));
        return v;
    }
    TempDir dir;
    FixedClock clock{localTime(2024, 1, 31, 13, 5, 9)};
    std::vector<std::string> oldBytes, newBytes;
};

// A kill at every file step of a save of three files: a read-only look reports a save left
// open and changes nothing; the next open ends with all three old or all three new, says which,
// and leaves no temporary, no journal, and the user's file that only looks like a temporary.
TEST(SaveTransaction, AKillAtEveryStepEndsAllOldOrAllNewAfterTheNextOpen) {
    bool finished = false;
    int completed = 0, undone = 0;
    for (int step = 0; !finished && step < 300; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        ThreeTables t;
        CollectingReporter r;
        {
            SimulatedKill kill(step);
            t.save(r);
            finished = !kill.happened();
        }
        const bool journal = fs::exists(t.dir / std::string(kJournalName));

        CollectingReporter look;
        const auto before = snapshot(t.dir.path());
        EXPECT_EQ(ReportInterruptedSave(t.dir.path(), look, "Functions", "open"), journal);
        EXPECT_EQ(snapshot(t.dir.path()), before) << "a read-only command changed the module";
        if (journal) {
            ASSERT_EQ(look.reports.size(), 1u);
            EXPECT_NE(look.reports[0].description.find("is not finished"), std::string::npos);
            EXPECT_NE(look.reports[0].description.find("changed nothing"), std::string::npos);
        }

        CollectingReporter later;
        RecoverInterruptedSave(t.dir.path(), later, "Functions", "open");
        const std::vector<std::string> files = t.now();
        EXPECT_TRUE(files == t.oldBytes || files == t.newBytes) << "the module is mixed";
        if (journal) {
            // The journal is written only once every new file is whole: it is completed.
            EXPECT_EQ(files, t.newBytes);
            EXPECT_TRUE(said(later, "The save of item_kinds1.txt, troops.txt and party_templates.txt interrupted at "
                                    "2024-01-31 13:05:09"));
            EXPECT_TRUE(said(later, "was completed"));
            ++completed;
        } else if (!finished) {
            EXPECT_EQ(files, t.oldBytes);
            // Temporaries without a journal: the report says no file was replaced.
            if (said(later, "that an interrupted save left")) {
                EXPECT_TRUE(said(later, "that save had replaced no file: every file is as before it"));
            }
            ++undone;
        }
        for (const fs::path& d : {t.dir.path(), t.dir / "backup"}) {
            for (const std::string& n : namesIn(d)) {
                EXPECT_FALSE(IsOurTemporaryName(n)) << n;
                EXPECT_NE(n, std::string(kJournalName));
                EXPECT_NE(n, std::string(kLockName));
                if (d != t.dir.path()) {
                    // A dated backup is the whole old file.
                    bool whole = false;
                    for (std::size_t i = 0; i < 3; ++i)
                        if (n.ends_with(kTables[i])) whole = readBytes(d / n) == t.oldBytes[i];
                    EXPECT_TRUE(whole) << n;
                }
            }
        }
        EXPECT_EQ(readBytes(t.dir / "notes.tmp2024_12"), "a user's own file");
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(completed, 2);
    EXPECT_GT(undone, 5);
}

// A journal whose new file went missing after some renames (another program swept it): the
// save is undone from its backups and the report says so.
TEST(SaveTransaction, AJournalWithAMissingNewFileIsUndoneFromTheBackups) {
    // The step count at which the first rename has happened: kill at the second.
    for (int step = 0; step < 300; ++step) {
        ThreeTables t;
        CollectingReporter r;
        {
            SimulatedKill kill(step);
            t.save(r);
        }
        if (!fs::exists(t.dir / std::string(kJournalName)) || t.now()[0] != t.newBytes[0] ||
            t.now()[1] == t.newBytes[1])
            continue;
        // item_kinds1.txt is new, troops.txt old: its temporary is lost.
        for (const std::string& n : namesIn(t.dir.path()))
            if (IsOurTemporaryName(n) && n.find("troops.txt") != std::string::npos) fs::remove(t.dir / n);
        CollectingReporter later;
        RecoverInterruptedSave(t.dir.path(), later, "Functions", "open");
        EXPECT_EQ(t.now(), t.oldBytes);
        EXPECT_TRUE(said(later, "could not be completed (the new troops.txt is missing or damaged), so it was undone: "
                                "item_kinds1.txt put back from its backup; every file is as before that save"))
            << ::testing::PrintToString(later.texts());
        EXPECT_FALSE(fs::exists(t.dir / std::string(kJournalName)));
        return;
    }
    FAIL() << "no step left item_kinds1.txt new and troops.txt old";
}

// A file at the journal's name that is not ours, or names files outside the module or not
// ours: left alone and reported; a save of several files is refused while it is there.
TEST(SaveTransaction, AJournalThatIsNotOursIsLeftAlone) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not a journal", "hello\n"},
        {"a path out of the module",
         "ostrel save journal 1\nstarted x\nprogram y\nfile\t../victim.txt\t../.ostrel-tmp-victim.txt.tmp1_2\t\t3\t"
         "0000000000000000\nend 1\n"},
        {"a temporary that is not ours",
         "ostrel save journal 1\nstarted x\nprogram y\nfile\ttroops.txt\tnotes.tmp2024_12\t\t3\t0000000000000000\nend 1\n"},
        {"cut short", "ostrel save journal 1\nstarted x\nprogram y\nfile\ttroops.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeTables t;
        writeBytes(t.dir / std::string(kJournalName), c.text);
        const auto before = snapshot(t.dir.path());
        CollectingReporter r;
        RecoverInterruptedSave(t.dir.path(), r, "Functions", "open");
        EXPECT_EQ(snapshot(t.dir.path()), before);
        EXPECT_TRUE(said(r, "is not a save journal this program can use")) << ::testing::PrintToString(r.texts());
        CollectingReporter s;
        EXPECT_FALSE(t.save(s));
        EXPECT_EQ(t.now(), t.oldBytes);
        EXPECT_TRUE(said(s, "nothing was saved")) << ::testing::PrintToString(s.texts());
    }
}

// Only our own temporaries go: beside the tables, in the backup folder and beside the target
// of a link inside the module; names that only end like one stay, in every folder.
TEST(SaveTransaction, TheSweepTakesOnlyOurOwnTemporaries) {
    TempDir d;
    fs::create_directories(d / "backup");
    fs::create_directories(d / "real");
    writeBytes(d / "real" / "troops.txt", "troops");
    std::error_code ec;
    fs::create_symlink(fs::path("real") / "troops.txt", d / "troops.txt", ec);
    if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
    const std::vector<fs::path> ours = {d / ".ostrel-tmp-item_kinds1.txt.tmp123_4",
                                        d / "backup" / ".ostrel-tmp-2024-01-31_13.05.09_troops.txt.tmp9_1",
                                        d / "real" / ".ostrel-tmp-troops.txt.tmp5_6"};
    const std::vector<fs::path> theirs = {d / "notes.tmp2024_12", d / "troops.txt.tmp77_1",
                                          d / "backup" / "notes.tmp2024_12", d / "real" / "notes.tmp2024_12",
                                          d / ".ostrel-tmp-notes", d / ".ostrel-tmpx.tmp1_2"};
    for (const fs::path& p : ours) writeBytes(p, "left");
    for (const fs::path& p : theirs) writeBytes(p, "keep");
    CollectingReporter r;
    RecoverInterruptedSave(d.path(), r, "Functions", "open");
    for (const fs::path& p : ours) EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : theirs) EXPECT_EQ(readBytes(p), "keep") << p;
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_NE(r.reports[0].description.find("Removed 3 temporary files that an interrupted save left"),
              std::string::npos)
        << r.reports[0].description;
    EXPECT_NE(r.reports[0].description.find("real/.ostrel-tmp-troops.txt.tmp5_6"), std::string::npos);

    struct Case {
        const char* name;
        bool ours;
    } names[] = {{".ostrel-tmp-troops.txt.tmp1_2", true}, {"troops.txt.tmp1_2", false},
                 {"notes.tmp2024_12", false},             {".ostrel-tmp-.tmp1_2", false},
                 {".ostrel-tmp-a.tmp1_", false},          {".ostrel-journal", false}};
    for (const auto& c : names) EXPECT_EQ(IsOurTemporaryName(c.name), c.ours) << c.name;

    // A read-only look removes nothing.
    writeBytes(ours[0], "left");
    CollectingReporter look;
    EXPECT_FALSE(ReportInterruptedSave(d.path(), look, "Functions", "open"));
    EXPECT_TRUE(fs::exists(ours[0]));
}

// Two writers at once: the second waits, and is refused with the first one's name when it
// does not finish in time; it saves when the first ends while it waits. Nothing is changed by
// the one refused.
TEST(SaveTransaction, OneWriterAtATime) {
    ThreeTables t;
    SetProgramName("first-writer");
    auto held = std::make_unique<ModuleLock>(t.dir.path());
    SetProgramName("ostrel");
    ASSERT_TRUE(held->acquired());
    ASSERT_TRUE(fs::exists(t.dir / std::string(kLockName)));
    CollectingReporter r;
    EXPECT_FALSE(t.save(r));
    EXPECT_EQ(t.now(), t.oldBytes);
    EXPECT_TRUE(said(r, "is being changed by first-writer (process ")) << ::testing::PrintToString(r.texts());
    EXPECT_TRUE(said(r, "only one program may save a module at a time")) << ::testing::PrintToString(r.texts());
    EXPECT_TRUE(namesIn(t.dir / "backup").empty());

    // A reader meanwhile changes nothing and names the writer when a journal is there.
    writeBytes(t.dir / std::string(kJournalName), "ostrel save journal 1\nstarted x\nprogram y\nend 0\n");
    CollectingReporter look;
    EXPECT_TRUE(ReportInterruptedSave(t.dir.path(), look, "Functions", "open"));
    EXPECT_TRUE(said(look, "first-writer (process ")) << ::testing::PrintToString(look.texts());
    EXPECT_TRUE(said(look, "is saving")) << ::testing::PrintToString(look.texts());
    // The editor's open does not touch another writer's journal either.
    CollectingReporter open;
    RecoverInterruptedSave(t.dir.path(), open, "Functions", "open");
    EXPECT_TRUE(fs::exists(t.dir / std::string(kJournalName)));
    fs::remove(t.dir / std::string(kJournalName));

    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held.reset();
    });
    CollectingReporter second;
    EXPECT_TRUE(t.save(second)) << ::testing::PrintToString(second.texts());
    release.join();
    EXPECT_EQ(t.now(), t.newBytes);
    EXPECT_FALSE(fs::exists(t.dir / std::string(kLockName)));
}

// The old file becomes its backup: the dated backup holds the whole old bytes, and the
// table file the new ones; no journal or lock file stays after a save.
TEST(SaveTransaction, TheOldFileBecomesItsBackup) {
    ThreeTables t;
    CollectingReporter r;
    ASSERT_TRUE(t.save(r));
    EXPECT_EQ(t.now(), t.newBytes);
    const std::vector<std::string> backups = namesIn(t.dir / "backup");
    ASSERT_EQ(backups.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(readBytes(t.dir / "backup" / ("2024-01-31_13.05.09_" + std::string(kTables[i]))), t.oldBytes[i]);
    EXPECT_EQ(namesIn(t.dir.path()), (std::vector<std::string>{"backup", "item_kinds1.txt", "notes.tmp2024_12",
                                                               "party_templates.txt", "troops.txt"}));
}

// A file written outside a module never goes through a link at its place, nor through a
// link that leaves its folder: refused, and the file the link names is unchanged.
TEST(OutputFiles, ALinkAtTheDestinationIsRefused) {
    TempDir d;
    fs::create_directories(d / "out");
    fs::create_directories(d / "elsewhere");
    writeBytes(d / "victim", "precious");
    std::error_code ec;
    fs::create_symlink(d / "victim", d / "out" / "scripts.py", ec);
    if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
    fs::create_directory_symlink(d / "elsewhere", d / "out" / "sub", ec);
    std::string why;
    EXPECT_FALSE(WriteOutputFile(d / "out" / "scripts.py", "new", d / "out", &why));
    EXPECT_NE(why.find("is a link to"), std::string::npos) << why;
    EXPECT_EQ(readBytes(d / "victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(d / "out" / "scripts.py"));
    EXPECT_FALSE(WriteOutputFile(d / "out" / "sub" / "page.html", "new", d / "out", &why));
    EXPECT_TRUE(namesIn(d / "elsewhere").empty());
    EXPECT_TRUE(WriteOutputFile(d / "out" / "plain.py", "new", d / "out", &why)) << why;
    EXPECT_EQ(readBytes(d / "out" / "plain.py"), "new");
}

}  // namespace
