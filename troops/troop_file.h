#pragma once
// The troop record, the troop table and troops.txt: reader, writer, entry texts, packed
// skills, display names from troops.csv and tagged reference numbers.
//
// Two editions of troops.txt exist. The header "troopsfile version 2" marks the newer one,
// whose first entry line holds one more token after the plural name: the troop image.
// Any other header means the older layout without it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/report.h"
#include "module/workspace.h"

namespace ostrel {

enum class TroopEdition {
    Classic,   // "troopsfile version 1" and anything that is not the newer header
    WithImage, // "troopsfile version 2": image token after pluralName
};

struct InventorySlot {
    std::int32_t itemId = 0;   // item number; -1 = empty slot
    std::int32_t modifier = 0; // carried unchanged; 0 whenever a slot is emptied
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
    std::int32_t gTroopIndex = -1; // troop selected in the troop editor
    // Set when the last load stopped part-way; saveTroopFile then refuses to write.
    bool incomplete = false;

    // Back to "no module loaded".
    void reset();
};

// The edition that a header selects (only the exact words "troopsfile version 2" select the
// newer one).
TroopEdition TroopEditionOf(const std::array<std::string, 3>& header);

// Reads troops.txt (fileName, from the module folder through ModulesFile) into the table.
// Returns false when the table is not complete (missing file, bad count, overflow, file ended
// early); the failure is reported and the table marked incomplete. An empty file shows
// message 8 + " Miss " + path and ends the program (env.dialogs), then returns false.
bool LoadTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName = "troops.txt");
// Reads an already opened token stream (the body of LoadTroopFile). sourceName names the file
// in reports.
bool ReadTroops(TroopTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
                foundation::Progress& progress, std::string_view sourceName);

// Writes the table to ModPath + fileName (dated backup first, then an atomic replace). Ids
// not beginning with "trp_" get the prefix, in the record too. Refuses, with a report and
// without touching the file, when the table is not loaded or incomplete, or when a text field
// would break the token layout (empty, or holding a blank, CR or LF). true when written.
bool saveTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName = "troops.txt");
// The whole file text as saveTroopFile writes it (ids prefixed in the records). nullopt with a
// report (procedure "saveTroopFile") when a field would break the layout.
std::optional<std::string> FormatTroopFile(TroopTable& table, foundation::Reporter& reporter,
                                           std::string_view fileName = "troops.txt");

// One troop's entry as the file holds it: entry lines 1 to 7, each ending with CR LF; the id
// as it stands.
std::string TroopEntryText(const TroopRecord& troop, TroopEdition edition);
// The clipboard form: entry lines 1 to 6, two blanks between the face key groups, no empty
// seventh line.
std::string TroopClipboardText(const TroopRecord& troop, TroopEdition edition);
// What keeps the writer from emitting the troop as the reader reads it back (a text field that
// is empty or holds a blank or line break), or nullopt.
std::optional<std::string> BadTroopField(const TroopRecord& troop, TroopEdition edition);

// Skill k (1..42) of the troop gTroopIndex: 0..15; 0 when no troop is selected.
std::int32_t GetSkill(const TroopTable& table, int skillNo, foundation::Reporter& reporter);
// Stores value (0..15) as skill k of the troop gTroopIndex; keeps the word's low 32 bits.
void PutSkill(TroopTable& table, std::int16_t value, int skillNo, foundation::Reporter& reporter);

// Display names from troops.csv (a hash lookup by lower-cased id; every matching troop is
// named and a later line wins). Lines end at CR LF or at a lone LF. Returns true when the
// file was read; namedCount (optional) receives how many troops got a name from it.
bool LoadTroopCSVFile(TroopTable& table, ModuleEnv& env, std::string_view fileName = "troops.csv",
                      int* namedCount = nullptr);

// Decimal text of tag * 2^56 + number, modulo 2^64 (5 troops, 4 items, 8 party templates).
std::string getTXTID(std::int16_t tag, std::int32_t number);

} // namespace ostrel
