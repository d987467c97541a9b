#pragma once
// Item names: display names from item_kinds.csv, the entry text of the item lists and
// pickers, the line of the item editor's list, and the entries of the item type lists.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/items/item_record.h"
#include "core/module/workspace.h"

namespace ostrel {

// Display names from item_kinds.csv (hash lookup by lower-cased id; every matching item is
// named, a later line wins). Lines end at CR LF or a lone LF. true when the file was read.
bool LoadItemCSVFile(ItemTable& table, ModuleEnv& env, std::string_view fileName = "item_kinds.csv",
                     int* namedCount = nullptr);


// "n dispName name" when the display name is not empty, else "n name " (trailing blank).
std::string ItemEntryText(const ItemRecord& item, int number);
// The line the open puts into the item editor's list: the number with a leading blank (a
// minus sign for negatives), a blank and the name.
std::string ItemListLine(const ItemRecord& item, int number);
// Default names of the 21 entries of the item type catalogue (the list position is the code).
extern const std::array<const char*, 21> kItemTypeNames;
// The 21 entries of an item type list: "code name", the name looked up in section
// "Form3_typeopt" under the code (default: the catalogue's name).
using CaptionLookup = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
std::vector<std::string> ItemTypeEntries(const CaptionLookup& lookup);

// The leading-blank form of a number ("5" gives " 5", -5 gives "-5").
std::string SignedNumberText(long long n);

}  // namespace ostrel
