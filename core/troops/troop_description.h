#pragma once
// The description of troops.txt: a troop's fields in file order (see
// core/module/table_description.h for the visitors that read, write, compare, bound and check
// a record through it).
//
// An entry is seven lines: the id, names, (newer edition) image, flags, scene, reserved,
// faction and upgrades; 64 inventory slots of item and modifier; attributes and level; seven
// proficiencies; six skill words; two groups of four face key words; an empty line.

#include <cstddef>

#include "core/module/table_description.h"
#include "core/troops/troop_record.h"

namespace ostrel {

namespace troop_fields {
using enum FieldKind;
using enum TokenForm;
using enum RefersTo;

inline constexpr Field kId{.name = "id", .kind = Id, .form = Word, .caption = "Form1.labTpsID"};
inline constexpr Field kName{.name = "name", .kind = Text, .form = Word, .caption = "Form1.labTpsName"};
inline constexpr Field kPluralName{
    .name = "pluralName", .kind = Text, .form = Word, .caption = "Form1.labTpsPName"};
// "troopsfile version 2" only.
inline constexpr Field kImage{.name = "image", .kind = Text, .form = Word};
inline constexpr Field kFlags{
    .name = "flags", .kind = BitWord, .form = Word, .caption = "Form1_troopsFlagChkBox"};
inline constexpr Field kScene{.name = "scene", .kind = Whole, .form = Int32};
inline constexpr Field kReserved{.name = "reserved", .kind = Whole, .form = Int32};
inline constexpr Field kFaction{.name = "faction", .kind = Id, .form = Int32, .min = 0, .refers = Faction};
// 0 = no upgrade; the most is the table's last troop (UpgradeRange).
inline constexpr Field kUpgrade1{
    .name = "upgrade1", .kind = Id, .form = Word, .min = 0, .caption = "Form1.labUpgrade1", .refers = Troop};
inline constexpr Field kUpgrade2{
    .name = "upgrade2", .kind = Id, .form = Word, .min = 0, .caption = "Form1.labUpgrade2", .refers = Troop};
// 64 slots; -1 = empty.
inline constexpr Field kInventoryItem{.name = "inventory",
                                      .kind = Id,
                                      .form = Int32,
                                      .min = -1,
                                      .caption = "Form1.Frame1",
                                      .refers = Item,
                                      .suffix = ".itemId"};
inline constexpr Field kInventoryModifier{
    .name = "inventory", .kind = Whole, .form = Int32, .suffix = ".modifier"};
// Attributes and level: what the 16-bit fields hold, never negative.
inline constexpr Field kStrength{
    .name = "strength", .kind = Whole, .form = Int16, .min = 0, .max = 32767, .caption = "Form1.labStr"};
inline constexpr Field kAgility{
    .name = "agility", .kind = Whole, .form = Int16, .min = 0, .max = 32767, .caption = "Form1.labAgi"};
inline constexpr Field kIntelligence{
    .name = "intelligence", .kind = Whole, .form = Int16, .min = 0, .max = 32767, .caption = "Form1.labInt"};
inline constexpr Field kCharisma{
    .name = "charisma", .kind = Whole, .form = Int16, .min = 0, .max = 32767, .caption = "Form1.labCha"};
inline constexpr Field kLevel{
    .name = "level", .kind = Whole, .form = Int16, .min = 0, .max = 32767, .caption = "Form1.labLevel"};
// Seven proficiencies, one_handed ... firearm; the most the boxes and sliders show.
inline constexpr Field kProficiency{
    .name = "wp", .kind = Whole, .form = Word, .min = 0, .max = 999, .caption = "Form1_labWP"};
// Six words of eight 4-bit skills.
inline constexpr Field kSkillWord{
    .name = "skillWords", .kind = BitWord, .form = NumberText, .caption = "Form1_Nm_skl"};
inline constexpr Field kFaceKey1{.name = "faceKey1", .kind = BitWord, .form = Word};
inline constexpr Field kFaceKey2{.name = "faceKey2", .kind = BitWord, .form = Word};
} // namespace troop_fields

// Visits a troop's fields and layout in file order, for one troop or two compared.
template <class V, class... R> void VisitTroop(V&& v, TroopEdition edition, R&... t) {
    using namespace troop_fields;
    using enum LayoutMark;
    v(kId, kNoIndex, t.id...);
    v.layout(Blank);
    v(kName, kNoIndex, t.name...);
    v.layout(Blank);
    v(kPluralName, kNoIndex, t.pluralName...);
    v.layout(Blank);
    if (edition == TroopEdition::WithImage) {
        v(kImage, kNoIndex, t.image...);
        v.layout(Blank);
    }
    v(kFlags, kNoIndex, t.flags...);
    v.layout(Blank);
    v(kScene, kNoIndex, t.scene...);
    v.layout(Blank);
    v(kReserved, kNoIndex, t.reserved...);
    v.layout(Blank);
    v(kFaction, kNoIndex, t.faction...);
    v.layout(Blank);
    v(kUpgrade1, kNoIndex, t.upgrade1...);
    v.layout(Blank);
    v(kUpgrade2, kNoIndex, t.upgrade2...);
    v.layout(LineEnd);

    v.layout(Indent);
    for (std::size_t k = 0; k < FirstRecord(t...).inventory.size(); ++k) {
        v(kInventoryItem, k, t.inventory[k].itemId...);
        v.layout(Blank);
        v(kInventoryModifier, k, t.inventory[k].modifier...);
        v.layout(Blank);
    }
    v.layout(LineEnd);

    v.layout(Indent);
    v(kStrength, kNoIndex, t.strength...);
    v.layout(Blank);
    v(kAgility, kNoIndex, t.agility...);
    v.layout(Blank);
    v(kIntelligence, kNoIndex, t.intelligence...);
    v.layout(Blank);
    v(kCharisma, kNoIndex, t.charisma...);
    v.layout(Blank);
    v(kLevel, kNoIndex, t.level...);
    v.layout(LineEnd);

    for (std::size_t k = 0; k < FirstRecord(t...).wp.size(); ++k) {
        v.layout(Blank);
        v(kProficiency, k, t.wp[k]...);
    }
    v.layout(LineEnd);

    for (std::size_t k = 0; k < FirstRecord(t...).skillWords.size(); ++k) {
        v(kSkillWord, k, t.skillWords[k]...);
        v.layout(Blank);
    }
    v.layout(LineEnd);

    v.layout(Indent);
    for (std::size_t k = 0; k < FirstRecord(t...).faceKey1.size(); ++k) {
        v(kFaceKey1, k, t.faceKey1[k]...);
        v.layout(Blank);
    }
    v.layout(ClipboardGap);
    for (std::size_t k = 0; k < FirstRecord(t...).faceKey2.size(); ++k) {
        v(kFaceKey2, k, t.faceKey2[k]...);
        v.layout(Blank);
    }
    v.layout(LineEnd);
    v.layout(EntryEnd);
}

// Every field of a troop in file order (an indexed field once), in the edition's layout.
std::vector<const Field*> TroopFields(TroopEdition edition);

} // namespace ostrel
