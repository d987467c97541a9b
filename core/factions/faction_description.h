#pragma once
// The description of factions.txt: a faction's fields in file order (see
// core/module/table_description.h for the visitors that read, write, compare, bound and check
// a record through it).
//
// A faction is a line of id, name, flags and colour; a line of its relations, one per faction
// of the table in table order, each as " %f "; then the count of its ranks and the ranks,
// which end without a line end, so the next faction's id stands on the same line
// ("0 fac_outlaws Outlaws 33280 8947848 ").

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/factions/faction_record.h"
#include "core/module/table_description.h"

namespace ostrel {

namespace faction_fields {
using enum FieldKind;
using enum TokenForm;
using enum RefersTo;

inline constexpr Field kId{.name = "id", .kind = Id, .form = Word};
inline constexpr Field kName{.name = "name", .kind = Text, .form = Word};
inline constexpr Field kFlags{.name = "flags", .kind = BitWord, .form = Word};
inline constexpr Field kColour{.name = "colour", .kind = BitWord, .form = Word};
// One relation: -1 (war) to 1 (friendship); indexed by the other faction's number.
inline constexpr Field kRelation{
    .name = "relations", .kind = Text, .form = Decimal, .min = -1, .max = 1, .refers = Faction};
inline constexpr Field kRankCount{.name = "ranks count", .kind = List, .form = Int32, .min = 0, .max = 1000000};
inline constexpr Field kRank{.name = "ranks", .kind = Text, .form = Word};
} // namespace faction_fields

// Visits a faction's fields and layout in file order, for one faction or two compared. The
// relations row is as long as the first record's (the reader sizes it from the file's line);
// compared with a row of another length only the shorter is visited, so a comparison checks
// the lengths itself (FactionFileValuesEqual).
template <class V, class... R> void VisitFaction(V&& v, R&... f) {
    using namespace faction_fields;
    using enum LayoutMark;
    v(kId, kNoIndex, f.id...);
    v.layout(Blank);
    v(kName, kNoIndex, f.name...);
    v.layout(Blank);
    v(kFlags, kNoIndex, f.flags...);
    v.layout(Blank);
    v(kColour, kNoIndex, f.colour...);
    v.layout(Blank);
    v.layout(LineEnd);
    const std::size_t row = std::min({f.relations.size()...});
    for (std::size_t k = 0; k < row; ++k) {
        v.layout(Blank);
        v(kRelation, k, f.relations[k]...);
        v.layout(Blank);
    }
    v.layout(LineEnd);
    const std::size_t ranks = v.count(kRankCount, f.ranks...);
    v.layout(Blank);
    for (std::size_t k = 0; k < ranks; ++k) {
        v.layout(Blank);
        v(kRank, k, f.ranks[k]...);
        v.layout(Blank);
    }
}

// Every field of a faction in file order (a relation and a rank once).
std::vector<const Field*> FactionFields();

} // namespace ostrel
