#pragma once
// The dream team written into the module: as the player's guardsmen (a trigger of triggers.txt,
// appended the first time and replaced by the stored trigger number afterwards) or as the team
// summoned with the i key on the battlefield (every target trigger of mission_templates.txt
// replaced). Both files are read with any line end and written with CR LF through the dated
// backup and an atomic replace.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/party_templates/dream_team.h"

namespace ostrel {

// The guardsman trigger: runs once at the start, adding each dream team troop to party 0.
std::string GuardsmanTriggerLine(const DreamTeamState& team);
// The summoned-team trigger of a mission template (check interval -22, the i key).
std::string SummonedTeamLine(const DreamTeamState& team);
// Whether a mission_templates.txt line is a trigger the summoned team replaces: it starts with
// "-22.000000 0.000000 0.000000 " and its first operation block has 1106 with one argument
// within the first eight characters after that start.
bool IsSummonedTeamTarget(std::string_view line);

// The guardsmen: the trigger written by updateTriggersFile with the stored "GuardsManTriggerId"
// (none: appended), then "GuardsMan_0".. "GuardsManCount" and "GuardsManTriggerId" stored in the
// registry INI. Nothing is stored when the trigger could not be written. The trigger number,
// or -1.
int WriteGuardsmen(const DreamTeamState& team, foundation::IniLayer& ini, const std::string& registryIni,
                   const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                   const foundation::Clock& clock, foundation::Reporter& reporter);

struct SummonedTeamResult {
    bool written = false;
    int replaced = 0; // target lines replaced
};
// Replaces every target line of mission_templates.txt by line; a last line without a line end
// that is blank goes. Every other line keeps its bytes (line ends become CR LF).
SummonedTeamResult WriteSummonedTeam(const std::filesystem::path& missionTemplatesPath,
                                     const std::filesystem::path& moduleDir, const std::string& line,
                                     const foundation::Clock& clock, foundation::Reporter& reporter);

} // namespace ostrel
