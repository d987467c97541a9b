#pragma once
// The item record and the item table, as the editor holds them between an open and a save, and
// the item type code.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/module/table_source.h"

namespace ostrel {

enum class ItemEdition {
    Classic,      // "itemsfile version 2" and anything that is not the newer header
    WithFactions, // "itemsfile version 3"
};

// N text slots that take memory only for the slots in use: reading a slot that was never
// written gives "", writing slot i makes slots 0..i exist. Used for the 16 mesh slots and the
// 32 trigger line slots of an item, most of which stay empty.
template <std::size_t N> class TextSlots {
  public:
    static constexpr std::size_t capacity = N;
    constexpr std::size_t size() const { return N; }
    // Number of slots that hold storage (the rest read as "").
    std::size_t used() const { return slots_.size(); }

    const std::string& operator[](std::size_t i) const {
        assert(i < N);
        return i < slots_.size() ? slots_[i] : empty();
    }
    std::string& operator[](std::size_t i) {
        assert(i < N);
        if (i >= slots_.size()) slots_.resize(i + 1);
        return slots_[i];
    }
    void clear() { slots_.clear(); }
    void reserve(std::size_t n) { slots_.reserve(n < N ? n : N); }
    bool operator==(const TextSlots& other) const {
        for (std::size_t i = 0; i < N; ++i)
            if ((*this)[i] != other[i]) return false;
        return true;
    }

  private:
    static const std::string& empty() {
        static const std::string e;
        return e;
    }
    std::vector<std::string> slots_;
};

struct ItemRecord {
    std::int16_t index = 0;
    std::string id;
    std::string name;
    std::string textureName;
    std::int32_t meshCount = 0;
    // Mesh names keep blanks that stood after them beyond the separating blank: the game's
    // compiler writes a name with a trailing blank as it is, and a save gives it back.
    TextSlots<16> meshNames;
    TextSlots<16> meshFlags;
    std::string flags;         // unsigned 64-bit word as decimal text; low byte = type code
    std::string attackActions; // unsigned 64-bit word as decimal text
    std::int32_t price = 0;
    std::string prefixMask; // unsigned 64-bit word as decimal text
    std::string weight;     // kept as read; written with six decimals when the item changed
    std::int32_t abundance = 0;
    std::int32_t headArmor = 0;
    std::int32_t bodyArmor = 0;
    std::int32_t legArmor = 0;
    std::int32_t requirement = 0;
    std::int32_t hitPoints = 0;
    std::int32_t speedRating = 0;
    std::int32_t missileSpeed = 0;
    std::int32_t weaponRange = 0;
    std::int32_t maxAmmo = 0;
    std::int32_t thrustDamage = 0;
    std::int32_t swingDamage = 0;
    // Newer edition only: the faction numbers, kept as read (their count is the size).
    std::vector<std::string> factions;
    std::int32_t triggerCount = 0;
    TextSlots<32> triggerLines; // whole lines, kept verbatim
    bool edited = false;
    std::string dispName; // from item_kinds.csv; empty otherwise
};

struct ItemTable {
    std::vector<ItemRecord> gItems; // gItemCount entries (new items are appended at once)
    std::int32_t gItemCount = -1;   // -1: no module loaded
    std::array<std::string, 3> gItemHeader;
    // Set when the last load stopped part-way; saveItemfile then refuses to write.
    bool incomplete = false;
    // The bytes item_kinds1.txt was read from, so a save writes unchanged items as they were.
    TableSource source;

    void reset();
};

inline constexpr int kMaxItemMeshes = 16;
inline constexpr int kMaxItemTriggers = 32;

ItemEdition ItemEditionOf(const std::array<std::string, 3>& header);

// The item type code: the low 8 bits of the flag word (0..255).
int ItemTypeCode(std::string_view flags);

} // namespace ostrel
