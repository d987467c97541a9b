#pragma once
// The module tester's one-click changes to the tables: batch changes of one troop field,
// strengthening and re-equipping of matching troops, a horse for every troop, food and
// ammunition, and larger parties (written to party_templates.txt through PartySizeScale).
// Every change of a record goes through the session's edit path; none of them marks the
// record edited (the module tester's changes never did).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/session/session.h"

namespace ostrel {

inline constexpr const char* kModTesterModule = "ModTesterForm";

// The twelve entries of ComboBatchType, in their order ("----" changes nothing).
inline constexpr std::string_view kBatchTypes[12] = {"Str",        "Agi",        "Int",     "Cha",
                                                     "----",       "one_handed", "two_handed", "polearm",
                                                     "archery",    "crossbow",   "throwing",   "firearm"};

// The text's leading number times batchVal, rounded half to even, held between min and max
// (exchanged first when max < min; the caller's values are exchanged too). nullopt, reported
// with procedure "BatchAdjust", when the product leaves the 32-bit range.
std::optional<std::string> BatchAdjust(std::string_view text, std::int32_t batchVal, std::int32_t& min,
                                       std::int32_t& max, foundation::Reporter& reporter);

struct BatchResult {
    bool completed = true;   // false: stopped at troop stoppedAt (troops before it are changed)
    std::int32_t stoppedAt = -1;
    std::int32_t changed = 0; // troops whose field changed
};

// Changes the field of `type` (an entry of kBatchTypes) of every troop through BatchAdjust.
// A number field takes the adjusted value rounded into 16 bits. A troop whose result does not
// fit (beyond 32 bits in BatchAdjust, beyond 16 bits for an attribute) stops the command there
// with a report (procedure "cmdBatchModify_Click") naming the troop; its field stays as it was.
// An unknown type changes nothing.
BatchResult BatchModify(EditorSession& session, std::string_view type, std::int32_t batchVal, std::int32_t min,
                        std::int32_t max);

// 2v plus getRnd(4, 6) when 2v > 10, otherwise plus getRnd(6, 10). nullopt, reported with
// procedure "fnPowerNpcAttrib", when the result leaves the 16-bit range.
std::optional<std::int16_t> fnPowerNpcAttrib(std::int16_t attribNum, foundation::RandomSource& random,
                                             foundation::Reporter& reporter);
// The proficiency plus getRnd(50, 100) when it is at most 168, otherwise plus getRnd(20, 70),
// as shortest decimal text.
std::string fnPowerNpcWP(std::string_view strWP, foundation::RandomSource& random);

struct PowerNpcOptions {
    bool withPlayerItems = false; // all 64 inventory slots become copies of troop 0's
    bool strengthen = false;      // attributes, level 1 and proficiencies
    bool onlyNPC = false;         // heroes only (bit 4 of flags)
    std::string key = "npc";      // must occur in the id or the name (case-sensitive); "" = "npc"
};
// The troops PowerNpc would match (and change, when it strengthens or re-equips).
std::int32_t CountPowerNpc(const EditorSession& session, const PowerNpcOptions& options);
// Strengthens and re-equips every troop that matches; returns how many matched.
std::int32_t PowerNpc(EditorSession& session, const PowerNpcOptions& options, foundation::RandomSource& random);

// Whether bit 4 of the troop's flag word (the hero mark) is set.
bool IsHeroTroop(const TroopRecord& troop);

// The horse to give: the last item of type code 1 whose requirement is 1; -1 when none.
std::int32_t HorseToGive(const ItemTable& items);
// Puts that horse into the first empty slot of every troop that carries no horse before it
// (slots scanned up to the first empty one; item numbers outside the table passed over).
// Returns the number of troops that got one.
std::int32_t MoreHorse(EditorSession& session);
// The troops MoreHorse would give a horse (0 when there is no horse to give).
std::int32_t CountMoreHorse(const EditorSession& session);

// Food (type code modulo 16 is 11): ten times the portions, a tenth of the weight, rounded
// down. Returns the number of items changed; stops with a report (procedure
// "cmdWeakeningFood_Click") at an item whose portions would leave 32 bits.
std::int32_t WeakenFood(EditorSession& session, bool* completed = nullptr);
// Arrows, bolts and bullets (type codes 5, 6, 18): ten times the ammunition. Stops like
// WeakenFood (procedure "cmdBT1_Click").
std::int32_t MoreAmmo(EditorSession& session, bool* completed = nullptr);
// The items WeakenFood / MoreAmmo would change.
std::int32_t CountFood(const ItemTable& items);
std::int32_t CountAmmo(const ItemTable& items);

// Larger parties: every member's lowest count times minF and highest count times maxF, as
// edits of the table (one undo step named stepName), saved at once through the one save
// (EditorSession::saveTables, the file's old bytes kept in the step, so an undo takes back
// the counts and the file together). Unsaved template changes are saved with it. A count
// beyond 32 bits refuses the whole command (reported, nothing changed). *changed: the templates
// changed (0: nothing to do, nothing written). true when nothing failed.
bool WriteScaledPartyTemplates(EditorSession& session, double minF, double maxF,
                               std::string_view stepName = "party sizes", std::int32_t* changed = nullptr);

} // namespace ostrel
