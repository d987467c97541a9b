#include "core/party_templates/dream_team_files.h"

#include <optional>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/module/line_file.h"
#include "core/party_templates/trigger_file.h"

namespace ostrel {

namespace {

// The tag 5 reference of troop t (0500000000000000 hexadecimal + t), in decimal.
std::string troopRef(int t) {
    return std::to_string(360287970189639680ULL + static_cast<unsigned long long>(t));
}

constexpr std::string_view kSummonStart = "-22.000000 0.000000 0.000000 ";

} // namespace

std::string GuardsmanTriggerLine(const DreamTeamState& team) {
    std::string line = "0.000000 0.000000 100000000.000000  0  " + std::to_string(team.gDreamTeamCount) + " ";
    for (int i = 0; i < team.gDreamTeamCount; ++i)
        line += "1610 3 648518346341351424 " + troopRef(team.gDreamTeam[static_cast<std::size_t>(i)]) + " 1 ";
    return line;
}

std::string SummonedTeamLine(const DreamTeamState& team) {
    const int n = team.gDreamTeamCount;
    std::string line = "-22.000000 0.000000 0.000000  " + std::to_string(4 * n + 5) +
                       " 1106 1 216172782113783916 1700 1 72057594037927966" +
                       " 1710 2 9 72057594037927966 720 2 9 70 1970 1 9 ";
    for (int i = 0; i < n; ++i)
        line += "1972 1 " + troopRef(team.gDreamTeam[static_cast<std::size_t>(i)]) +
                " 1700 1 72057594037927966 1770 2 72057594037927968 72057594037927966 1771 2 "
                "72057594037927936 72057594037927968 ";
    line += "0 ";
    return line;
}

bool IsSummonedTeamTarget(std::string_view line) {
    if (line.substr(0, kSummonStart.size()) != kSummonStart) return false;
    // The rest from the start's last blank on.
    const std::string_view rest = line.substr(kSummonStart.size() - 1);
    const std::size_t at = rest.find(" 1106 1 ");
    return at != std::string_view::npos && at < 8;
}

int WriteGuardsmen(const DreamTeamState& team, foundation::IniLayer& ini, const std::string& registryIni,
                   const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                   const foundation::Clock& clock, foundation::Reporter& reporter) {
    if (team.gDreamTeamCount <= 0) return -1;
    const std::string stored = ini.ReadString(registryIni, "Zeb_Team", "GuardsManTriggerId");
    int k = 0;
    if (!stored.empty() && stored != "0" && stored != "-1") {
        const auto v = foundation::IntegerToken16(stored);
        if (!v) {
            logErr(reporter, "PTForm", "cmdAddToGuardsman_Click", foundation::err::Overflow,
                   std::string(foundation::ErrorDescription(foundation::err::Overflow)) + " (GuardsManTriggerId " +
                       stored + ")");
            return -1;
        }
        k = *v;
    }
    const int r = updateTriggersFile(triggersPath, moduleDir, k, GuardsmanTriggerLine(team), clock, reporter);
    // A trigger that was not written has no number: storing -1 would make the next use append a
    // second guardsman trigger while the first still stands.
    if (r <= 0) return -1;
    bool ok = true;
    for (int i = 0; i < team.gDreamTeamCount; ++i)
        ok = ini.WriteString(registryIni, "Zeb_Team", "GuardsMan_" + std::to_string(i),
                             std::to_string(team.gDreamTeam[static_cast<std::size_t>(i)])) &&
             ok;
    ok = ini.WriteString(registryIni, "Zeb_Team", "GuardsManCount", std::to_string(team.gDreamTeamCount)) && ok;
    ok = ini.WriteString(registryIni, "Zeb_Team", "GuardsManTriggerId", std::to_string(r)) && ok;
    if (!ok)
        logErr(reporter, "PTForm", "cmdAddToGuardsman_Click", foundation::err::PathFileAccess,
               std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) + " (" + registryIni +
                   ": the guardsmen were written to triggers.txt but not all were recorded)");
    return r;
}

SummonedTeamResult WriteSummonedTeam(const std::filesystem::path& missionTemplatesPath,
                                     const std::filesystem::path& moduleDir, const std::string& line,
                                     const foundation::Clock& clock, foundation::Reporter& reporter) {
    constexpr std::string_view kModule = "PTForm";
    constexpr std::string_view kProcedure = "cmdInsertToPartyTemplate_Click";
    SummonedTeamResult result;
    if (line.find_first_of("\r\n") != std::string::npos) return result;
    const std::optional<LineFile> in = LineFile::Read(missionTemplatesPath, reporter, kModule, kProcedure);
    if (!in) return result;
    std::size_t end = in->size();
    if (end > 0 && in->lineEnd(end - 1).empty() && foundation::TrimBlanks(in->line(end - 1)).empty()) --end;
    LineFile out = LineFile::FromBytes("");
    for (std::size_t i = 0; i < end; ++i) {
        if (IsSummonedTeamTarget(in->line(i))) {
            out.append(line);
            ++result.replaced;
        } else {
            out.append(in->line(i));
        }
    }
    result.written = out.write(missionTemplatesPath, moduleDir, clock, reporter, kModule, kProcedure);
    return result;
}

} // namespace ostrel
