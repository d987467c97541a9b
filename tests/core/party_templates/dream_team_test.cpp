// The dream team loaded from the module registry INI.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/party_templates/dream_team.h"
#include "tests/core/party_templates/pt_test_support.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Tests LoadDreamTeam, which fills a DreamTeamState from the [Zeb_Team] section of the registry
// INI. GuardsManCount says how many GuardsMan_i keys are read; the kept troops go packed into
// gDreamTeam, with gDreamTeamCount counting them, and each kept troop gets a Dream_list line.
// Registry points the settings at an INI in a temp folder. write() replaces that file, and load()
// runs the loader against a troop table while the reports are collected for checking.
struct Registry {
    Registry() { settings.RegistryIniPath = ostrel::PathToUtf8(dir / "Ostrel_Mod.ini"); }
    // The whole file is rewritten each time, and the section header and its CR LF are supplied
    // here, so a test passes only its keys.
    void write(const std::string& zebTeam) { writeBytes(dir / "Ostrel_Mod.ini", "[Zeb_Team]\r\n" + zebTeam); }
    void load(const TroopTable& troops) { LoadDreamTeam(team, troops, ini, settings, reporter); }
    TempDir dir;
    WorkspaceSettings settings;
    foundation::CollectingReporter reporter;
    // Built after reporter because members initialise in declaration order; placed above reporter
    // it would be handed a reporter not yet constructed.
    foundation::IniLayer ini{reporter};
    DreamTeamState team;
};

TEST(DreamTeam, LoadsTheStoredTroopsInOrderAndSkipsEmptySlots) {
    Registry r;
    // Slots 1 to 3 hold 0, -1 and nothing, and all three count as empty, so of the five counted
    // slots only troops 12 and 5 are kept.
    r.write("GuardsManCount=5\r\nGuardsMan_0=12\r\nGuardsMan_1=0\r\nGuardsMan_2=-1\r\nGuardsMan_3="
            "\r\nGuardsMan_4=5\r\n"
            "GuardsMan_5=7\r\n");
    r.load(troopsNamed(20));
    EXPECT_TRUE(r.reporter.reports.empty()) << ::testing::PrintToString(r.reporter.texts());
    EXPECT_EQ(r.team.gDreamTeamCount, 2); // GuardsMan_5 lies beyond the count
    EXPECT_EQ(r.team.gDreamTeam[0], 12);
    EXPECT_EQ(r.team.gDreamTeam[1], 5);
    // Slots past the count stay at -1.
    EXPECT_EQ(r.team.gDreamTeam[2], -1);
    // A loaded line is the slot right-aligned in three places, then the troop zero-padded to three
    // in brackets, then the display name or, lacking one, the id. Troop 5 is odd, so troopsNamed
    // gives it no display name and "trp_5" shows.
    EXPECT_EQ(r.team.Dream_list, (std::vector<std::string>{"  0[012] Troop 12 ", "  1[005] trp_5 "}));
}

TEST(DreamTeam, BeforeAnyOpenTheTroopsAreKnownByNumberOnly) {
    Registry r;
    r.write("GuardsManCount=1\r\nGuardsMan_0=300\r\n");
    // With an empty table troop 300 is taken without a check, and the name part is empty, leaving
    // two spaces after the bracket.
    r.load(TroopTable{});
    EXPECT_TRUE(r.reporter.reports.empty());
    EXPECT_EQ(r.team.gDreamTeamCount, 1);
    EXPECT_EQ(r.team.Dream_list, std::vector<std::string>{"  0[300]  "});
}

// A registry INI older than the module's troops: the missing troop is skipped and named, the
// others still load.
TEST(DreamTeam, ATroopOutsideTheTableIsSkippedWithAReport) {
    Registry r;
    // troopsNamed(20) holds troops 0 to 19, so troop 20 is unknown; troop 3 then moves up into
    // slot 1.
    r.write("GuardsManCount=3\r\nGuardsMan_0=2\r\nGuardsMan_1=20\r\nGuardsMan_2=3\r\n");
    r.load(troopsNamed(20));
    EXPECT_EQ(r.team.gDreamTeamCount, 2);
    EXPECT_EQ(r.team.gDreamTeam[1], 3);
    EXPECT_EQ(r.team.gDreamTeam[2], -1);
    EXPECT_EQ(r.team.Dream_list, (std::vector<std::string>{"  0[002] Troop 2 ", "  1[003] trp_3 "}));
    ASSERT_EQ(r.reporter.reports.size(), 1u);
    EXPECT_NE(r.reporter.reports[0].description.find("no troop 20"), std::string::npos);
    EXPECT_EQ(r.reporter.reports[0].module, "PTForm");
    EXPECT_EQ(r.reporter.reports[0].procedure, "Zeb_Team");
    EXPECT_EQ(r.reporter.reports[0].number, "9");
}

TEST(DreamTeam, BadValuesAreReported) {
    struct Case {
        const char* ini;
        const char* number;
    };
    for (const Case& c : {Case{"GuardsManCount=many\r\n", "13"}, Case{"GuardsManCount=40000\r\n", "6"},
                          Case{"GuardsManCount=1\r\nGuardsMan_0=x7\r\n", "13"}}) {
        Registry r;
        r.write(c.ini);
        r.load(troopsNamed(10));
        // Even where only a troop value is bad, nothing is kept: a value that does not read drops
        // the whole team, while an unknown troop is only skipped.
        EXPECT_EQ(r.team.gDreamTeamCount, 0) << c.ini;
        ASSERT_EQ(r.reporter.reports.size(), 1u) << c.ini;
        EXPECT_EQ(r.reporter.reports[0].number, c.number) << c.ini;
    }
}

TEST(DreamTeam, NoRegistryMeansNoTeam) {
    Registry r;
    // Set beforehand to show that loading without an INI clears earlier state instead of leaving
    // it.
    r.team.gDreamTeamCount = 3;
    r.load(troopsNamed(10));
    EXPECT_EQ(r.team.gDreamTeamCount, 0);
    EXPECT_TRUE(r.team.Dream_list.empty());
}

TEST(DreamTeam, LineLayouts) {
    EXPECT_EQ(LoadedDreamTeamLine(0, 5, "A"), "  0[005] A ");
    // A four-digit troop widens the brackets rather than being cut.
    EXPECT_EQ(LoadedDreamTeamLine(42, 1234, "B"), " 42[1234] B ");
    // A joined line swaps the roles: the troop comes first and the slot goes space-padded in the
    // brackets, so (3, 7, "C") shows troop 7 at slot 3.
    EXPECT_EQ(JoinedDreamTeamLine(3, 7, "C"), "  7[  3] C ");
    EXPECT_EQ(JoinedDreamTeamLine(99, 1234, "D"), "1234[ 99] D ");
}

} // namespace
