/*
 * Applies display names from a CSV file to the item table, and builds the texts shown for items
 * and item types. Each of these texts starts with the item number or the type code.
 */
#include "core/items/item_names.h"

#include "core/module/display_names.h"
#include "core/module/table_io.h"

namespace ostrel {

bool LoadItemCSVFile(ItemTable& table, ModuleEnv& env, std::string_view fileName, int* namedCount) {
    return Guarded(env.reporter, "LoadItemCSVFile", false, [&] {
        // The count is cleared first, so a caller sees 0 when the file cannot be read.
        if (namedCount) *namedCount = 0;
        auto text = ReadDisplayNameCsv(env, fileName, "LoadItemCSVFile");
        if (!text) return false;
        return ApplyDisplayNames(table.gItems, table.gItemCount, *text, env.reporter, "LoadItemCSVFile",
                                 namedCount);
    });
}

const std::array<const char*, 21> kItemTypeNames = {
    "全部", "马匹", "单手武器", "双手武器", "长杆武器", "箭",   "弩箭", "盾牌", "弓",   "弩",  "投掷武器",
    "货物", "头盔", "铠甲",     "鞋子",     "手套",     "手枪", "步枪", "子弹", "动物", "书籍"};

std::string SignedNumberText(long long n) {
    // Only non-negative numbers get a blank; this way 5 gives " 5", and -5 gives "-5", with the
    // minus sign in the blank's place.
    std::string out(n >= 0 ? " " : "");
    out += std::to_string(n);
    return out;
}

std::string ItemEntryText(const ItemRecord& item, int number) {
    const std::string n = std::to_string(number);
    if (!item.dispName.empty()) return n + " " + item.dispName + " " + item.name;
    // With no display name, number 3 and name "sword" give "3 sword " with a trailing blank.
    return n + " " + item.name + " ";
}

std::string ItemListLine(const ItemRecord& item, int number) {
    return SignedNumberText(number) + " " + item.name;
}

std::vector<std::string> ItemTypeEntries(const CaptionLookup& lookup) {
    std::vector<std::string> out;
    out.reserve(kItemTypeNames.size());
    for (std::size_t code = 0; code < kItemTypeNames.size(); ++code) {
        const std::string key = std::to_string(code);
        // Code 2 gives the key "2" and the entry "2 " followed by the looked-up name. With no
        // lookup, the catalogue's default name is used.
        out.push_back(key + " " +
                      (lookup ? lookup("Form3_typeopt", key, kItemTypeNames[code]) : kItemTypeNames[code]));
    }
    return out;
}

} // namespace ostrel
