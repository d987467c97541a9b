#pragma once
// Which arguments of an operation name an object by its plain number. The compiled code
// writes many references without a tag (a troop as 0, a script as 140); for the operations
// below the kind of such an argument is fixed, so a named conversion can write "trp_player"
// or "script_game_start" there too.

#include <string_view>

namespace pyrnik {

// The object kinds an operation's arguments take, by argument position: the tag of the kind
// (as in tagged references), 0 for an argument of any other kind.
struct ArgumentKinds {
    unsigned tags[4] = {};
    unsigned at(int index) const { return index >= 0 && index < 4 ? tags[index] : 0u; }
};

// nullptr for an operation without such arguments (or unknown to this table).
const ArgumentKinds* KindsOfArguments(std::string_view operation);

}  // namespace pyrnik
