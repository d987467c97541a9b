#pragma once
// A bit word as words: the troops' flags and the items' type with its bits, named as the
// editors' boxes name them, for the grid's cells. The files and the sheet keep the number;
// these only show it and read back what a user typed (words, a number, or both).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/module/messages.h"
#include "core/session/edits.h"

namespace ostrel::sheet {

struct BitWords {
    // Names by bit ("" for a bit without one); a name two bits share names neither.
    std::vector<std::string> bits;
    // Names of the values of the low byte (an item's type code), "" for none; empty when the
    // word has no such part.
    std::vector<std::string> types;
};

// The names of a table's bit word column in the chosen language; nullopt when the column
// has none ("flags" of troops and items).
std::optional<BitWords> BitWordsOf(TableKind table, std::string_view columnKey, const TextLookup& texts);

// "Hero | Mounted | 0x200": the type's name first, then the named bits, then the bits
// without a name as one hexadecimal number; "0" for no bit.
std::string WordsOf(std::uint64_t value, const BitWords& words);
// What a user typed back: words and numbers (decimal or 0x hexadecimal) joined by '|', each
// word its name in this language (no case for ASCII letters). nullopt with *error naming the
// first word that is none of them (or a second type).
std::optional<std::uint64_t> ValueOfWords(std::string_view text, const BitWords& words, std::string* error);

} // namespace ostrel::sheet
