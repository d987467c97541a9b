/*
 * Builds the text lines of the troop lists: TroopListLines picks the order and TroopListLine
 * formats each troop with the number and level fields. Each line keeps the troop's own number,
 * whatever its position.
 */
#include "troops/ui/troop_list.h"

#include <algorithm>
#include <numeric>

#include "foundation/u64.h"

namespace ostrel {

std::string TroopNumberField(int number) {
    std::string t = std::to_string(number);
    // Example: 7 gives "  7"; 1234 stays "1234".
    if (t.size() < 3) t.insert(0, 3 - t.size(), ' ');
    return t;
}

std::string TroopLevelField(int level) {
    std::string t = std::to_string(level);
    if (t.size() < 2) t.insert(0, 2 - t.size(), '0');
    // Example: 5 gives "05", 123 gives "12".
    return t.substr(0, 2);
}

std::string TroopListLine(const TroopRecord& troop, int number, bool showMode) {
    const bool hero = foundation::U64TestBit(foundation::U64FromDecimal(troop.flags), 4);
    const char* mark = hero ? "[NPC]" : ".";
    std::string line = TroopNumberField(number) + " Lv" + TroopLevelField(troop.level) + " ";
    if (showMode)
        line += troop.dispName + mark;
    else
        line += troop.id + mark + troop.dispName;
    return line;
}

std::vector<std::string> TroopListLines(const TroopTable& table, int sortMode, bool showMode) {
    // Clamped to 0 .. gTroops.size(): with no module (-1) the list is empty.
    const int count = std::max(0, std::min<int>(table.gTroopCount, static_cast<int>(table.gTroops.size())));
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The level order keeps troops of equal level in number order (a stable sort gives the
    // same order as exchanging neighbours only when the later level is smaller).
    if (sortMode != 0)
        std::stable_sort(order.begin(), order.end(), [&table](int a, int b) {
            // Strict less-than, so equal levels count as equivalent and keep number order;
            // example: levels 3, 1, 3 give the order 1, 0, 2.
            return table.gTroops[static_cast<std::size_t>(a)].level < table.gTroops[static_cast<std::size_t>(b)].level;
        });
    std::vector<std::string> lines;
    lines.reserve(order.size());
    for (int i : order) lines.push_back(TroopListLine(table.gTroops[static_cast<std::size_t>(i)], i, showMode));
    return lines;
}

}  // namespace ostrel
