#pragma once
// troops.txt: the reader and writer of the troop table, and a troop's entry text as the file
// and the clipboard hold it.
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

#include "core/foundation/report.h"
#include "core/module/workspace.h"
#include "core/troops/troop_record.h"

namespace ostrel {

// Reads troops.txt (fileName, from the module folder through ModulesFile) into the table.
// Returns false when the table is not complete (missing file, bad count, overflow, file ended
// early); the failure is reported and the table marked incomplete. An empty file shows
// message 8 + " Miss " + path and ends the program (env.dialogs), then returns false.
bool LoadTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName = "troops.txt");
// Reads an already opened token stream (the body of LoadTroopFile). sourceName names the file
// in reports.
bool ReadTroops(TroopTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
                foundation::Progress& progress, std::string_view sourceName);

// Writes the table to ModPath + fileName (dated backup first, then an atomic replace). A troop
// whose values are those read (table.source) is written as the bytes it was read from, as are
// the header and count lines while they hold what was read; other troops in the layout, with
// the file's line end. Ids not beginning with "trp_" get the prefix, in the record too. Refuses, with a report and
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

} // namespace ostrel
