/*
 * Builds a table from operation name to the kinds of its arguments, and answers lookups by name.
 * Build fills the slot operations of seven object kinds from one loop, then lists the other
 * operations one by one; each braced list gives kinds by argument position, and 0 means any kind.
 * KindsOfArguments keeps the table in a function-local static, so the first call builds it and
 * every later call searches that same table.
 */
#include "core/compiled_code/argument_kinds.h"

#include <string>
#include <unordered_map>

namespace pyrnik {

namespace {

// Same values as the matching kind:: constants in the header; a value here must equal the tag of
// that kind.
constexpr unsigned kItem = 0x04, kTroop = 0x05, kFaction = 0x06, kQuest = 0x07,
                   kPartyTpl = 0x08, kParty = 0x09, kScene = 0x0A, kMission = 0x0B, kMenu = 0x0C,
                   kScript = 0x0D, kSound = 0x10, kSkill = 0x13, kPresentation = 0x15;

// The transparent hash, together with std::equal_to<>, lets find take a string_view without
// building a std::string key.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Table = std::unordered_map<std::string, ArgumentKinds, Hash, std::equal_to<>>;

// Only operations whose argument kinds are beyond doubt: a wrong name would mislead more
// than a number. Strings are not among them: a string id is always tagged, so a plain number
// where a string goes is a string register (str_store_string, s1, s2).
Table Build() {
    // Operations missing from this table get nullptr from KindsOfArguments, so their arguments
    // stay plain numbers.
    Table t;
    // Slots: set and compare take the object first, get takes the destination first.
    const std::pair<const char*, unsigned> slotted[] = {
        {"troop", kTroop}, {"faction", kFaction}, {"party", kParty}, {"party_template", kPartyTpl},
        {"item", kItem},   {"quest", kQuest},     {"scene", kScene},
    };
    // For "troop" this adds troop_set_slot, troop_slot_eq and troop_slot_ge with a troop at
    // position 0, and troop_get_slot with 0 at position 0 (the destination) and a troop at
    // position 1.
    for (const auto& [kind, tag] : slotted) {
        const std::string k(kind);
        t[k + "_set_slot"] = {{tag}};
        t[k + "_slot_eq"] = {{tag}};
        t[k + "_slot_ge"] = {{tag}};
        t[k + "_get_slot"] = {{0, tag}};
    }
    t["call_script"] = {{kScript}};
    t["jump_to_menu"] = {{kMenu}};
    t["start_presentation"] = {{kPresentation}};
    t["start_background_presentation"] = {{kPresentation}};
    t["jump_to_scene"] = {{kScene}};
    t["modify_visitors_at_site"] = {{kScene}};
    t["set_jump_mission"] = {{kMission}};
    t["play_sound"] = {{kSound}};
    // The leading 0 marks a first argument of any kind; only the second, a troop, is named.
    t["set_visitor"] = {{0, kTroop}};
    t["str_store_troop_name"] = {{0, kTroop}};
    t["str_store_troop_name_plural"] = {{0, kTroop}};
    t["str_store_troop_name_link"] = {{0, kTroop}};
    t["str_store_faction_name"] = {{0, kFaction}};
    t["str_store_faction_name_link"] = {{0, kFaction}};
    t["str_store_party_name"] = {{0, kParty}};
    t["str_store_party_name_link"] = {{0, kParty}};
    t["str_store_item_name"] = {{0, kItem}};
    t["str_store_item_name_plural"] = {{0, kItem}};
    t["troop_set_faction"] = {{kTroop, kFaction}};
    t["troop_join"] = {{kTroop}};
    t["troop_is_hero"] = {{kTroop}};
    t["troop_add_item"] = {{kTroop, kItem}};
    t["troop_remove_item"] = {{kTroop, kItem}};
    t["troop_add_gold"] = {{kTroop}};
    t["troop_remove_gold"] = {{kTroop}};
    t["troop_raise_skill"] = {{kTroop, kSkill}};
    t["troop_raise_attribute"] = {{kTroop}};
    t["troop_raise_proficiency"] = {{kTroop}};
    t["store_troop_gold"] = {{0, kTroop}};
    t["store_troop_faction"] = {{0, kTroop}};
    t["store_faction_of_party"] = {{0, kParty}};
    // Destination first, then the two factions whose relation is read.
    t["store_relation"] = {{0, kFaction, kFaction}};
    t["set_relation"] = {{kFaction, kFaction}};
    t["party_relocate_near_party"] = {{kParty, kParty}};
    t["party_set_faction"] = {{kParty, kFaction}};
    t["party_set_name"] = {{kParty}};
    t["party_add_members"] = {{kParty, kTroop}};
    t["party_remove_members"] = {{kParty, kTroop}};
    t["party_add_prisoners"] = {{kParty, kTroop}};
    t["party_is_active"] = {{kParty}};
    t["enable_party"] = {{kParty}};
    t["disable_party"] = {{kParty}};
    t["spawn_around_party"] = {{kParty, kPartyTpl}};
    t["setup_quest_text"] = {{kQuest}};
    t["start_quest"] = {{kQuest}};
    t["complete_quest"] = {{kQuest}};
    t["fail_quest"] = {{kQuest}};
    t["cancel_quest"] = {{kQuest}};
    t["succeed_quest"] = {{kQuest}};
    t["check_quest_active"] = {{kQuest}};
    return t;
}

}  // namespace

const ArgumentKinds* KindsOfArguments(std::string_view operation) {
    // Built once, on the first call; C++ runs a local static's initializer only once, even with
    // concurrent callers.
    static const Table table = Build();
    const auto it = table.find(operation);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace pyrnik
