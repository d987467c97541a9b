#pragma once
// The description of item_kinds1.txt: an item's fields in file order (see
// core/module/table_description.h for the visitors that read, write, compare, bound and check
// a record through it).
//
// An item is its line (id, name, texture, the mesh count and that many mesh name and flag
// pairs, the flag and attack words, price, prefix mask, weight and twelve numbers), in the
// newer edition a line with its factions count and, when there are any, a line of factions,
// then the trigger count line, that many trigger lines and an empty line.

#include <cstddef>
#include <vector>

#include "core/items/item_record.h"
#include "core/module/table_description.h"

namespace ostrel {

namespace item_fields {
using enum FieldKind;
using enum TokenForm;
using enum RefersTo;

inline constexpr Field kId{.name = "id", .kind = Id, .form = Word, .caption = "Form3.labTdbnm"};
inline constexpr Field kName{.name = "name", .kind = Text, .form = Word, .caption = "Form3.labTdisnm"};
inline constexpr Field kTextureName{
    .name = "textureName", .kind = Text, .form = Word, .caption = "Form3.labTtexnm"};
inline constexpr Field kMeshCount{.name = "meshCount",
                                  .kind = List,
                                  .form = Int32,
                                  .min = 0,
                                  .max = kMaxItemMeshes,
                                  .caption = "Form3.labT_mdl"};
// A mesh name keeps the blanks after its separator (names with a trailing blank occur).
inline constexpr Field kMeshName{.name = "meshNames", .kind = Text, .form = WordTrailing};
inline constexpr Field kMeshFlags{
    .name = "meshFlags", .kind = BitWord, .form = Word, .caption = "Form3.labTmdlb"};
inline constexpr Field kFlags{.name = "flags", .kind = BitWord, .form = Word, .caption = "Form3.labTitmtype"};
inline constexpr Field kAttackActions{
    .name = "attackActions", .kind = BitWord, .form = Word, .caption = "Form3.labTAtt_act"};
// A price below 0 is no price the game's trade can take.
inline constexpr Field kPrice{.name = "price", .kind = Whole, .form = Int32, .min = 0, .caption = "Form3.labTprice"};
inline constexpr Field kPrefixMask{
    .name = "prefixMask", .kind = BitWord, .form = Word, .caption = "Form3_chkPrefix"};
inline constexpr Field kWeight{
    .name = "weight", .kind = Text, .form = Decimal, .caption = "Form3.labTweight"};
inline constexpr Field kAbundance{
    .name = "abundance", .kind = Whole, .form = Int32, .caption = "Form3.labTabundance"};
inline constexpr Field kHeadArmor{
    .name = "headArmor", .kind = Whole, .form = Int32, .caption = "Form3.labTHead"};
inline constexpr Field kBodyArmor{
    .name = "bodyArmor", .kind = Whole, .form = Int32, .caption = "Form3.labTBody"};
inline constexpr Field kLegArmor{
    .name = "legArmor", .kind = Whole, .form = Int32, .caption = "Form3.labTLeg"};
inline constexpr Field kRequirement{
    .name = "requirement", .kind = Whole, .form = Int32, .caption = "Form3.labTreq"};
inline constexpr Field kHitPoints{
    .name = "hitPoints", .kind = Whole, .form = Int32, .caption = "Form3.labThp"};
inline constexpr Field kSpeedRating{
    .name = "speedRating", .kind = Whole, .form = Int32, .caption = "Form3.labTSPD"};
inline constexpr Field kMissileSpeed{
    .name = "missileSpeed", .kind = Whole, .form = Int32, .caption = "Form3.labTMissle"};
inline constexpr Field kWeaponRange{
    .name = "weaponRange", .kind = Whole, .form = Int32, .caption = "Form3.labTRange"};
inline constexpr Field kMaxAmmo{.name = "maxAmmo", .kind = Whole, .form = Int32, .caption = "Form3.labTammo"};
inline constexpr Field kThrustDamage{
    .name = "thrustDamage", .kind = Whole, .form = Int32, .caption = "Form3.LabThrustDamage"};
inline constexpr Field kSwingDamage{
    .name = "swingDamage", .kind = Whole, .form = Int32, .caption = "Form3.LabSwingDamage"};
// "itemsfile version 3" only: a counted list of faction numbers, kept as read.
inline constexpr Field kFactionCount{.name = "factions count", .kind = List, .form = Int32, .min = 0};
inline constexpr Field kFaction{.name = "factions", .kind = Id, .form = Word, .refers = Faction};
inline constexpr Field kTriggerCount{
    .name = "triggerCount", .kind = List, .form = Int32, .min = 0, .max = kMaxItemTriggers};
// Whole lines, kept verbatim.
inline constexpr Field kTriggerLine{.name = "triggerLines", .kind = Text, .form = Line};
} // namespace item_fields

// Visits an item's fields and layout in file order, for one item or two compared.
template <class V, class... R> void VisitItem(V&& v, ItemEdition edition, R&... it) {
    using namespace item_fields;
    using enum LayoutMark;
    v.layout(Blank);
    v(kId, kNoIndex, it.id...);
    v.layout(Blank);
    v(kName, kNoIndex, it.name...);
    v.layout(Blank);
    v(kTextureName, kNoIndex, it.textureName...);
    v.layout(Blank);
    const std::size_t meshes = v.count(kMeshCount, it.meshCount...);
    v.layout(Blank);
    for (std::size_t m = 0; m < meshes; ++m) {
        v.layout(Blank);
        v(kMeshName, m, it.meshNames[m]...);
        v.layout(Blank);
        v(kMeshFlags, m, it.meshFlags[m]...);
        v.layout(Blank);
    }
    v.layout(Blank);
    v(kFlags, kNoIndex, it.flags...);
    v.layout(Blank);
    v(kAttackActions, kNoIndex, it.attackActions...);
    v.layout(Blank);
    v(kPrice, kNoIndex, it.price...);
    v.layout(Blank);
    v(kPrefixMask, kNoIndex, it.prefixMask...);
    v.layout(Blank);
    v(kWeight, kNoIndex, it.weight...);
    v.layout(Blank);
    v(kAbundance, kNoIndex, it.abundance...);
    v.layout(Blank);
    v(kHeadArmor, kNoIndex, it.headArmor...);
    v.layout(Blank);
    v(kBodyArmor, kNoIndex, it.bodyArmor...);
    v.layout(Blank);
    v(kLegArmor, kNoIndex, it.legArmor...);
    v.layout(Blank);
    v(kRequirement, kNoIndex, it.requirement...);
    v.layout(Blank);
    v(kHitPoints, kNoIndex, it.hitPoints...);
    v.layout(Blank);
    v(kSpeedRating, kNoIndex, it.speedRating...);
    v.layout(Blank);
    v(kMissileSpeed, kNoIndex, it.missileSpeed...);
    v.layout(Blank);
    v(kWeaponRange, kNoIndex, it.weaponRange...);
    v.layout(Blank);
    v(kMaxAmmo, kNoIndex, it.maxAmmo...);
    v.layout(Blank);
    v(kThrustDamage, kNoIndex, it.thrustDamage...);
    v.layout(Blank);
    v(kSwingDamage, kNoIndex, it.swingDamage...);
    v.layout(LineEnd);
    if (edition == ItemEdition::WithFactions) {
        v.layout(Blank);
        const std::size_t factions = v.count(kFactionCount, it.factions...);
        v.layout(LineEnd);
        if (factions > 0) {
            for (std::size_t k = 0; k < factions; ++k) {
                v.layout(Blank);
                v(kFaction, k, it.factions[k]...);
            }
            v.layout(LineEnd);
        }
    }
    const std::size_t triggers = v.count(kTriggerCount, it.triggerCount...);
    v.layout(LineEnd);
    for (std::size_t k = 0; k < triggers; ++k) {
        v(kTriggerLine, k, it.triggerLines[k]...);
        v.layout(LineEnd);
    }
    v.layout(LineEnd);
}

// Every field of an item in file order (an indexed field once), in the edition's layout.
std::vector<const Field*> ItemFields(ItemEdition edition);

} // namespace ostrel
