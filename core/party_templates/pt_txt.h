#pragma once
// party_templates.txt: the reader and the writer (with the optional scaling of member counts)
// of the party template table, and the display names from party_templates.csv.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"
#include "core/module/workspace.h"
#include "core/party_templates/pt_record.h"

namespace ostrel {

// Reads party_templates.txt into the table. false when the table is not complete (reported,
// marked incomplete). An empty file shows message 8 + " Miss " + path and ends the program.
bool LoadPTFile(PartyTemplateTable& table, ModuleEnv& env, std::string_view fileName = "party_templates.txt");
bool ReadPartyTemplates(PartyTemplateTable& table, foundation::TokenStream& tokens,
                        foundation::Reporter& reporter, foundation::Progress& progress,
                        std::string_view sourceName);

// Writes the table to ModPath + fileName (dated backup, atomic replace), a template whose
// written values are those read as the bytes it was read from, others in the layout with the
// file's line end, skipping templates
// whose id has at most two characters and scaling member counts while scale.enabled (which is
// switched off when both factors are 1). Refuses, with a report and without touching the
// file, when the table is not loaded or incomplete, a field would break the token layout, or
// a scaled count leaves the 32-bit range. true when written.
bool savePartyTemplateFile(PartyTemplateTable& table, PartySizeScaleSettings& scale, ModuleEnv& env,
                           std::string_view fileName = "party_templates.txt");
std::optional<std::string> FormatPartyTemplateFile(const PartyTemplateTable& table,
                                                   PartySizeScaleSettings& scale,
                                                   foundation::Reporter& reporter,
                                                   std::string_view fileName = "party_templates.txt");

// One template line as the writer writes it (unscaled), ending with CR LF.
std::string PartyTemplateLineText(const PartyTemplateRecord& pt);
std::optional<std::string> BadPartyTemplateField(const PartyTemplateRecord& pt);

// A count times a factor, rounded to nearest with ties to even; nullopt outside 32 bits.
std::optional<std::int32_t> ScaleCount(std::int32_t count, double factor);

// Display names from party_templates.csv (hash lookup, later line wins, CR LF or lone LF),
// then the lords' reinforcements rule ("某领主的部队"). true when the file was read.
bool LoadPartyTemplateCSVFile(PartyTemplateTable& table, ModuleEnv& env,
                              std::string_view fileName = "party_templates.csv", int* namedCount = nullptr);

} // namespace ostrel
