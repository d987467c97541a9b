// The editor session: the open's data steps and the save, as the control panel runs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "tests/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// These are the three table files a save writes. Each one is compared byte for byte and looked for
// in the backup folder.
const char* kFiles[] = {"item_kinds1.txt", "troops.txt", "party_templates.txt"};

// A session over a copied fixture game, pointed at one of its modules.
struct Opened {
    // Members are built in declaration order, so dir exists before copyFixtureGame uses it, and
    // the recorders exist before the session. The ini naming the module's module.ini is written
    // before initModulesInfo reads it.
    explicit Opened(const std::string& edition)
        : game(copyFixtureGame(dir)),
          session(reporter, progress, clock, dialogs, labels, dir / "bin" / "ostrel") {
        fillTestMessages(session.messages);
        module = game / "Modules" / edition;
        writeBytes(dir / "bin" / "ostrel.ini",
                   "[Modules]\r\nModDir=" + PathToUtf8(module) + "/module.ini\r\n");
        session.initModulesInfo();
    }
    std::vector<std::string> reports() const { return reporter.texts(); }
    TempDir dir;
    fs::path game;
    fs::path module;
    foundation::CollectingReporter reporter;
    RecordingProgress progress;
    foundation::FixedClock clock{fixedTime()};
    RecordingDialogs dialogs;
    RecordingPanelLabels labels;
    EditorSession session;
};

class SessionEditions : public ::testing::TestWithParam<const char*> {};

// Opening and then saving unchanged tables must give back every file byte for byte. Each file's
// backup must carry the fixed clock's time.
TEST_P(SessionEditions, OpenThenSaveGivesBackEveryFile) {
    Opened o(GetParam());
    const OpenResult r = o.session.openData();
    EXPECT_TRUE(r.tablesComplete());
    EXPECT_TRUE(r.itemNamesRead && r.troopNamesRead && r.partyTemplateNamesRead);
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
    const SaveResult s = o.session.save();
    EXPECT_TRUE(s.all());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(readBytes(o.module / kFiles[i]), before[i]) << kFiles[i];
        EXPECT_EQ(readBytes(o.module / "backup" / (std::string("2024-01-31_13.05.09_") + kFiles[i])),
                  before[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEditions, SessionEditions, ::testing::Values("classic", "newer"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// publicInit sets the counts and indices to -1, turns the size scale off with both factors at 1.0,
// clears gCsvMissing, and leaves the team with no members and -1 in its first slot.
TEST(Session, PublicInitForgetsTheModule) {
    Opened o("classic");
    o.session.openData();
    o.session.troops.gTroopIndex = 2;
    o.session.items.gItemIndex = 1;
    o.session.partyTemplates.gPTIndex = 0;
    o.session.PartySizeScale = {true, 2.0, 3.0};
    o.session.gCsvMissing = true;
    o.session.dreamTeam.gDreamTeam[0] = 4;
    o.session.dreamTeam.gDreamTeamCount = 1;
    o.session.publicInit();
    EXPECT_EQ(o.session.troops.gTroopCount, -1);
    EXPECT_EQ(o.session.items.gItemCount, -1);
    EXPECT_EQ(o.session.partyTemplates.gPTCount, -1);
    EXPECT_EQ(o.session.troops.gTroopIndex, -1);
    EXPECT_EQ(o.session.items.gItemIndex, -1);
    EXPECT_EQ(o.session.partyTemplates.gPTIndex, -1);
    EXPECT_FALSE(o.session.PartySizeScale.enabled);
    EXPECT_EQ(o.session.PartySizeScale.maxFactor, 1.0);
    EXPECT_EQ(o.session.PartySizeScale.minFactor, 1.0);
    EXPECT_FALSE(o.session.gCsvMissing);
    EXPECT_EQ(o.session.dreamTeam.gDreamTeamCount, 0);
    EXPECT_EQ(o.session.dreamTeam.gDreamTeam[0], -1);
}

// With the languages folder gone, the tables still load. Troops fall back to their names, item
// names stay empty, gCsvMissing is set, and both labels show their messages.
TEST(Session, WithoutDisplayNameFilesTheTablesStillLoad) {
    Opened o("newer");
    fs::remove_all(o.game / "languages");
    const OpenResult r = o.session.openData();
    EXPECT_TRUE(r.tablesComplete());
    EXPECT_FALSE(r.troopNamesRead);
    EXPECT_TRUE(o.session.gCsvMissing);
    EXPECT_EQ(o.labels.status, "MSG4 names missing");
    EXPECT_EQ(o.labels.debugMessage, "MSG8 file missing");
    EXPECT_EQ(o.session.troops.gTroops[1].dispName, "Swadian_Recruit");
    EXPECT_EQ(o.session.items.gItems[1].dispName, "");
    // Only the two lookups of the check report; the loaders skip their files.
    EXPECT_EQ(o.reports().size(), 2u) << ::testing::PrintToString(o.reports());
}

// Cutting 40 bytes off troops.txt leaves that table incomplete. The save then leaves the file as
// it was and reports it, while items and party templates are written.
TEST(Session, ATableThatFailedIsNotSavedButTheOthersAre) {
    Opened o("classic");
    std::string troops = readBytes(o.module / "troops.txt");
    troops.resize(troops.size() - 40);
    writeBytes(o.module / "troops.txt", troops);
    const OpenResult r = o.session.openData();
    EXPECT_FALSE(r.troopsComplete);
    EXPECT_TRUE(r.itemsComplete);
    EXPECT_TRUE(r.partyTemplatesComplete);

    o.session.items.gItems[0].price = 7;
    const SaveResult s = o.session.save();
    EXPECT_TRUE(s.items);
    EXPECT_FALSE(s.troops);
    EXPECT_TRUE(s.partyTemplates);
    EXPECT_EQ(readBytes(o.module / "troops.txt"), troops);
    // The price set above must show up in the written item line.
    EXPECT_NE(readBytes(o.module / "item_kinds1.txt").find(" 12582914 9223388529554358287 7 0 "),
              std::string::npos);
    EXPECT_TRUE(
        containsText(o.reports(), "Functions:saveTroopFile, Err.Number=0 : Error=troops.txt not saved"));
}

// An empty troop file ends the program through a single endProgram call. Items were read first and
// are complete, but party templates are never read, so their count stays -1.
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

// The team is stored in the registry ini. At start-up, the lines have the index and the troop
// number in brackets but no names. The open clears the team, and LoadDreamTeam reads it back with
// display names.
TEST(Session, TheStoredDreamTeamComesBackWithTheModule) {
    Opened o("classic"); // the registry INI now exists
    o.session.ini.WriteString(o.session.workspace.RegistryIniPath, "Zeb_Team", "GuardsManCount", "2");
    o.session.ini.WriteString(o.session.workspace.RegistryIniPath, "Zeb_Team", "GuardsMan_0", "2");
    o.session.ini.WriteString(o.session.workspace.RegistryIniPath, "Zeb_Team", "GuardsMan_1", "1");
    o.session.initModulesInfo(); // start-up: no troops yet
    EXPECT_EQ(o.session.dreamTeam.gDreamTeamCount, 2);
    EXPECT_EQ(o.session.dreamTeam.Dream_list[0], "  0[002]  ");

    o.session.openData(); // the open frees the team; a window button loads it again
    EXPECT_EQ(o.session.dreamTeam.gDreamTeamCount, 0);
    o.session.LoadDreamTeam();
    EXPECT_EQ(o.session.dreamTeam.Dream_list,
              (std::vector<std::string>{"  0[002] Knight of Swadia ", "  1[001] Recruit of Swadia "}));
    EXPECT_TRUE(o.reports().empty()) << ::testing::PrintToString(o.reports());
}

// Every display name is cleared: each troop's, and at least one item's and one party template's.
TEST(Session, ClearDisplayNamesEmptiesEveryName) {
    Opened o("classic");
    o.session.openData();
    o.session.ClearDisplayNames();
    for (std::int32_t i = 0; i < o.session.troops.gTroopCount; ++i)
        EXPECT_EQ(o.session.troops.gTroops[static_cast<std::size_t>(i)].dispName, "");
    EXPECT_EQ(o.session.items.gItems[1].dispName, "");
    EXPECT_EQ(o.session.partyTemplates.gPartyTemplates[0].dispName, "");
}

} // namespace
