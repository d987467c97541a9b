#pragma once
// The built-in sample operation block of the converter window ("Init Test Data").

#include <string_view>

namespace pyrnik {

// One line of 1188 characters: 36 operations in 135 words, with local variables, parties, a
// global variable, a quick string and the neg modifier.
std::string_view SampleBlock();

}  // namespace pyrnik
