/*
 * Turns the troop table into display text: names from a CSV file are applied onto the troop
 * records, and each troop becomes one list line made of a padded number field, a level field, a
 * name and a hero mark. TroopListLines fixes the order of the lines and passes each troop's own
 * number to TroopListLine, so a line keeps its troop number however the list is sorted. The two
 * caption tables are indexed by skill number minus one and by flag bit.
 */
#include "core/troops/troop_names.h"

#include "core/module/display_names.h"
#include "core/module/table_io.h"

#include <algorithm>
#include <numeric>

#include "core/foundation/u64.h"

namespace ostrel {

bool LoadTroopCSVFile(TroopTable& table, ModuleEnv& env, std::string_view fileName, int* namedCount) {
    // Guarded runs the body under the reporter with false as its fallback result, and namedCount
    // is zeroed first, so a caller reads 0 even when the file cannot be read.
    return Guarded(env.reporter, "LoadTroopCSVFile", false, [&] {
        if (namedCount) *namedCount = 0;
        auto text = ReadDisplayNameCsv(env, fileName, "LoadTroopCSVFile");
        if (!text) return false;
        return ApplyDisplayNames(table.gTroops, table.gTroopCount, *text, env.reporter, "LoadTroopCSVFile",
                                 namedCount);
    });
}

std::string TroopNumberField(int number) {
    std::string t = std::to_string(number);
    // Pads only and never cuts: 7 gives "  7", -5 gives " -5", and 1234 stays "1234".
    if (t.size() < 3) t.insert(0, 3 - t.size(), ' ');
    return t;
}

std::string TroopLevelField(int level) {
    std::string t = std::to_string(level);
    // 5 gives "05" and -3 gives "-3", while 123 is cut to "12" by the substr below.
    if (t.size() < 2) t.insert(0, 2 - t.size(), '0');
    return t.substr(0, 2);
}

std::string TroopListLine(const TroopRecord& troop, int number, bool showMode) {
    // The flags text is parsed as an unsigned 64-bit word on each call, and bit 4 decides the
    // mark.
    const bool hero = foundation::U64TestBit(foundation::U64FromDecimal(troop.flags), 4);
    const char* mark = hero ? "[NPC]" : ".";
    // Example: troop 7 at level 5 with id "trp_a" and display name "A" gives "  7 Lv05 A." in show
    // mode and "  7 Lv05 trp_a.A" otherwise.
    std::string line = TroopNumberField(number) + " Lv" + TroopLevelField(troop.level) + " ";
    if (showMode)
        line += (troop.dispName.empty() ? troop.name : troop.dispName) + mark; // never an empty name
    else
        line += troop.id + mark + troop.dispName;
    return line;
}

std::vector<std::string> TroopListLines(const TroopTable& table, int sortMode, bool showMode) {
    // Clamped to the records that exist, so gTroopCount -1 (no module) yields no lines, and a
    // count above the vector's size cannot index past it.
    const int count = std::max(0, std::min<int>(table.gTroopCount, static_cast<int>(table.gTroops.size())));
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The level order keeps troops of equal level in number order (a stable sort gives the
    // same order as exchanging neighbours only when the later level is smaller).
    if (sortMode != 0)
        std::stable_sort(order.begin(), order.end(), [&table](int a, int b) {
            return table.gTroops[static_cast<std::size_t>(a)].level <
                   table.gTroops[static_cast<std::size_t>(b)].level;
        });
    std::vector<std::string> lines;
    lines.reserve(order.size());
    for (int i : order)
        lines.push_back(TroopListLine(table.gTroops[static_cast<std::size_t>(i)], i, showMode));
    return lines;
}

// Indexed by skill number - 1, and SetNamedSkills and RaiseNamedSkills pass over the empty
// entries.
const std::array<const char*, 42> kSkillNames = {
    "交易", "统御",     "俘虏管理", "",     "",     "",         "",     "说服力", "工程学", "急救", "手术",
    "疗伤", "物品管理", "侦察",     "向导", "战术", "跟踪",     "教练", "",       "",       "",     "",
    "掠夺", "骑射",     "骑术",     "跑动", "盾防", "武器掌握", "",     "",       "",       "",     "",
    "强弓", "强掷",     "强击",     "铁骨", "",     "",         "",     "",       ""};

// Indexed by flag bit, so entry 4 captions the same bit that TroopListLine tests for the hero
// mark.
const std::array<const char*, 32> kTroopFlagNames = {"女性",
                                                     "不死族",
                                                     "",
                                                     "",
                                                     "英雄NPC",
                                                     "tf_inactive",
                                                     "tf_unkillable",
                                                     "tf_allways_fall_dead",
                                                     "tf_no_capture_alive",
                                                     "",
                                                     "骑马",
                                                     "",
                                                     "商人NPC",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "保障鞋子",
                                                     "保障铠甲",
                                                     "保障头盔",
                                                     "保障手套",
                                                     "保障马匹",
                                                     "保障盾牌",
                                                     "tf_guarantee_ranged",
                                                     "",
                                                     "tf_unmoveable_in_party_window",
                                                     "",
                                                     "",
                                                     ""};

} // namespace ostrel
