#include "core/foundation/ini.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <optional>

#include "core/foundation/files.h"

#include "temp_dir.h"

using namespace foundation;
using foundation_test::readBytes;
using foundation_test::TempDir;
using foundation_test::writeBytes;

namespace {

const char* kNoFile = "INI file has not been specifyed!";
const char* kCannotRead = "Can not read the ini file!";
const char* kCannotWrite = "Failed to write to the ini file!";

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(foundation_test::fixture("settings_mixed.ini"), dir / "s.ini");
        original = readBytes(dir / "s.ini");
    }
    std::string path() const { return (dir / "s.ini").string(); }

    TempDir dir;
    CollectingReporter rep;
    IniLayer ini{rep};
    std::string original;
};

TEST_F(IniTest, ReadStringSemantics) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Settings", "ModPath", "C:\\Games\\Modules\\Native"},  // blanks around trimmed
        {"SETTINGS", "modpath", "C:\\Games\\Modules\\Native"},  // case-blind; first section wins
        {"Settings", "Language", "lang_cns.ini"},                // one pair of quotes removed
        {"Settings", "quoted", "x"},
        {"Settings", "halfquoted", "\"x"},
        {"Settings", "equals", "a=b"},                           // after the first "="
        {"Settings", "empty", ""},
        {"MsgConf", "Msg_37", "\xe5\xb7\xb2\xe5\x88\xb0\xe6\x96\x87\xe4\xbb\xb6\xe5\xb0\xbe"},  // LF-only lines
        {"Last", "k", "v"},                                      // unterminated last line
        {"Settings", "absent", ""},
        {"Absent", "ModPath", ""},
        {"Settings", "------", ""},
        {"Settings", "; settings", ""},                          // lines before any section
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString(path(), c.section, c.key, 250), c.value) << c.section << "/" << c.key;
        EXPECT_EQ(ini.gIniError, "");
    }
    EXPECT_EQ(ini.ReadString((dir / "missing.ini").string(), "Settings", "ModPath", 250), "");
    EXPECT_EQ(ini.gIniError, "");
    EXPECT_TRUE(rep.reports.empty());
}

TEST_F(IniTest, ReadStringCutsToBufferLessOne) {
    const std::string longValue(300, 'v');
    ASSERT_TRUE(ini.WriteString(path(), "Settings", "long", longValue));
    EXPECT_EQ(ini.ReadString(path(), "Settings", "long", 250), std::string(249, 'v'));
    // Characters, not bytes: a Chinese text keeps whole characters.
    EXPECT_EQ(ini.ReadString(path(), "MsgConf", "Msg_37", 3), "\xe5\xb7\xb2\xe5\x88\xb0");
    EXPECT_EQ(ini.ReadString(path(), "Settings", "quoted", 1), "");
    EXPECT_EQ(ini.ReadString(path(), "Settings", "quoted", 0), "");
}

TEST_F(IniTest, ReadInt) {
    struct Case {
        const char* key;
        std::int32_t value;
        const char* error;
    } cases[] = {
        {"zero", 0, ""}, {"neg", -7, ""}, {"mixed", 42, ""}, {"Language", 0, ""}, {"empty", 0, ""},
        {"absent", 0, kCannotRead},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadInt(path(), "Settings", c.key), c.value) << c.key;
        EXPECT_EQ(ini.gIniError, c.error) << c.key;
    }
    EXPECT_EQ(ini.ReadInt((dir / "missing.ini").string(), "Settings", "zero"), 0);
    EXPECT_EQ(ini.gIniError, kCannotRead);
    ASSERT_TRUE(ini.WriteString(path(), "Settings", "big", "99999999999"));
    EXPECT_EQ(ini.ReadInt(path(), "Settings", "big"), INT32_MAX);
}

TEST_F(IniTest, EmptyPathIsRefusedByEveryOperation) {
    EXPECT_EQ(ini.ReadString("", "a", "b", 250), "");
    EXPECT_EQ(ini.gIniError, kNoFile);
    ini.ClearIniError();
    EXPECT_EQ(ini.gIniError, "");
    EXPECT_EQ(ini.ReadInt("", "a", "b"), 0);
    EXPECT_EQ(ini.gIniError, kNoFile);
    EXPECT_FALSE(ini.WriteString("", "a", "b", "c"));
    EXPECT_EQ(ini.gIniError, kNoFile);
    // Each call starts by emptying the error.
    ini.ReadString(path(), "Settings", "zero", 250);
    EXPECT_EQ(ini.gIniError, "");
}

// Writing one key changes that line only; every other byte, the mark and every line end stay.
TEST_F(IniTest, WriteExistingKeyInPlace) {
    ASSERT_TRUE(ini.WriteString(path(), "settings", "MODPATH", "D:\\Mods\\\xe4\xb8\xad"));
    std::string expected = original;
    const std::string oldLine = "ModPath = C:\\Games\\Modules\\Native \r\n";
    expected.replace(expected.find(oldLine), oldLine.size(), "ModPath = D:\\Mods\\\xe4\xb8\xad\r\n");
    EXPECT_EQ(readBytes(dir / "s.ini"), expected);
    EXPECT_EQ(ini.ReadString(path(), "Settings", "ModPath", 250), "D:\\Mods\\\xe4\xb8\xad");
}

TEST_F(IniTest, WriteNewKeyEndsItsSection) {
    ASSERT_TRUE(ini.WriteString(path(), "MsgConf", "Msg_38", "x"));
    ASSERT_TRUE(ini.WriteString(path(), "Last", "k2", "w"));
    std::string expected = original;
    // After the section's last non-blank line, with the file's line end; the blank line
    // before the next section stays where it was.
    expected.replace(expected.find("\xe5\xb0\xbe\n\n"), 5, "\xe5\xb0\xbe\nMsg_38=x\r\n\n");
    // At the end of an unterminated file the old last line gets a line end, the new one none.
    expected += "\r\nk2=w";
    EXPECT_EQ(readBytes(dir / "s.ini"), expected);
    EXPECT_EQ(ini.ReadString(path(), "MsgConf", "Msg_38", 250), "x");
    EXPECT_EQ(ini.ReadString(path(), "Last", "k2", 250), "w");
}

TEST_F(IniTest, NewSectionGoesToTheEndInWriteOrder) {
    for (const char* k : {"a", "b", "c"}) ASSERT_TRUE(ini.WriteString(path(), "New", k, k));
    ASSERT_TRUE(ini.WriteString(path(), "New", "a", "again"));
    EXPECT_EQ(readBytes(dir / "s.ini"), original + "\r\n[New]\r\na=again\r\nb=b\r\nc=c\r\n");
}

TEST_F(IniTest, MissingFileIsCreatedWithCrLf) {
    const std::string p = (dir / "Ostrel_Mod.ini").string();
    ASSERT_TRUE(ini.WriteString(p, "DreamTeam", "count", "3"));
    ASSERT_TRUE(ini.WriteString(p, "DreamTeam", "t1", "trp_a"));
    ASSERT_TRUE(ini.WriteString(p, "Spawn", "pt_x", "1"));
    EXPECT_EQ(readBytes(p), "[DreamTeam]\r\ncount=3\r\nt1=trp_a\r\n[Spawn]\r\npt_x=1\r\n");
    EXPECT_EQ(ini.ReadInt(p, "DreamTeam", "count"), 3);
}

// A byte-order mark before the first section is skipped on reading and kept on writing.
TEST_F(IniTest, MarkBeforeFirstSection) {
    writeBytes(dir / "m.ini", "\xEF\xBB\xBF[A]\r\nk=1\r\n");
    const std::string p = (dir / "m.ini").string();
    EXPECT_EQ(ini.ReadString(p, "A", "k", 250), "1");
    ASSERT_TRUE(ini.WriteString(p, "A", "k", "2"));
    EXPECT_EQ(readBytes(dir / "m.ini"), "\xEF\xBB\xBF[A]\r\nk=2\r\n");
    writeBytes(dir / "m.ini", "\xEF\xBB\xBF");
    ASSERT_TRUE(ini.WriteString(p, "A", "k", "3"));
    EXPECT_EQ(readBytes(dir / "m.ini"), "\xEF\xBB\xBF[A]\r\nk=3\r\n");
}

TEST_F(IniTest, LineBreaksAndStructureCharactersAreRefused) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Settings", "ModPath", "x\r\n[Evil]\r\ny=1"}, {"Settings", "ModPath", "x\ny"},
        {"Settings", "a\rb", "v"},  {"Set\ntings", "a", "v"},
        {"Settings", "a=b", "v"},   {"Sett]ings", "a", "v"},
        {"Settings", "[a", "v"},    {"Settings", " ", "v"},
        {"", "a", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ini.WriteString(path(), c.section, c.key, c.value)) << c.section << "/" << c.key;
        EXPECT_FALSE(ini.gIniError.empty());
        // The language layer leaves out, up front, what a write would refuse.
        EXPECT_FALSE(foundation::IniLayer::Accepts(c.section, c.key, c.value)) << c.section << "/" << c.key;
    }
    EXPECT_TRUE(foundation::IniLayer::Accepts(" Settings ", " a[b] ", "x = [y]"));
    EXPECT_EQ(readBytes(dir / "s.ini"), original);
}

// Names with blanks at either end are trimmed by writing and looking up as by reading, so a
// written key is found again and a second write replaces it instead of adding a twin section.
TEST_F(IniTest, NamesWithBlanksAtTheEndsAreTrimmedEverywhere) {
    const std::string p = (dir / "t.ini").string();
    struct Case {
        const char* section;
        const char* key;
    } cases[] = {{" a", "k"}, {"a", " k"}, {"a", "k "}, {"a\t", "k"}, {"\t a \t", "\tk "}};
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "t.ini");
        ini.invalidate();
        ASSERT_TRUE(ini.WriteString(p, c.section, c.key, "v1")) << c.section << "/" << c.key;
        EXPECT_EQ(ini.ReadString(p, c.section, c.key), "v1") << c.section << "/" << c.key;
        EXPECT_EQ(ini.ReadString(p, "a", "k"), "v1");
        ASSERT_TRUE(ini.WriteString(p, c.section, c.key, "v2"));
        EXPECT_EQ(readBytes(dir / "t.ini"), "[a]\r\nk=v2\r\n") << c.section << "/" << c.key;
        ini.invalidate();  // and from a fresh parse of the file
        EXPECT_EQ(ini.ReadString(p, c.section, c.key), "v2");
    }
    // A value is trimmed too, so writing it again leaves the file as it is.
    ASSERT_TRUE(ini.WriteString(p, "a", "k", " \"x y\" "));
    const std::string once = readBytes(dir / "t.ini");
    EXPECT_EQ(once, "[a]\r\nk=\"x y\"\r\n");
    ASSERT_TRUE(ini.WriteString(p, "a", "k", " \"x y\" "));
    EXPECT_EQ(readBytes(dir / "t.ini"), once);
    EXPECT_EQ(ini.ReadString(p, "a", "k"), "x y");
}

TEST_F(IniTest, FailedWriteSetsErrorAndChangesNothing) {
    const std::string p = (dir / "no_such_folder" / "x.ini").string();
    EXPECT_FALSE(ini.WriteString(p, "a", "b", "c"));
    EXPECT_EQ(ini.gIniError, kCannotWrite);
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_FALSE(ini.WriteString((dir / "folder.ini").string(), "a", "b", "c"));
    EXPECT_EQ(ini.gIniError, kCannotWrite);
    EXPECT_TRUE(rep.reports.empty());
}

// Faults on disk: the write fails with its message, the file stays as it was and nothing is
// left beside it; the cache keeps answering from the file as it is.
TEST_F(IniTest, FaultsLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::uintmax_t diskSpace;  // 0: no limit
    } cases[] = {
        {"full disk", [] {}, 10},
        {"read-only file", [&] { std::filesystem::permissions(dir / "s.ini", std::filesystem::perms::owner_read); }, 0},
#ifndef _WIN32
        {"read-only folder",
         [&] {
             std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
         },
         0},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini.ReadString(path(), "Last", "k"), "v");
        c.arrange();
        {
            std::optional<DiskSpaceLimit> limit;
            if (c.diskSpace) limit.emplace(c.diskSpace);
            EXPECT_FALSE(ini.WriteString(path(), "Last", "k", "changed"));
        }
        EXPECT_EQ(ini.gIniError, kCannotWrite);
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        std::filesystem::permissions(dir / "s.ini", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
        EXPECT_EQ(readBytes(dir / "s.ini"), original);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        EXPECT_EQ(ini.ReadString(path(), "Last", "k"), "v");
    }
}

// A file changed behind the layer is read again, even with the same size.
TEST_F(IniTest, CacheFollowsChangesOnDisk) {
    EXPECT_EQ(ini.ReadString(path(), "Last", "k", 250), "v");
    std::string changed = original;
    changed.back() = 'w';
    writeBytes(dir / "s.ini", changed);
    std::filesystem::last_write_time(dir / "s.ini",
                                     std::filesystem::last_write_time(dir / "s.ini") + std::chrono::seconds(5));
    EXPECT_EQ(ini.ReadString(path(), "Last", "k", 250), "w");
    writeBytes(dir / "s.ini", "[Last]\r\nk=longer value\r\n");
    EXPECT_EQ(ini.ReadString(path(), "Last", "k", 250), "longer value");
    std::filesystem::remove(dir / "s.ini");
    EXPECT_EQ(ini.ReadString(path(), "Last", "k", 250), "");
    EXPECT_EQ(ini.ReadInt(path(), "Last", "k"), 0);
    EXPECT_EQ(ini.gIniError, kCannotRead);
}

// A registry INI that is a link to a file outside its folder (a module shared as an archive
// can carry one): no key is written there, and the report names the link and its target. A
// link to a file in the same folder is followed.
TEST(IniLinks, WritesStayInTheIniFolder) {
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "module");
    fs::create_directories(dir / "home");
    writeBytes(dir / "home" / "profile", "mine\n");
    writeBytes(dir / "module" / "kept.ini", "[A]\r\nk=1\r\n");
    std::error_code ec;
    fs::create_symlink(dir / "home" / "profile", dir / "module" / "Ostrel_Mod.ini", ec);
    if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
    fs::create_symlink("kept.ini", dir / "module" / "inside.ini", ec);
    ASSERT_FALSE(ec);

    CollectingReporter rep;
    IniLayer ini(rep);
    const std::string outside = (dir / "module" / "Ostrel_Mod.ini").string();
    EXPECT_FALSE(ini.WriteString(outside, "Zeb_Team", "GuardsManCount", "3"));
    EXPECT_EQ(ini.gIniError, kCannotWrite);
    EXPECT_EQ(readBytes(dir / "home" / "profile"), "mine\n");
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_NE(rep.reports[0].description.find(outside + " is a link to " + (dir / "home" / "profile").string()),
              std::string::npos)
        << rep.reports[0].description;

    EXPECT_TRUE(ini.WriteString((dir / "module" / "inside.ini").string(), "A", "k", "2"));
    EXPECT_TRUE(fs::is_symlink(dir / "module" / "inside.ini"));
    EXPECT_EQ(readBytes(dir / "module" / "kept.ini"), "[A]\r\nk=2\r\n");
}

}  // namespace
