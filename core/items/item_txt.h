#pragma once
// item_kinds1.txt: the reader and writer of the item table, and an item's entry text as the
// file and the clipboard hold it.
//
// Two editions of item_kinds1.txt exist. The header "itemsfile version 3" marks the newer
// one: after each item line comes its factions list (a line " n" and, when n > 0, a line of
// " f" per faction). Any other header means the older layout without it.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"
#include "core/items/item_record.h"
#include "core/module/workspace.h"

namespace ostrel {

// Reads item_kinds1.txt into the table. Returns false when the table is not complete; the
// failure is reported (procedure "LoadItemFile [n=i]" for a failure at item i) and the table
// marked incomplete. An empty file shows message 8 + " Miss " + the name and ends the program.
bool LoadItemFile(ItemTable& table, ModuleEnv& env, std::string_view fileName = "item_kinds1.txt");
bool ReadItems(ItemTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
               foundation::Progress& progress, std::string_view sourceName);

// Writes the table to ModPath + fileName (dated backup, atomic replace); an item whose values
// are those read is written as the bytes it was read from, others in the layout with the
// file's line end. Refuses, with a
// report and without touching the file, when the table is not loaded or incomplete, or an item
// cannot be written as the reader will read it back (a field that is empty or holds a blank,
// CR or LF; a trigger line that is empty or holds CR or LF; more than 16 meshes or 32 trigger
// lines). true when written.
bool saveItemfile(ItemTable& table, ModuleEnv& env, std::string_view fileName = "item_kinds1.txt");
std::optional<std::string> FormatItemFile(const ItemTable& table, foundation::Reporter& reporter,
                                          std::string_view fileName = "item_kinds1.txt");

// One item as saveItemfile writes it: the item line, (newer edition) the factions lines, the
// trigger count line, the trigger lines and the empty closing line, each ending with CR LF.
// This is also the clipboard text of an item.
std::string ItemEntryText(const ItemRecord& item, ItemEdition edition);
// What keeps the writer from emitting the item as the reader reads it back (a field that is
// empty or holds a blank or line break, a trigger line that is empty or holds a line break,
// more than 16 meshes or 32 trigger lines), or nullopt.
std::optional<std::string> BadItemField(const ItemRecord& item, ItemEdition edition);
// The weight as written: a decimal number with six decimals; a text that is not a number is
// written as it stands.
std::string FormatWeight(std::string_view weight);
// Whether FormatWeight can write the weight with six decimals (a finite decimal number).
bool IsWeightNumber(std::string_view weight);

} // namespace ostrel
