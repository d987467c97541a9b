#pragma once
// Troop names: display names from troops.csv, and the lines of the troop lists (the troop
// editor's list and the party template editor's picker): number field, level field, name and
// hero mark, in number or level order.

#include <array>
#include <string>
#include <vector>

#include "core/module/workspace.h"
#include "core/troops/troop_record.h"

namespace ostrel {

// Display names from troops.csv (a hash lookup by lower-cased id; every matching troop is
// named and a later line wins). Lines end at CR LF or at a lone LF. Returns true when the
// file was read; namedCount (optional) receives how many troops got a name from it.
bool LoadTroopCSVFile(TroopTable& table, ModuleEnv& env, std::string_view fileName = "troops.csv",
                      int* namedCount = nullptr);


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

// The 42 skill names by skill number - 1; an empty name is a reserved skill.
extern const std::array<const char*, 42> kSkillNames;
// Captions of the troop flag boxes 0..31; empty for bits without a name.
extern const std::array<const char*, 32> kTroopFlagNames;

}  // namespace ostrel
