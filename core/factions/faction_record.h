#pragma once
// The faction record and the faction table, as the editor holds them between an open and a
// save.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/module/table_source.h"

namespace ostrel {

struct FactionRecord {
    std::int32_t index = 0;
    std::string id;
    std::string name;
    std::string flags;  // unsigned 64-bit word as decimal text, carried unchanged
    std::string colour; // 0xRRGGBB as decimal text (higher bits carried unchanged)
    // The relation with every faction, in table order (its own place included), as the
    // decimal text read; the game reads one per faction, so a row of another length is a fault
    // of the file that the module check names.
    std::vector<std::string> relations;
    std::vector<std::string> ranks; // rank names, kept as read
    std::string dispName;           // name token after loading, factions.csv name where one exists
};

struct FactionTable {
    std::vector<FactionRecord> gFactions;
    std::int32_t gFactionCount = -1; // -1: no factions.txt loaded (a module need not have one)
    std::array<std::string, 3> gFactionHeader;
    // Set when the last load stopped part-way; the save then refuses to write.
    bool incomplete = false;
    // The bytes factions.txt was read from, so a save writes unchanged factions as they were.
    TableSource source;

    void reset();
};

} // namespace ostrel
