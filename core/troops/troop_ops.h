#pragma once
// Operations on the troop table that the editors use: packed skills, tagged reference numbers.
// Each takes the table and the record it works on; none needs a window.

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/text.h"
#include "core/items/item_record.h"
#include "core/troops/troop_description.h"
#include "core/troops/troop_record.h"

namespace ostrel {

// Skill k (1..42) of troop `troop`: 0..15; 0 when troop is -1 (none selected).
std::int32_t GetSkill(const TroopTable& table, std::int32_t troop, int skillNo, foundation::Reporter& reporter);
// Stores value (0..15) as skill k of the troop handed; keeps the word's low 32 bits.
void PutSkill(TroopRecord& troop, std::int16_t value, int skillNo, foundation::Reporter& reporter);

// Decimal text of tag * 2^56 + number, modulo 2^64 (5 troops, 4 items, 8 party templates).
std::string getTXTID(std::int16_t tag, std::int32_t number);

// --- lists ---------------------------------------------------------------------------------
// The troop number of a troop list's selected line: the row itself in number order (sortMode
// other than 1), else the first blank-separated piece of the line's text by the integer token
// rule. -1 when no row is selected.
std::int32_t computeListID(int selectedRow, std::string_view lineText, int sortMode);
// Rows of `lines` whose text holds `needle` (ASCII letters compared without case); every row
// for an empty needle. The filter boxes above the troop list and the item picker use it.
std::vector<int> FilterRows(const std::vector<std::string>& lines, std::string_view needle);

// --- skills, on a record -------------------------------------------------------------------
std::int32_t SkillOf(const TroopRecord& troop, int skillNo);
// Every named skill (kSkillNames not empty) set to value; reserved skills keep theirs.
void SetNamedSkills(TroopRecord& troop, std::int16_t value, foundation::Reporter& reporter);
// "All +1": raises the named skills in order; stops at the first one already at 15, which it
// returns (its skill number), the earlier ones keeping their raised values. 0 when all rose.
int RaiseNamedSkills(TroopRecord& troop, foundation::Reporter& reporter);

// --- flags ---------------------------------------------------------------------------------
bool TroopFlagBit(std::string_view flags, int bit);
// flags with bit switched, as decimal text without leading zeros.
std::string SwitchTroopFlag(std::string_view flags, int bit);

// --- inventory -----------------------------------------------------------------------------
// "#", running number (two digits), "(", item number (three digits), ") ", dispName or name.
std::string InventoryLine(int running, int itemNumber, const ItemRecord& item);
// One line per slot that holds a valid item number, in slot order.
std::vector<std::string> TroopInventoryLines(const TroopRecord& troop, const ItemTable& items);
// Clear_Blank: occupied slots (item number 0 or more) first, in order, with their modifiers;
// empty slots (-1, modifier 0) after them. true when a slot changed.
bool Clear_Blank(TroopRecord& troop);
// Puts itemNumber into the first slot holding -1 (its modifier stays); false when all are full.
bool AddInventoryItem(TroopRecord& troop, std::int32_t itemNumber);
// Empties slot (0-based) and compacts; false for a slot outside 0..63.
bool RemoveInventorySlot(TroopRecord& troop, int slot);
// Empties all 64 slots.
bool ClearInventory(TroopRecord& troop);
using InventoryBuffer = std::array<std::string, 64>;
// The item numbers of the 64 slots as decimal texts ("-1" for empty).
InventoryBuffer CopyInventoryNumbers(const TroopRecord& troop);
// The buffer's numbers (integer token rule) into the slots; modifiers stay. false when the
// buffer is empty (nothing copied yet).
bool PasteInventoryNumbers(TroopRecord& troop, const InventoryBuffer& buffer);

// --- new troops ----------------------------------------------------------------------------
// "NewTroop" for an empty name, the name itself when it holds "newtroop" (any case), else
// name + "NewTroop".
std::string getNewTroopDefaultName(std::string_view orgName);
// Fills the scratch entry (index gTroopCount) from troop `source`: ids and names through
// getNewTroopDefaultName, everything else copied, edited set, no display name. false when
// source is not a troop of the table.
bool FillNewTroop(TroopTable& table, std::int32_t source);
// The accept's rule for the scratch entry's id: "trp_" in front unless it begins with it.
std::string NewTroopId(std::string_view id);
// The list line of a pending new troop: a blank, the number, a blank, the name.
std::string NewTroopListLine(const TroopRecord& troop, std::int32_t number);

// --- base fields ---------------------------------------------------------------------------
// The attribute boxes' rule: the box's leading number (16-bit integer token rule); nullopt on
// overflow.
std::optional<std::int16_t> AttributeFromText(std::string_view text);
// The upgrade boxes' rule: the box's number as number text ("0" for an empty box).
std::string UpgradeFromText(std::string_view text);

// --- checks of typed values -----------------------------------------------------------------
// Attributes and level: whole numbers the record's 16-bit fields hold, never negative.
inline constexpr foundation::BoxRange kAttributeRange = BoxRangeOf(troop_fields::kStrength);
std::optional<std::int16_t> AttributeValue(std::string_view text);
// Upgrade targets: 0 (no upgrade) or the number of a troop of the table (1 .. count - 1).
foundation::BoxRange UpgradeRange(const TroopTable& table);
std::optional<std::int32_t> UpgradeTargetValue(std::string_view text, const TroopTable& table);
// Weapon proficiencies: 0 to 999, the most the proficiency boxes and sliders show.
inline constexpr foundation::BoxRange kProficiencyRange = BoxRangeOf(troop_fields::kProficiency);
// The number of another troop (not `index`) whose id is `id`, or -1; linear in the table.
std::int32_t OtherTroopWithId(const TroopTable& table, std::int32_t index, std::string_view id);
// The name shown in lists, status texts and titles: the display name, or the TXT name when
// the display names are empty (a language without its own names).
const std::string& TroopShownName(const TroopRecord& troop);

} // namespace ostrel
