// Faults on disk and odd files: every table writer under a full disk, a read-only file and a
// read-only folder; reports that quote file bytes; a byte-order mark; a folder in place of a
// table file; language codes that would leave the languages folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/files.h"
#include "core/items/item_names.h"
#include "core/items/item_txt.h"
#include "core/party_templates/pt_txt.h"
#include "tests/core/session/module_test_support.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// One table: its file name, a load and a save through the module environment.
struct Table {
    const char* file;
    std::function<bool(ModuleEnv&)> loadAndSave;
};

const Table kTables[] = {
    {"troops.txt",
     [](ModuleEnv& env) {
         TroopTable t;
         return LoadTroopFile(t, env) && saveTroopFile(t, env);
     }},
    {"item_kinds1.txt",
     [](ModuleEnv& env) {
         ItemTable t;
         return LoadItemFile(t, env) && saveItemfile(t, env);
     }},
    {"party_templates.txt",
     [](ModuleEnv& env) {
         PartyTemplateTable t;
         PartySizeScaleSettings scale;
         return LoadPTFile(t, env) && savePartyTemplateFile(t, scale, env);
     }},
};

struct Fault {
    const char* name;
    std::function<void(const fs::path& module, const fs::path& file)> arrange;
    std::uintmax_t diskSpace; // 0: no limit
    const char* said;
};

const Fault kFaults[] = {
    {"full disk during the backup", [](const fs::path&, const fs::path&) {}, 100,
     "backup copy could not be made"},
    // Enough for the backup copy (the file's own size), not for the new file.
    {"full disk during the write", [](const fs::path&, const fs::path&) {}, ~std::uintmax_t{0},
     "No space left on device"},
    {"read-only file",
     [](const fs::path&, const fs::path& f) { fs::permissions(f, fs::perms::owner_read | fs::perms::group_read); },
     0, "is read-only"},
#ifndef _WIN32
    {"read-only folder",
     [](const fs::path& m, const fs::path&) {
         fs::create_directory(m / "backup");
         fs::permissions(m, fs::perms::owner_read | fs::perms::owner_exec);
     },
     0, "is read-only"},
#endif
};

// Each writer under each fault: the file stays as it was, nothing is left beside it or in the
// backup folder, and the report names the file and what happened. The other tables still save.
TEST(WriterFaults, EveryWriterKeepsItsFileAndSaysWhy) {
    for (const Table& table : kTables) {
        for (const Fault& fault : kFaults) {
            SCOPED_TRACE(std::string(table.file) + ": " + fault.name);
            TempDir dir;
            const fs::path module = dir / "m";
            fs::copy(fixtureModule("newer"), module);
            const fs::path file = module / table.file;
            const std::string original = readBytes(file);
            const std::vector<std::string> before = namesIn(module);
            fault.arrange(module, file);
            TestEnv t(PathToUtf8(module) + kPathSeparator);
            bool saved = true;
            {
                std::optional<foundation::DiskSpaceLimit> limit;
                if (fault.diskSpace == ~std::uintmax_t{0}) limit.emplace(original.size() + 10);
                else if (fault.diskSpace) limit.emplace(fault.diskSpace);
                saved = table.loadAndSave(t.env);
            }
            fs::permissions(module, fs::perms::owner_all);
            EXPECT_FALSE(saved);
            EXPECT_EQ(readBytes(file), original);
            std::vector<std::string> after = namesIn(module);
            after.erase(std::remove(after.begin(), after.end(), "backup"), after.end());
            EXPECT_EQ(after, before);
            EXPECT_TRUE(namesIn(module / "backup").empty());
            ASSERT_EQ(t.reports().size(), 1u) << ::testing::PrintToString(t.reports());
            EXPECT_NE(t.reports()[0].find(table.file), std::string::npos) << t.reports()[0];
            EXPECT_NE(t.reports()[0].find(fault.said), std::string::npos) << t.reports()[0];

            // The other tables are not held back by it.
            if (std::string(fault.name) == "read-only file") {
                for (const Table& other : kTables) {
                    if (&other == &table) continue;
                    TestEnv o(PathToUtf8(module) + kPathSeparator);
                    EXPECT_TRUE(other.loadAndSave(o.env)) << other.file << ::testing::PrintToString(o.reports());
                }
            }
        }
    }
}

// A folder where a table file should be: loading and saving say so and what to do.
TEST(OddFiles, FolderInPlaceOfATableFile) {
    TempDir dir;
    const fs::path module = dir / "m";
    fs::copy(fixtureModule("classic"), module);
    TroopTable loaded;
    {
        TestEnv t(PathToUtf8(module) + kPathSeparator);
        ASSERT_TRUE(LoadTroopFile(loaded, t.env));
    }
    fs::remove(module / "troops.txt");
    fs::create_directory(module / "troops.txt");
    TestEnv t(PathToUtf8(module) + kPathSeparator);
    EXPECT_FALSE(saveTroopFile(loaded, t.env));
    ASSERT_EQ(t.reports().size(), 1u);
    EXPECT_NE(t.reports()[0].find("troops.txt is a folder, not a file: rename or remove that folder"),
              std::string::npos)
        << t.reports()[0];
    EXPECT_FALSE(fs::exists(module / "backup"));
    TroopTable again;
    EXPECT_FALSE(LoadTroopFile(again, t.env));
    EXPECT_TRUE(containsText(t.reports(), "troops.txt is a folder, not a file: rename or remove that folder"))
        << ::testing::PrintToString(t.reports());
}

// A table file saved by a text editor "with BOM": the failure report is followed by one that
// says what the mark is and what to do. A file that fails without a mark gets no such report.
TEST(OddFiles, ByteOrderMarkIsExplained) {
    const std::string newer = readBytes(fixtureModule("newer") / "troops.txt");
    struct Case {
        std::string bytes;
        bool explained;
    } cases[] = {{"\xEF\xBB\xBF" + newer, true}, {newer.substr(0, newer.size() / 2), false}};
    for (const auto& c : cases) {
        foundation::CollectingReporter reporter;
        foundation::TokenStream tokens(reporter);
        foundation::NullProgress progress;
        tokens.openBytes(c.bytes);
        TroopTable table;
        EXPECT_FALSE(ReadTroops(table, tokens, reporter, progress, "troops.txt"));
        EXPECT_EQ(containsText(reporter.texts(), "troops.txt starts with a UTF-8 byte-order mark"), c.explained)
            << ::testing::PrintToString(reporter.texts());
    }
}

// An unreadable count is quoted with its control characters escaped and cut short, for each
// table (the terminal and the debug window show the report as it is).
TEST(OddFiles, ReportsQuoteCountsEscaped) {
    const std::string hostile = std::string("1\x1b]0;owned\x07\0\r\n", 12) + std::string(200, '9');
    struct Case {
        const char* header;
        std::function<bool(foundation::TokenStream&, foundation::Reporter&)> read;
    } cases[] = {
        {"troopsfile version 2 ",
         [](foundation::TokenStream& ts, foundation::Reporter& r) {
             TroopTable t;
             foundation::NullProgress p;
             return ReadTroops(t, ts, r, p, "troops.txt");
         }},
        {"itemsfile version 3 ",
         [](foundation::TokenStream& ts, foundation::Reporter& r) {
             ItemTable t;
             foundation::NullProgress p;
             return ReadItems(t, ts, r, p, "item_kinds1.txt");
         }},
        {"partytemplatesfile version 1 ",
         [](foundation::TokenStream& ts, foundation::Reporter& r) {
             PartyTemplateTable t;
             foundation::NullProgress p;
             return ReadPartyTemplates(t, ts, r, p, "party_templates.txt");
         }},
    };
    for (const auto& c : cases) {
        // The count token holds no blank, CR or LF: those end a token.
        std::string count = hostile;
        count.erase(std::remove_if(count.begin(), count.end(), [](char ch) { return ch == '\r' || ch == '\n'; }),
                    count.end());
        foundation::CollectingReporter reporter;
        foundation::TokenStream tokens(reporter);
        tokens.openBytes(std::string(c.header) + count + " x y z\r\n");
        EXPECT_FALSE(c.read(tokens, reporter));
        ASSERT_FALSE(reporter.reports.empty()) << c.header;
        for (const auto& text : reporter.texts()) {
            EXPECT_EQ(std::count_if(text.begin(), text.end(),
                                    [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
                      0)
                << text;
            EXPECT_LT(text.size(), 400u) << text;
        }
        EXPECT_TRUE(containsText(reporter.texts(), "1\\x1b]0;owned\\x07\\x00999")) << ::testing::PrintToString(reporter.texts());
    }
}

// A language code is a folder name: anything else is refused with a report that names where
// it came from, and no display names are read.
TEST(LanguageCode, OnlyFolderNamesAreTaken) {
    struct Case {
        std::string code;
        bool taken;
    } cases[] = {{"en", true},          {"cn_s", true},   {"ZH-HK", true},    {"../../../../elsewhere/x", false},
                 {"..", false},         {"a/b", false},   {"a\\b", false},    {"e n", false},
                 {"\xe4\xb8\xad", false}, {"/abs", false}, {"x\x1b[2J", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TempDir dir;
        const fs::path game = copyFixtureGame(dir);
        // A folder outside the game with CSV files the open must never read.
        // Copied to a new folder: MinGW's std::filesystem refuses to copy into an existing one.
        fs::create_directories(dir / "elsewhere");
        fs::copy(game / "languages" / "en", dir / "elsewhere" / "x", fs::copy_options::recursive);
        writeBytes(game / "language.txt", c.code);
        const std::string modPath = PathToUtf8(game / "Modules" / "classic") + kPathSeparator;

        // From language.txt and from --language (the command line).
        for (const bool fromOption : {false, true}) {
            TestEnv t;
            LocateModule(t.settings, modPath, "", fromOption ? c.code : "", t.reporter);
            EXPECT_EQ(t.settings.Language == c.code, c.taken);
            EXPECT_EQ(t.reports().empty(), c.taken) << ::testing::PrintToString(t.reports());
            if (!c.taken) {
                ASSERT_EQ(t.reports().size(), 1u);
                EXPECT_NE(t.reports()[0].find(fromOption ? "--language" : "language.txt"), std::string::npos)
                    << t.reports()[0];
                TroopTable table;
                ASSERT_TRUE(LoadTroopFile(table, t.env));
                int named = -1;
                EXPECT_FALSE(LoadTroopCSVFile(table, t.env, "troops.csv", &named));
                EXPECT_LE(named, 0);
                EXPECT_TRUE(t.csvMissing);
            }
        }
    }
}

} // namespace
