#pragma once
// The dream team written into the module: as the player's guardsmen (a trigger of triggers.txt,
// appended the first time and replaced afterwards, but only where the trigger there is a
// guardsman trigger) or as the team summoned with the i key on the battlefield (every target
// trigger of mission_templates.txt replaced). Both files are read as the game reads them
// (empty lines anywhere, any line end); only the commands' own lines change, every other line
// keeps its bytes and line end, and a file that would not change is not written.

#include <filesystem>
#include <optional>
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
// "-22.000000 0.000000 0.000000 ", " 1106 1 " begins within the first eight characters after
// that start, and the line is one whole trigger whose first operation is 1106 with one argument.
bool IsSummonedTeamTarget(std::string_view line);
// Whether a trigger has the guardsman trigger's form: intervals 0, 0 and 100000000, no
// conditions, and one or more operations 1610 of party 0, a troop and 1.
bool IsGuardsmanTrigger(std::string_view text);

struct GuardsmenResult {
    enum class How {
        NotWritten,     // nothing changed (reported)
        Replaced,       // the stored trigger was the guardsman trigger and was replaced
        FoundElsewhere, // the stored number did not point at it; found at another number
        Appended,       // no guardsman trigger in the file: appended
    };
    How how = How::NotWritten;
    int trigger = -1; // its number (from 1)
    int stored = 0;   // "GuardsManTriggerId" before (0: none)
};
// The guardsmen: the trigger goes where the guardsman trigger is (the stored
// "GuardsManTriggerId" when the trigger there has the guardsman form, else the last trigger of
// that form in the file, else a new last trigger). The trigger and the registry INI keys
// ("GuardsMan_0"..,"GuardsManCount", "GuardsManTriggerId") are one transaction
// (foundation::BackupAndReplaceAll): a kill between them or a failure at either leaves both
// files old or both new. A second use finds the trigger again, so it never appends a second one.
GuardsmenResult WriteGuardsmen(const DreamTeamState& team, foundation::IniLayer& ini, const std::string& registryIni,
                               const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                               const foundation::Clock& clock, foundation::Reporter& reporter);

// The guardsmen as WriteGuardsmen writes them, nothing written yet: triggers.txt's and the
// registry INI's new bytes, both read and checked first (an INI that cannot be written is
// reported here, naming it, before anything is written). nullopt (reported) when refused.
struct GuardsmenPlan {
    GuardsmenResult result;
    std::string triggers;
    std::string ini;
};
std::optional<GuardsmenPlan> PlanGuardsmen(const DreamTeamState& team, foundation::IniLayer& ini,
                                           const std::string& registryIni, const std::filesystem::path& triggersPath,
                                           foundation::Reporter& reporter);

struct SummonedTeamResult {
    bool ok = false;      // read, and written when a line changed
    bool written = false; // the file was written
    int replaced = 0;     // target lines found (and replaced)
};
// Replaces every target line of mission_templates.txt (a whole trigger of a mission template)
// by line. A file whose structure does not read is refused with a report naming the line.
// What the summoned team would change, nothing written: the target lines found, those that
// do not hold the line yet, and mission_templates.txt's new bytes ("" when none changes).
// nullopt (reported) when the file cannot be read or does not read as mission templates.
struct SummonedTeamPlan {
    int targets = 0;
    int changed = 0;
    std::string bytes;
};
std::optional<SummonedTeamPlan> PlanSummonedTeam(const std::filesystem::path& missionTemplatesPath,
                                                 const std::string& line, foundation::Reporter& reporter);
SummonedTeamResult WriteSummonedTeam(const std::filesystem::path& missionTemplatesPath,
                                     const std::filesystem::path& moduleDir, const std::string& line,
                                     const foundation::Clock& clock, foundation::Reporter& reporter);

} // namespace ostrel
