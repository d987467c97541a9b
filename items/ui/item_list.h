#pragma once
// Lines of the item lists: the entry text of the item lists and pickers, the control panel's
// line of the item editor's list, and the entries of the item type lists. Plain C++.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "items/item_file.h"

namespace ostrel {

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
