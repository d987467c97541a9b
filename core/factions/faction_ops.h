#pragma once
// Operations on the faction table: relation values, the pairs whose two sides differ, and the
// colour as red, green and blue.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/factions/faction_record.h"

namespace ostrel {

// A relation's value, when the text is a finite decimal number.
std::optional<double> RelationValue(std::string_view text);
// A value as the game's compiler writes it ("-0.500000"); nullopt outside -1..1.
std::optional<std::string> RelationText(double value);
// A relation as typed ("0.5", "-1", "0,25"): nullopt when it is no number from -1 to 1.
std::optional<double> ParseTypedRelation(std::string_view typed);

// A pair of factions whose relations with each other differ: a's towards b, b's towards a.
struct RelationMismatch {
    std::int32_t a = 0;
    std::int32_t b = 0; // a < b
    std::string aToB;
    std::string bToA;
};
// Every pair a < b whose two sides are not the same number (a side missing from a short row
// counts as differing); one pass over the relations the rows hold.
std::vector<RelationMismatch> RelationMismatches(const FactionTable& table);

// The colour's red, green and blue (its low 24 bits); nullopt when it is no whole number of
// at most 64 bits.
std::optional<std::uint32_t> ColourRgb(std::string_view colour);
// The colour with its low 24 bits replaced by rgb, higher bits kept; nullopt as above.
std::optional<std::string> ColourWithRgb(std::string_view colour, std::uint32_t rgb);

} // namespace ostrel
