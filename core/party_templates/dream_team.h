#pragma once
// The dream team: up to 100 troops kept in the module registry INI (section "Zeb_Team").
// This is the state and its loader; the party template editor shows and changes it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/module/workspace.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace ostrel {

inline constexpr int kDreamTeamSlots = 100;

struct DreamTeamState {
    // Slots 0..gDreamTeamCount-1 hold the team in list order; the others are -1.
    std::array<std::int16_t, kDreamTeamSlots> gDreamTeam;
    std::int16_t gDreamTeamCount = 0;
    // The lines of the list box Dream_list; line k shows slot k.
    std::vector<std::string> Dream_list;

    DreamTeamState() { reset(); }
    // All slots free, count 0, list empty.
    void reset();
};

// The line that LoadDreamTeam shows for a troop: position right-aligned in three blanks,
// "[", troop number zero-padded to three digits, "] ", the troop's name, " ".
std::string LoadedDreamTeamLine(int position, int troop, const std::string& troopName);
// The line that joining adds: troop number right-aligned in three, "[", position
// right-aligned in three, "] ", name, " ".
std::string JoinedDreamTeamLine(int position, int troop, const std::string& troopName);
// dispName, or id when the display name is empty.
std::string DreamTeamTroopName(const TroopRecord& troop);

// Fills the dream team from the registry INI: GuardsManCount, then GuardsMan_0.. (empty, "0"
// and "-1" are no troop). While no troop table is loaded the lines carry no names; a troop
// number outside a loaded table (a registry INI older than the module's troops) is skipped
// with a report naming it (module "PTForm", procedure "Zeb_Team"), the others still load.
void LoadDreamTeam(DreamTeamState& team, const TroopTable& troops, foundation::IniLayer& ini,
                   const WorkspaceSettings& settings, foundation::Reporter& reporter);

// Adds the picked troops in order, each into the first free slot with its line (join layout);
// troops beyond the 100 slots and troop numbers outside the table are skipped (the latter
// reported, procedure "cmdJoinX_Click"). The number of troops added.
int JoinDreamTeam(DreamTeamState& team, const std::vector<int>& picked, const TroopTable& troops,
                  foundation::Reporter& reporter);
// Removes line k: the later slots move up, slot 99 is freed; the other lines keep their texts.
// false when k is not a line of the team.
bool RemoveDreamTeamLine(DreamTeamState& team, int k);

} // namespace ostrel
