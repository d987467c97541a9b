#pragma once
// Which arguments of an operation name an object by its plain number. The compiled code
// writes many references without a tag (a troop as 0, a script as 140); for the operations
// of the kinds table the kind of such an argument is fixed, so a named conversion can write
// "trp_player" or "script_game_start" there too.
//
// Besides the object kinds (the tags of tagged references, and animations) the table knows a few kinds that
// are never named but tell a local variable apart from an object: plain quantities and slot
// numbers, agents, position and string registers, prop instances, teams, overlays, players.
// A local used as one of these and as a troop is neither.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pyrnik {

namespace kind {
// Object kinds: the tag of the kind, as in tagged references.
inline constexpr unsigned Item = 0x04, Troop = 0x05, Faction = 0x06, Quest = 0x07, PartyTemplate = 0x08,
                          Party = 0x09, Scene = 0x0A, MissionTemplate = 0x0B, Menu = 0x0C, Script = 0x0D,
                          ParticleSystem = 0x0E, SceneProp = 0x0F, Sound = 0x10, MapIcon = 0x12, Skill = 0x13,
                          Mesh = 0x14, Presentation = 0x15;
inline constexpr unsigned Animation = 0x18;  // named from actions.txt, without a tag
// Kinds without names, above every object kind.
inline constexpr unsigned Number = 0x19, Agent = 0x1A, Position = 0x1B, StringRegister = 0x1C,
                          PropInstance = 0x1D, Team = 0x1E, Overlay = 0x1F, Player = 0x20;
inline constexpr unsigned Count = 0x21;  // kinds fit the bits of a 64-bit mask
// A kind whose values have ids in a module (a tag with a names file, or animations).
inline constexpr bool IsObject(unsigned k) { return k >= Item && k <= Animation && k != 0x11 && k != 0x16; }
}  // namespace kind

// The kinds an operation's arguments take, by argument position; 0 for an argument of any
// kind (or one whose kind depends on the other arguments).
struct ArgumentKinds {
    static constexpr int kMax = 8;
    std::string_view operation;  // as the table writes it
    std::array<std::uint8_t, kMax> tags = {};
    unsigned at(int index) const { return index >= 0 && index < kMax ? tags[static_cast<std::size_t>(index)] : 0u; }
};

// nullptr for an operation without such arguments (or unknown to this table).
const ArgumentKinds* KindsOfArguments(std::string_view operation);

// The table as written: each entry an operation and its arguments' kinds, one word per
// argument ("trp", "p", "num", "-" for any kind, ...).
struct KindsEntry {
    std::string_view operation;
    std::string_view arguments;
};
const std::vector<KindsEntry>& KindsTable();
// The kind a word of the table stands for; nullopt-like 0xFF for a word it does not know.
unsigned KindOfWord(std::string_view word);
// The readable name of a kind ("troop", "party template", "number").
std::string_view KindName(unsigned k);

}  // namespace pyrnik
