#pragma once
// Operations of the item editor on the item table and on single records: the type filter and
// the narrowing text filter of the item list, the number behind a list line, the damage labels,
// the 64-bit words as 64 bits, the checks that keep typed values writable, and new items made
// by copying. None needs a window; the controller calls them and stores through the session.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/text.h"
#include "core/items/item_description.h"
#include "core/items/item_record.h"

namespace ostrel {

// Item numbers of the items of one type code (0 = every item) whose number, id or display
// name holds filter (ASCII letters compared without case; an empty filter takes all), in
// table order.
std::vector<std::int32_t> ItemsOfType(const ItemTable& table, int typeCode, std::string_view filter = {});
bool ItemMatchesFilter(const ItemRecord& item, std::int32_t number, std::string_view filter);

// The number that leads a list line (first piece that is not blank, by the integer-token
// rule); -1 when the line has none or it does not fit.
std::int32_t ItemNumberOfLine(std::string_view line);

// "刺伤害", "刺伤害 (44)" or "刺伤害 (88钝)": the damage kind lives in the value's high part
// (256..511 cut, 512 and up blunt; the language may give another word for blunt).
std::string DamageLabel(std::string_view base, std::int32_t value, std::string_view blunt = "钝");

// The 64 bits of a word held as decimal text (digit by digit, as the flag words are read).
std::array<bool, 64> WordBits(std::string_view decimalText);
// The decimal text of the word whose bit k is bits[k].
std::string WordFromBits(const std::array<bool, 64>& bits);
// The decimal text of the word with bit k inverted.
std::string FlipWordBit(std::string_view decimalText, int k);

// A number typed into a numeric box, by the integer-token rule: nullopt when it lies outside
// the signed 32-bit range.
std::optional<std::int32_t> NumericBoxValue(std::string_view text);
// A whole number for one of the record's 32-bit number fields (price, armour, damage ...):
// digits only, in the signed 32-bit range; nullopt for "ab", "2.5", "" or an overflow.
inline constexpr foundation::BoxRange kItemNumberRange = {std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()};
std::optional<std::int32_t> ItemNumberValue(std::string_view text);
// A 64-bit word box (type code, attack actions, prefix limits): decimal digits only, at most
// 18446744073709551615, so the file holds one number the game can read.
bool IsWordText(std::string_view text);
// A weight a box may store: a decimal number the game reads as a float (finite, within
// 3.4e38) and not negative. "1e39" would be written out as 40 digits the game cannot hold.
bool IsStorableWeight(std::string_view text);
// The number of another item (not `index`) whose id is `id`, or -1; linear in the table.
std::int32_t OtherItemWithId(const ItemTable& table, std::int32_t index, std::string_view id);
// The mesh count typed into T_mdl: nullopt when it is below 0 or above the 16 mesh slots.
std::optional<std::int32_t> MeshCountValue(std::string_view text);

// A new item made from src: every field the file holds (meshes and trigger lines up to their
// counts, the factions), id, name and texture name with suffix appended; not edited, no
// display name. The caller appends it.
ItemRecord NewItemCopy(const ItemRecord& src, std::string_view suffix = {});
// Items the table can still take (the record's index is 16-bit: at most 32768 items).
std::int32_t ItemRoomLeft(const ItemTable& table);
inline constexpr std::int32_t kMaxItems = 32768;

} // namespace ostrel
