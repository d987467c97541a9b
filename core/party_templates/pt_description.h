#pragma once
// The description of party_templates.txt: a template's fields in file order (see
// core/module/table_description.h for the visitors that read, write, compare, bound and check
// a record through it).
//
// A template is one line: id, name, flags, menu, faction, personality, then six member slots,
// each the troop number, and for a troop (not negative) its least and most count and its
// flags; an empty slot is its troop number alone, written -1.

#include <cstddef>
#include <vector>

#include "core/module/table_description.h"
#include "core/party_templates/pt_record.h"

namespace ostrel {

namespace pt_fields {
using enum FieldKind;
using enum TokenForm;
using enum RefersTo;

inline constexpr Field kId{.name = "id", .kind = Id, .form = Word};
inline constexpr Field kName{.name = "name", .kind = Text, .form = Word};
inline constexpr Field kFlags{.name = "flags", .kind = BitWord, .form = Word};
inline constexpr Field kMenu{.name = "menu", .kind = Whole, .form = Word};
inline constexpr Field kFaction{.name = "faction", .kind = Id, .form = Word, .refers = Faction};
inline constexpr Field kPersonality{.name = "personality", .kind = BitWord, .form = Word};
inline constexpr Field kMemberTroop{.name = "troop",
                                    .kind = Id,
                                    .form = Int32,
                                    .min = -1,
                                    .caption = "PTForm_PartyFrame",
                                    .refers = Troop,
                                    .noneBelowZero = true};
// Member counts: at least one; minimum <= maximum is the boxes' rule across the two.
inline constexpr Field kMemberMin{.name = "minCount", .kind = Whole, .form = Int32, .min = 1};
inline constexpr Field kMemberMax{.name = "maxCount", .kind = Whole, .form = Int32, .min = 1};
inline constexpr Field kMemberFlags{.name = "members", .kind = BitWord, .form = Word, .suffix = ".flags"};
} // namespace pt_fields

// Visits a template's fields and layout in file order, for one template or two compared.
template <class V, class... R> void VisitPartyTemplate(V&& v, R&... pt) {
    using namespace pt_fields;
    using enum LayoutMark;
    v(kId, kNoIndex, pt.id...);
    v.layout(Blank);
    v(kName, kNoIndex, pt.name...);
    v.layout(Blank);
    v(kFlags, kNoIndex, pt.flags...);
    v.layout(Blank);
    v(kMenu, kNoIndex, pt.menu...);
    v.layout(Blank);
    v(kFaction, kNoIndex, pt.faction...);
    v.layout(Blank);
    v(kPersonality, kNoIndex, pt.personality...);
    v.layout(Blank);
    for (std::size_t k = 0; k < FirstRecord(pt...).members.size(); ++k) {
        v(kMemberTroop, k, pt.members[k].troop...);
        v.layout(Blank);
        if (FirstRecord(pt...).members[k].troop < 0) continue;
        v(kMemberMin, k, pt.members[k].minCount...);
        v.layout(Blank);
        v(kMemberMax, k, pt.members[k].maxCount...);
        v.layout(Blank);
        v(kMemberFlags, k, pt.members[k].flags...);
        v.layout(Blank);
    }
    v.layout(LayoutMark::LineEnd);
}

// Every field of a template in file order (a member's fields once).
std::vector<const Field*> PartyTemplateFields();

} // namespace ostrel
