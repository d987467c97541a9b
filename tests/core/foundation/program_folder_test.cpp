// The folder the editor works in: its own when writable, else a user folder holding copies of
// the shipped files, refreshed when the shipped ones are newer and never over what it wrote.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/foundation/program_folder.h"
#include "tests/core/foundation/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using foundation_test::readBytes;

void writeBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    foundation_test::writeBytes(p, bytes);
}

class ProgramFolderTest : public ::testing::Test {
  protected:
    ProgramFolderTest() {
        writeBytes(shipped() / "ostrel", "program");
        writeBytes(shipped() / "lang_eng.ini", "[Main]\r\nshipped 1\r\n");
        writeBytes(shipped() / "lang_eng_help.ini", "help 1");
        writeBytes(shipped() / "libQt6Core.so", "not a file the program reads beside itself");
        writeBytes(shipped() / "troopsTree" / "template.html", "<html>");
        age(shipped() / "lang_eng.ini", 48); // a package is built before it is installed
    }
    fs::path shipped() const { return dir.path() / "usr" / "lib" / "ostrel"; }
    fs::path user() const { return dir.path() / "home" / "share" / "Ostrel"; }
    fs::path run(bool writable) {
        std::string error;
        const fs::path p = foundation::ProgramFileForUser(shipped() / "ostrel", writable, user(), error);
        EXPECT_EQ(error, "");
        return p;
    }
    static void age(const fs::path& p, int hours) {
        fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(hours));
    }
    foundation_test::TempDir dir;
};

TEST_F(ProgramFolderTest, AWritableProgramFolderIsUsedAsItIs) {
    EXPECT_EQ(run(true), shipped() / "ostrel");
    EXPECT_FALSE(fs::exists(user()));
    EXPECT_TRUE(foundation::FolderIsWritable(shipped()));
    EXPECT_FALSE(fs::exists(shipped() / ".ostrel-write-probe"));
    EXPECT_FALSE(foundation::FolderIsWritable(dir.path() / "no such folder"));
}

TEST_F(ProgramFolderTest, AReadOnlyInstallWorksInTheUserFolderWithCopiesOfTheShippedFiles) {
    EXPECT_EQ(run(false), user() / "ostrel");
    EXPECT_EQ(readBytes(user() / "lang_eng.ini"), "[Main]\r\nshipped 1\r\n");
    EXPECT_EQ(readBytes(user() / "lang_eng_help.ini"), "help 1");
    EXPECT_EQ(readBytes(user() / "troopsTree" / "template.html"), "<html>");
    EXPECT_EQ(fs::last_write_time(user() / "lang_eng.ini"), fs::last_write_time(shipped() / "lang_eng.ini"))
        << "a package's files are older than the first start: the copy keeps the shipped time";
    EXPECT_FALSE(fs::exists(user() / "libQt6Core.so"));
    EXPECT_FALSE(fs::exists(user() / "ostrel")) << "the program itself runs from where it is installed";

    // What the program wrote stays; a newer shipped file (a package update) replaces the old
    // copy; a copy newer than the shipped file is kept.
    writeBytes(user() / "ostrel.ini", "[Modules]\r\nModDir=/home/me/Modules/Mine/\r\n");
    writeBytes(user() / "lang_eng_help.ini", "edited by the user");
    writeBytes(shipped() / "lang_eng.ini", "[Main]\r\nshipped 2\r\n");
    age(shipped() / "lang_eng_help.ini", 2);
    EXPECT_EQ(run(false), user() / "ostrel");
    EXPECT_EQ(readBytes(user() / "lang_eng.ini"), "[Main]\r\nshipped 2\r\n");
    EXPECT_EQ(readBytes(user() / "lang_eng_help.ini"), "edited by the user");
    EXPECT_EQ(readBytes(user() / "ostrel.ini"), "[Modules]\r\nModDir=/home/me/Modules/Mine/\r\n");
}

// The package keeps the demo game in its shared data; the user gets a copy of their own once.
TEST_F(ProgramFolderTest, TheShippedDemoIsCopiedOnceIntoTheUserFolder) {
    const fs::path demo = dir.path() / "usr" / "share" / "ostrel" / "demo";
    writeBytes(demo / "Modules" / "Demo" / "troops.txt", "shipped troops");
    EXPECT_EQ(run(false), user() / "ostrel");
    EXPECT_EQ(readBytes(user() / "demo" / "Modules" / "Demo" / "troops.txt"), "shipped troops");

    writeBytes(user() / "demo" / "Modules" / "Demo" / "troops.txt", "saved by the user");
    writeBytes(demo / "Modules" / "Demo" / "troops.txt", "a newer package's troops");
    EXPECT_EQ(run(false), user() / "ostrel");
    EXPECT_EQ(readBytes(user() / "demo" / "Modules" / "Demo" / "troops.txt"), "saved by the user");
    EXPECT_FALSE(fs::exists(user() / "demo.copying"));
}

TEST_F(ProgramFolderTest, AUserFolderThatCannotBeMadeIsSaid) {
    writeBytes(dir.path() / "home" / "share", "a file where the folder should be");
    std::string error;
    EXPECT_EQ(foundation::ProgramFileForUser(shipped() / "ostrel", false, user(), error), fs::path());
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

} // namespace
