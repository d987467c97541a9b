/*
 * Builds the display strings of the item lists: numbered entry texts, the editor's list line with
 * a sign-aligned number, and the item type entries, whose names can be replaced through a caption
 * lookup.
 */
#include "items/ui/item_list.h"

#include "items/ui/form3.h"

namespace ostrel {

std::string SignedNumberText(long long n) {
    std::string out(n >= 0 ? " " : "");
    out += std::to_string(n);
    return out;
}

std::string ItemEntryText(const ItemRecord& item, int number) {
    const std::string n = std::to_string(number);
    if (!item.dispName.empty()) return n + " " + item.dispName + " " + item.name;
    return n + " " + item.name + " ";
}

std::string ItemListLine(const ItemRecord& item, int number) { return SignedNumberText(number) + " " + item.name; }

std::vector<std::string> ItemTypeEntries(const CaptionLookup& lookup) {
    std::vector<std::string> out;
    out.reserve(kItemTypeNames.size());
    for (std::size_t code = 0; code < kItemTypeNames.size(); ++code) {
        const std::string key = std::to_string(code);
        // With no lookup, the catalogue's default name is used. For example, code 3 gives "3 "
        // followed by kItemTypeNames[3].
        out.push_back(key + " " + (lookup ? lookup("Form3_typeopt", key, kItemTypeNames[code]) : kItemTypeNames[code]));
    }
    return out;
}

}  // namespace ostrel
