/*
 * Keeps the dream team as two parallel views in DreamTeamState: troop numbers in slots 0..count-1
 * and one list line per slot. LoadDreamTeam rebuilds both from the registry INI after a reset, and
 * JoinDreamTeam appends picked troops after the last used slot. RemoveDreamTeamLine closes the gap
 * one line leaves, so the used slots stay contiguous from 0. Loading and joining lay out their
 * lines differently, and removal leaves the remaining texts unchanged.
 */
#include "core/party_templates/dream_team.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"

namespace ostrel {

namespace {

// Right-aligned in a field of three, padded with pad; longer numbers in full.
std::string padded3(int n, char pad) {
    // For example, padded3(7, ' ') gives "  7", padded3(15, '0') gives "015", and padded3(1234, '
    // ') stays "1234".
    std::string t = std::to_string(n);
    if (t.size() < 3) t.insert(0, 3 - t.size(), pad);
    return t;
}

// A registry value as a 16-bit number, rounded half to even. Empty is 0; a text that is not
// a number is a type mismatch, one beyond 16 bits an overflow.
struct Int16Value {
    std::optional<std::int16_t> value;
    int error = 0;
};

// Only a sign, digits and at most one decimal point pass the scan, with at least one digit
// overall: "+.5" and "12." pass, while ".", "1e3" and "0x10" are type mismatches; range and
// rounding are left to IntegerToken16.
Int16Value registryInt16(std::string_view text) {
    const std::string_view t = foundation::TrimBlanks(text);
    if (t.empty()) return {std::int16_t{0}, 0};
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0 || i != t.size()) return {std::nullopt, foundation::err::TypeMismatch};
    const auto v = foundation::IntegerToken16(t);
    if (!v) return {std::nullopt, foundation::err::Overflow};
    return {*v, 0};
}

} // namespace

void DreamTeamState::reset() {
    gDreamTeam.fill(-1);
    gDreamTeamCount = 0;
    Dream_list.clear();
}

std::string LoadedDreamTeamLine(int position, int troop, const std::string& troopName) {
    return padded3(position, ' ') + "[" + padded3(troop, '0') + "] " + troopName + " ";
}

std::string JoinedDreamTeamLine(int position, int troop, const std::string& troopName) {
    return padded3(troop, ' ') + "[" + padded3(position, ' ') + "] " + troopName + " ";
}

std::string DreamTeamTroopName(const TroopRecord& troop) {
    return troop.dispName.empty() ? troop.id : troop.dispName;
}

void LoadDreamTeam(DreamTeamState& team, const TroopTable& troops, foundation::IniLayer& ini,
                   const WorkspaceSettings& settings, foundation::Reporter& reporter) {
    // The team is reset first, so entries from an earlier load never mix with this one; a failure
    // partway keeps the troops read before it.
    team.reset();
    auto fail = [&](int number, const std::string& detail) {
        logErr(reporter, "PTForm", "Zeb_Team", number,
               std::string(foundation::ErrorDescription(number)) + " (" + detail + ")");
    };
    const std::string& path = settings.RegistryIniPath;
    const Int16Value n = registryInt16(ini.ReadString(path, "Zeb_Team", "GuardsManCount"));
    // An empty value counts as 0 and a negative count skips the loop; either way nothing loads.
    if (!n.value) return fail(n.error, "GuardsManCount");
    for (int i = 0; i < *n.value; ++i) {
        const std::string key = "GuardsMan_" + std::to_string(i);
        const std::string text = ini.ReadString(path, "Zeb_Team", key);
        // These keys take no slot, so the next troop gets the next position: GuardsMan_0 = 4,
        // GuardsMan_1 = "-1" and GuardsMan_2 = 9 fill slots 0 and 1 with 4 and 9.
        if (text.empty() || text == "0" || text == "-1") continue;
        const Int16Value t = registryInt16(text);
        if (!t.value) return fail(t.error, key);
        const int troop = *t.value;
        // Once 100 troops are in, the next troop key stops the load with a report; the 100 already
        // loaded stay.
        if (team.gDreamTeamCount >= kDreamTeamSlots)
            return fail(foundation::err::SubscriptOutOfRange, key + ": the dream team holds 100 troops");
        // A gTroopCount below 0 means no table is loaded, so any non-negative number is then
        // accepted.
        if (troop < 0 || (troops.gTroopCount >= 0 && troop >= troops.gTroopCount)) {
            // A registry INI older than the module's troops: the others still load.
            fail(foundation::err::SubscriptOutOfRange, key + ": no troop " + std::to_string(troop) + ", skipped");
            continue;
        }
        // Before the first open there is no troop table to name the troops from (start-up
        // loads the stored team); the lines then carry the numbers only.
        std::string name;
        if (troops.gTroopCount >= 0)
            name = DreamTeamTroopName(troops.gTroops[static_cast<std::size_t>(troop)]);
        // The position is the count before the increment, so LoadedDreamTeamLine(2, 15, "Knight")
        // gives "  2[015] Knight ".
        const int position = team.gDreamTeamCount;
        team.gDreamTeam[static_cast<std::size_t>(position)] = static_cast<std::int16_t>(troop);
        team.Dream_list.push_back(LoadedDreamTeamLine(position, troop, name));
        ++team.gDreamTeamCount;
    }
}

int JoinDreamTeam(DreamTeamState& team, const std::vector<int>& picked, const TroopTable& troops,
                  foundation::Reporter& reporter) {
    int added = 0;
    for (const int troop : picked) {
        // Once the team is full, the rest of picked is dropped without a report.
        if (team.gDreamTeamCount >= kDreamTeamSlots) break;
        // With no table loaded (gTroopCount below 0), every pick fails here; the size check also
        // guards a gTroops shorter than gTroopCount.
        if (troop < 0 || troop >= troops.gTroopCount || static_cast<std::size_t>(troop) >= troops.gTroops.size()) {
            logErr(reporter, "PTForm", "cmdJoinX_Click", foundation::err::SubscriptOutOfRange,
                   std::string(foundation::ErrorDescription(foundation::err::SubscriptOutOfRange)) + " (no troop " +
                       std::to_string(troop) + ")");
            continue;
        }
        const int position = team.gDreamTeamCount;
        team.gDreamTeam[static_cast<std::size_t>(position)] = static_cast<std::int16_t>(troop);
        // The join layout swaps the fields: troop 15 joined at position 2 gives " 15[  2] Knight
        // ".
        team.Dream_list.push_back(
            JoinedDreamTeamLine(position, troop, DreamTeamTroopName(troops.gTroops[static_cast<std::size_t>(troop)])));
        ++team.gDreamTeamCount;
        ++added;
    }
    return added;
}

bool RemoveDreamTeamLine(DreamTeamState& team, int k) {
    if (k < 0 || k >= team.gDreamTeamCount || static_cast<std::size_t>(k) >= team.Dream_list.size()) return false;
    // Every later slot moves up by one, free ones included: slots 5, 8, 9 with k = 0 become 8, 9,
    // -1, and the count drops from 3 to 2.
    for (int s = k; s + 1 < kDreamTeamSlots; ++s)
        team.gDreamTeam[static_cast<std::size_t>(s)] = team.gDreamTeam[static_cast<std::size_t>(s) + 1];
    team.gDreamTeam[kDreamTeamSlots - 1] = -1;
    --team.gDreamTeamCount;
    // The remaining lines keep their texts, so a position shown in a line can differ from its new
    // slot.
    team.Dream_list.erase(team.Dream_list.begin() + k);
    return true;
}

} // namespace ostrel
