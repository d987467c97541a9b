// The editor session: the open's data steps and the save, as the control panel runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/session/session.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// The three table files a save writes; index i pairs each name with the bytes kept for it in
// before.
const char* kFiles[] = {"item_kinds1.txt", "troops.txt", "party_templates.txt"};

// A session over a copied fixture game, pointed at one of its modules.
struct Opened : SessionSeams {
    // gameAt: where the fixture game is copied; by default "game" in the test's folder.
    explicit Opened(const std::string& edition, const fs::path& gameAt = {})
        : game(gameAt.empty() ? copyFixtureGame(dir) : copyGameTo(gameAt)),
          session(reporter, progress, clock, dialogs, labels, dir / "bin" / "ostrel") {
        // The session gets the test messages before anything runs, so its labels and reports show
        // texts such as "MSG4 names missing" that the tests look for.
        fillTestMessages(session.messages);
        module = game / "Modules" / edition;
        // The session is given dir/bin/ostrel as its program path, and this INI beside it names
        // the chosen edition's module.ini as ModDir. The module path must be set first because it
        // is written into the INI text.
        writeBytes(dir / "bin" / "ostrel.ini",
                   "[Modules]\r\nModDir=" + PathToUtf8(module) + "/module.ini\r\n");
        // This runs only after the INI exists. Per the dream team test below, it leaves the
        // registry INI in place, though the module's tables are not read until openData.
        session.initModulesInfo();
    }
    std::vector<std::string> reports() const { return reporter.texts(); }
    // fs::copy with recursive creates `to` but not its parents, so the parents are made first for
    // deep targets such as the Chinese folder names below.
    static fs::path copyGameTo(const fs::path& to) {
        fs::create_directories(to.parent_path());
        fs::copy(fixtureGame(), to, fs::copy_options::recursive);
        return to;
    }
    // Members are built in declaration order, after the SessionSeams base: dir exists before
    // game's initializer copies into it and before session gets the bin path. The session is
    // destroyed before dir removes the folder.
    TempDir dir;
    fs::path game;
    fs::path module;
    EditorSession session;
};

// The parameter is the edition folder under Modules, "classic" or "newer".
class SessionEditions : public ::testing::TestWithParam<const char*> {};

// An open followed by a save with no edits must give back every table byte for byte, and it leaves
// a backup of each file.
TEST_P(SessionEditions, OpenThenSaveGivesBackEveryFile) {
    Opened o(GetParam());
    const OpenResult r = o.session.openData();
    EXPECT_TRUE(r.tablesComplete());
    EXPECT_TRUE(r.itemNamesRead && r.troopNamesRead && r.partyTemplateNamesRead);
    // These counts are the records that received a display name from the fixture CSV files.
    EXPECT_EQ(r.troopsNamed, 3);
    EXPECT_EQ(r.itemsNamed, 2);
    EXPECT_EQ(r.partyTemplatesNamed, 3);
    EXPECT_TRUE(o.reports().empty()) << ::testing::PrintToString(o.reports());
    EXPECT_EQ(o.session.troops.gTroops[1].dispName, "Recruit of Swadia"); // the later line wins
    EXPECT_EQ(o.session.items.gItems[2].dispName, "Nordic Sword");
    EXPECT_EQ(o.session.partyTemplates.gPartyTemplates[3].dispName, "某领主的部队");

    std::vector<std::string> before;
    for (const char* f : kFiles)
        before.push_back(readBytes(o.module / f));
    // Nothing is edited, so a full save must reproduce the files exactly.
    const SaveResult s = o.session.save();
    EXPECT_TRUE(s.all());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(readBytes(o.module / kFiles[i]), before[i]) << kFiles[i];
        // The backup name is the FixedClock time formatted as year-month-day_hour.minute.second,
        // then an underscore and the table file's name.
        EXPECT_EQ(readBytes(o.module / "backup" / (std::string("2024-01-31_13.05.09_") + kFiles[i])),
                  before[i]);
    }
}

// The generator uses the parameter text, so the two instances are named after their editions
// rather than given numbers.
INSTANTIATE_TEST_SUITE_P(BothEditions, SessionEditions, ::testing::Values("classic", "newer"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// A game under folders named in Chinese (with a blank) opens and saves, and the paths the
// open reports use one kind of separator. On Windows under Wine the game lies on another drive
// (Z:, the Linux root) than the program's folder (in the temporary folder on C:).
TEST(Session, GameUnderAChineseFolderNameOpensAndSaves) {
    // base starts inside the temporary folder. On Windows it moves under Z:\tmp only when that
    // folder exists and lies on another drive.
    TempDir here;
    fs::path base = here.path();
#ifdef _WIN32
    std::error_code ec;
    const fs::path other = "Z:\\tmp";
    if (here.path().root_name() != other.root_name() && fs::is_directory(other, ec))
        base = other / here.path().filename();
#endif
    // base may lie outside `here`, so it is removed separately. removeLater is declared before o,
    // so it is destroyed after the session and its files.
    struct Remove {
        fs::path p;
        ~Remove() { foundation_test::removeTree(p); }
    } removeLater{base};
    // The UTF-8 literals pass through PathFromUtf8 so the folder names are right on both
    // platforms.
    Opened o("newer", base / PathFromUtf8("游戏 文件夹") / PathFromUtf8("骑砍"));
    // The first folder name must start right after base and one separator. If base is N bytes long
    // in UTF-8, the name is found at N+1, which shows the path text was not altered.
    EXPECT_EQ(PathToUtf8(o.module).find("游戏 文件夹"), PathToUtf8(base).size() + 1);

    // Without the game's languages folder the open writes a display names report with full paths,
    // and the test checks that report's separators.
    fs::remove_all(o.game / "languages");
    const OpenResult r = o.session.openData();
    EXPECT_TRUE(r.tablesComplete());
    // `wrong` is the separator the platform does not use, and no path in the report may contain
    // it.
    const char wrong = kPathSeparator == '/' ? '\\' : '/';
    EXPECT_NE(r.displayNamesReport.find(PathToUtf8(o.game)), std::string::npos) << r.displayNamesReport;
    EXPECT_EQ(r.displayNamesReport.find(wrong), std::string::npos) << r.displayNamesReport;

    const std::string before = readBytes(o.module / "troops.txt");
    const SaveResult saved = o.session.save();
    EXPECT_TRUE(saved.all());
    EXPECT_EQ(readBytes(o.module / "troops.txt"), before);
    EXPECT_EQ(readBytes(o.module / "backup" / "2024-01-31_13.05.09_troops.txt"), before);
}

// publicInit must reset the counts to -1, the scale factors to 1.0, the CSV flag, and the dream
// team to count 0 with slot 0 at -1.
TEST(Session, PublicInitForgetsTheModule) {
    Opened o("classic");
    o.session.openData();
    o.session.PartySizeScale = {true, 2.0, 3.0};
    o.session.gCsvMissing = true;
    o.session.dreamTeam.gDreamTeam[0] = 4;
    o.session.dreamTeam.gDreamTeamCount = 1;
    o.session.publicInit();
    EXPECT_EQ(o.session.troops.gTroopCount, -1);
    EXPECT_EQ(o.session.items.gItemCount, -1);
    EXPECT_EQ(o.session.partyTemplates.gPTCount, -1);
    EXPECT_FALSE(o.session.PartySizeScale.enabled);
    EXPECT_EQ(o.session.PartySizeScale.maxFactor, 1.0);
    EXPECT_EQ(o.session.PartySizeScale.minFactor, 1.0);
    EXPECT_FALSE(o.session.gCsvMissing);
    EXPECT_EQ(o.session.dreamTeam.gDreamTeamCount, 0);
    EXPECT_EQ(o.session.dreamTeam.gDreamTeam[0], -1);
}

// Display names come from the game folder's languages/<code>/ first, file by file, and from
// the module's own languages/<code>/ where the game folder has none.
TEST(Session, DisplayNamesAreLookedForInTheGameFolderThenInTheModule) {
    struct Case {
        const char* name;
        std::vector<const char*> inGame;   // CSV files left in the game folder
        std::vector<const char*> inModule; // CSV files put into the module's own folder
        const char* troopName;             // troop 1 after the open
        const char* itemName;              // item 2 after the open
    };
    const std::vector<const char*> all = {"item_kinds.csv", "troops.csv", "party_templates.csv"};
    const Case cases[] = {
        {"game folder", all, {}, "Recruit of Swadia", "Nordic Sword"},
        {"module folder", {}, all, "Module Recruit", "Module Sword"},
        {"game folder wins", all, all, "Recruit of Swadia", "Nordic Sword"},
        {"each file where it is",
         {"troops.csv", "party_templates.csv"},
         {"item_kinds.csv"},
         "Recruit of Swadia",
         "Module Sword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o("newer");
        const fs::path gameNames = o.game / "languages" / "en";
        const fs::path moduleNames = o.module / "languages" / "en";
        fs::create_directories(moduleNames);
        // Each module copy is read from the game's file before the loop below deletes it there.
        // Only the first occurrence of each name is replaced.
        for (const char* f : c.inModule) {
            // The module's copy differs, so the test sees which one was read.
            std::string text = readBytes(gameNames / f);
            for (const auto& [from, to] :
                 {std::pair<std::string, std::string>{"Recruit of Swadia", "Module Recruit"},
                  {"Nordic Sword", "Module Sword"}})
                if (const auto at = text.find(from); at != std::string::npos)
                    text.replace(at, from.size(), to);
            writeBytes(moduleNames / f, text);
        }
        // Game-folder files not listed in inGame are removed, so only the module's copy, or
        // neither copy, remains.
        for (const char* f : all)
            if (std::find(c.inGame.begin(), c.inGame.end(), std::string_view(f)) == c.inGame.end())
                fs::remove(gameNames / f);

        const OpenResult r = o.session.openData();
        EXPECT_TRUE(r.tablesComplete());
        EXPECT_TRUE(r.itemNamesRead && r.troopNamesRead && r.partyTemplateNamesRead);
        EXPECT_FALSE(o.session.gCsvMissing);
        // When every file is found, the report stays empty.
        EXPECT_EQ(r.displayNamesReport, "");
        EXPECT_TRUE(o.reports().empty()) << ::testing::PrintToString(o.reports());
        EXPECT_EQ(o.session.troops.gTroops[1].dispName, c.troopName);
        EXPECT_EQ(o.session.items.gItems[2].dispName, c.itemName);
    }
}

TEST(Session, WithoutDisplayNamesTheOpenSaysWhereItLooked) {
    Opened o("newer");
    fs::remove_all(o.game / "languages");
    // An empty file in the module's own folder is named as such.
    writeBytes(o.module / "languages" / "en" / "troops.csv", "");
    const OpenResult r = o.session.openData();
    EXPECT_TRUE(r.tablesComplete());
    EXPECT_TRUE(o.session.gCsvMissing);
    // With no display names read, troop 1 shows its name from the TXT file.
    EXPECT_EQ(o.session.troops.gTroops[1].dispName, "Swadian_Recruit");
    const std::string game =
        PathToUtf8(o.game) + kPathSeparator + "languages" + kPathSeparator + "en" + kPathSeparator;
    const std::string own =
        PathToUtf8(o.module) + kPathSeparator + "languages" + kPathSeparator + "en" + kPathSeparator;
    // The expected report goes through the files in order: items, troops, party templates. For
    // each file it gives the game path first and the module path second, each with its own status
    // word.
    EXPECT_EQ(r.displayNamesReport, "没有读到显示名称（游戏语言“en”的CSV文件）。查找过：\n"
                                    "  不存在： " +
                                        game +
                                        "item_kinds.csv\n"
                                        "  不存在： " +
                                        own +
                                        "item_kinds.csv\n"
                                        "  不存在： " +
                                        game +
                                        "troops.csv\n"
                                        "  空文件： " +
                                        own +
                                        "troops.csv\n"
                                        "  不存在： " +
                                        game +
                                        "party_templates.csv\n"
                                        "  不存在： " +
                                        own +
                                        "party_templates.csv\n"
                                        "没有显示名称的记录将显示TXT文件中的名称。");

    // In the chosen language, and with a word about a game language that could not be read.
    o.session.messages.lookup = [](std::string_view section, std::string_view key, std::string_view dflt) {
        // The lookup replaces only the head and noLanguage texts of DisplayNames_Messages. Every
        // other key keeps its default, which is why the closing line stays the same.
        if (section != "DisplayNames_Messages") return std::string(dflt);
        return key == "head"         ? std::string("Looked for (%1):")
               : key == "noLanguage" ? std::string("check %1")
                                     : std::string(dflt);
    };
    // A code that is no folder name is not put into a path, not even to look.
    for (const char* language : {"", "../en"}) {
        // An empty code and "../en" are not used as folders, so the report points only to the
        // game's language.txt, with %1 replaced by the code and then by that path.
        o.session.workspace.Language = language;
        EXPECT_EQ(o.session.openData().displayNamesReport,
                  "Looked for (" + std::string(language) + "):\ncheck " + PathToUtf8(o.game) +
                      kPathSeparator + "language.txt\n没有显示名称的记录将显示TXT文件中的名称。");
    }
}

TEST(Session, WithoutDisplayNameFilesTheTablesStillLoad) {
    Opened o("newer");
    fs::remove_all(o.game / "languages");
    const OpenResult r = o.session.openData();
    EXPECT_TRUE(r.tablesComplete());
    EXPECT_FALSE(r.troopNamesRead);
    EXPECT_TRUE(o.session.gCsvMissing);
    // These are the texts that fillTestMessages put at indices 4 and 8.
    EXPECT_EQ(o.labels.status, "MSG4 names missing");
    EXPECT_EQ(o.labels.debugMessage, "MSG8 file missing");
    EXPECT_EQ(o.session.troops.gTroops[1].dispName, "Swadian_Recruit");
    EXPECT_EQ(o.session.items.gItems[1].dispName, "");
    // Only the two lookups of the check report; the loaders skip their files.
    EXPECT_EQ(o.reports().size(), 2u) << ::testing::PrintToString(o.reports());
}

TEST(Session, ATableThatFailedIsNotSavedButTheOthersAre) {
    Opened o("classic");
    std::string troops = readBytes(o.module / "troops.txt");
    // Cutting the last 40 bytes leaves the troop table incomplete, while the other two tables
    // still read whole.
    troops.resize(troops.size() - 40);
    writeBytes(o.module / "troops.txt", troops);
    const OpenResult r = o.session.openData();
    EXPECT_FALSE(r.troopsComplete);
    EXPECT_TRUE(r.itemsComplete);
    EXPECT_TRUE(r.partyTemplatesComplete);

    // Only the item table is edited, but the save also writes the unchanged party templates. The
    // incomplete troop table is skipped and its truncated file stays as it was.
    o.session.items.gItems[0].price = 7;
    const SaveResult s = o.session.save();
    EXPECT_TRUE(s.items);
    EXPECT_FALSE(s.troops);
    EXPECT_TRUE(s.partyTemplates);
    EXPECT_EQ(readBytes(o.module / "troops.txt"), troops);
    // The edited price 7 must appear inside the item's line in the saved file.
    EXPECT_NE(readBytes(o.module / "item_kinds1.txt").find(" 12582914 9223388529554358287 7 0 "),
              std::string::npos);
    EXPECT_TRUE(
        containsText(o.reports(), "Functions:saveTroopFile, Err.Number=0 : Error=troops.txt not saved"));
}

// An empty troops.txt ends the program during the open: the end dialog is shown once, items were
// read before it, and party templates are never read.
TEST(Session, AnEmptyTroopFileEndsTheOpenThere) {
    Opened o("classic");
    writeBytes(o.module / "troops.txt", "");
    const OpenResult r = o.session.openData();
    EXPECT_TRUE(r.programEnded);
    EXPECT_TRUE(o.session.programEnded());
    EXPECT_EQ(o.dialogs.endCalls, 1);
    EXPECT_TRUE(r.itemsComplete);
    EXPECT_EQ(o.session.partyTemplates.gPTCount, -1); // not read any more
}

TEST(Session, TheStoredDreamTeamComesBackWithTheModule) {
    Opened o("classic"); // the registry INI now exists
    // Three keys written into the registry INI store a team of two troops, with ids 2 and 1.
    o.session.ini.WriteString(o.session.workspace.RegistryIniPath, "Zeb_Team", "GuardsManCount", "2");
    o.session.ini.WriteString(o.session.workspace.RegistryIniPath, "Zeb_Team", "GuardsMan_0", "2");
    o.session.ini.WriteString(o.session.workspace.RegistryIniPath, "Zeb_Team", "GuardsMan_1", "1");
    // This runs before any troops are read, so the list entries carry only the index and the
    // zero-padded id, with blank names.
    o.session.initModulesInfo(); // start-up: no troops yet
    EXPECT_EQ(o.session.dreamTeam.gDreamTeamCount, 2);
    EXPECT_EQ(o.session.dreamTeam.Dream_list[0], "  0[002]  ");

    o.session.openData(); // the open frees the team; a window button loads it again
    EXPECT_EQ(o.session.dreamTeam.gDreamTeamCount, 0);
    // With the troops now read, LoadDreamTeam fills each entry with the troop's display name in
    // stored order.
    o.session.LoadDreamTeam();
    EXPECT_EQ(o.session.dreamTeam.Dream_list,
              (std::vector<std::string>{"  0[002] Knight of Swadia ", "  1[001] Recruit of Swadia "}));
    EXPECT_TRUE(o.reports().empty()) << ::testing::PrintToString(o.reports());
}

TEST(Session, ClearDisplayNamesEmptiesEveryName) {
    Opened o("classic");
    o.session.openData();
    // The check covers every troop up to gTroopCount, but only one sample each of items and party
    // templates.
    o.session.ClearDisplayNames();
    for (std::int32_t i = 0; i < o.session.troops.gTroopCount; ++i)
        EXPECT_EQ(o.session.troops.gTroops[static_cast<std::size_t>(i)].dispName, "");
    EXPECT_EQ(o.session.items.gItems[1].dispName, "");
    EXPECT_EQ(o.session.partyTemplates.gPartyTemplates[0].dispName, "");
}

} // namespace
