#pragma once
// factions.txt: the reader and the writer of the faction table, and the display names from
// factions.csv. A module need not have a factions.txt: a missing file leaves the table not
// loaded without a report.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/factions/faction_record.h"
#include "core/foundation/report.h"
#include "core/module/workspace.h"

namespace ostrel {

enum class FactionLoad {
    Missing,    // the module has no factions.txt: the table stays not loaded
    Complete,   // read to its end
    Incomplete, // reported; marked incomplete, so it is never written
};

// Reads factions.txt into the table. An empty file is reported (it is never written back).
FactionLoad LoadFactionFile(FactionTable& table, ModuleEnv& env, std::string_view fileName = "factions.txt");
bool ReadFactions(FactionTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
                  foundation::Progress& progress, std::string_view sourceName);

// The text of factions.txt: a faction whose values are those read as the bytes it was read
// from, others in the layout with the file's line end. nullopt (reported) when the table is
// not loaded or incomplete, or a field would break the token layout.
std::optional<std::string> FormatFactionFile(const FactionTable& table, foundation::Reporter& reporter,
                                             std::string_view fileName = "factions.txt");

// The first field the writer cannot write as the reader reads it back, as a sentence.
std::optional<std::string> BadFactionField(const FactionRecord& f);
// Whether two factions hold the same values in the file (relations rows of one length first).
bool FactionFileValuesEqual(const FactionRecord& a, const FactionRecord& b);
// One faction as the writer writes it in the layout, with CR LF.
std::string FactionText(const FactionRecord& f);

// Display names from factions.csv (hash lookup, later line wins). true when the file was read.
bool LoadFactionCSVFile(FactionTable& table, ModuleEnv& env, std::string_view fileName = "factions.csv",
                        int* namedCount = nullptr);

// The name lists and titles show: the display name, or the TXT name where it is empty.
std::string FactionShownName(const FactionRecord& f);

} // namespace ostrel
