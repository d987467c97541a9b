#pragma once
// The party template record and the party template table, as the editor holds them between an
// open and a save, and the party size scaling that the save applies.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/module/table_source.h"

namespace ostrel {

struct PartyTemplateMember {
    std::int32_t troop = 0; // troop number; negative = empty slot (the editor uses -1)
    std::int32_t minCount = 0;
    std::int32_t maxCount = 0;
    std::string flags; // "1" prisoner, "0" member; empty for an empty slot
};

struct PartyTemplateRecord {
    std::int32_t index = 0;
    std::string id;
    std::string name;
    std::string flags; // unsigned 64-bit word as decimal text, carried unchanged
    std::string menu;
    std::string faction;
    std::string personality;
    std::array<PartyTemplateMember, 6> members{};
    std::string dispName; // name token after loading, party_templates.csv name where one exists
};

struct PartyTemplateTable {
    // gPTCount + 1 entries: the last one is the scratch entry for a new template.
    std::vector<PartyTemplateRecord> gPartyTemplates;
    std::int32_t gPTCount = -1; // -1: no module loaded
    std::array<std::string, 3> gPTHeader;
    // Set when the last load stopped part-way; savePartyTemplateFile then refuses to write.
    bool incomplete = false;
    // The bytes party_templates.txt was read from, so a save writes unchanged templates as they
    // were.
    TableSource source;

    void reset();
};

// Scaling of member counts on writing (set only by the module tester). The table itself is
// never changed by it.
struct PartySizeScaleSettings {
    bool enabled = false;
    double maxFactor = 1.0;
    double minFactor = 1.0;
};

} // namespace ostrel
