#pragma once
// Lines of the troop lists (the troop editor's list and the party template editor's picker):
// number field, level field, name and hero mark, in number or level order. Plain C++.

#include <string>
#include <vector>

#include "troops/troop_file.h"

namespace ostrel {

// The troop number right-aligned with blanks in three characters (longer numbers in full).
std::string TroopNumberField(int number);
// The level padded with zeros to two characters; a longer text cut to its first two.
std::string TroopLevelField(int level);
// showMode set: number, " Lv", level, " ", dispName, mark; clear: number, " Lv", level, " ",
// id, mark, dispName. The mark is "[NPC]" for a hero (bit 4 of flags), "." otherwise.
std::string TroopListLine(const TroopRecord& troop, int number, bool showMode);
// One line per troop 0 .. gTroopCount - 1: by number (sortMode 0) or by level, troops of
// equal level in number order (any other sortMode).
std::vector<std::string> TroopListLines(const TroopTable& table, int sortMode, bool showMode);

}  // namespace ostrel
