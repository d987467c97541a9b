#pragma once
// The troop record and the troop table, as the editor holds them between an open and a save.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/module/table_source.h"

namespace ostrel {

enum class TroopEdition {
    Classic,   // "troopsfile version 1" and anything that is not the newer header
    WithImage, // "troopsfile version 2": image token after pluralName
};

struct InventorySlot {
    std::int32_t itemId = 0;   // item number; -1 = empty slot
    std::int32_t modifier = 0; // carried unchanged; 0 whenever a slot is emptied
    bool operator==(const InventorySlot&) const = default;
};

struct TroopRecord {
    std::int32_t index = 0;
    std::string id;
    std::string name;
    std::string pluralName;
    std::string image; // newer edition only: kept as read, written after pluralName
    std::string flags; // unsigned 64-bit word as decimal text
    std::int32_t scene = 0;
    std::int32_t reserved = 0;
    std::int32_t faction = 0;
    std::string upgrade1; // troop number as decimal text, "0" = none
    std::string upgrade2;
    std::array<InventorySlot, 64> inventory{};
    std::int16_t strength = 0;
    std::int16_t agility = 0;
    std::int16_t intelligence = 0;
    std::int16_t charisma = 0;
    std::int16_t level = 0;
    std::array<std::string, 7> wp;         // one_handed ... firearm
    std::array<std::string, 6> skillWords; // 8 skills of 4 bits per word
    std::array<std::string, 4> faceKey1;
    std::array<std::string, 4> faceKey2;
    bool edited = false;
    std::string dispName; // name token after loading, troops.csv name where one exists
};

struct TroopTable {
    // gTroopCount + 1 entries: the last one is the scratch entry for a new troop.
    std::vector<TroopRecord> gTroops;
    std::int32_t gTroopCount = -1; // -1: no module loaded
    std::array<std::string, 3> gTroopHeader;
    // Set when the last load stopped part-way; saveTroopFile then refuses to write.
    bool incomplete = false;
    // The bytes troops.txt was read from, so a save writes unchanged troops as they were.
    TableSource source;

    // Back to "no module loaded".
    void reset();
};

// The edition that a header selects (only the exact words "troopsfile version 2" select the
// newer one).
TroopEdition TroopEditionOf(const std::array<std::string, 3>& header);

} // namespace ostrel
