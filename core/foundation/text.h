#pragma once
// Small text and path helpers shared by both programs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"

namespace foundation {

// Fixed-width decimal text of n: shorter texts get fill in front (or "0" when fill is
// empty) until at least width long; longer ones are cut to width when fill is not empty.
std::string fnNumberFixedLength(std::int64_t n, int width, std::string_view fill);

// A random integer from lower to upper: floor((upper - lower + 1) * r) + lower.
std::int32_t getRnd(RandomSource& random, std::int32_t lower, std::int32_t upper);

// The text after the last path separator ("\" or "/"); the whole text when there is none.
std::string TrimPath(std::string_view path);
// Position of the last "\" or "/", or npos.
std::size_t LastSeparator(std::string_view path);
bool IsSeparator(char c);

std::string ToLowerAscii(std::string_view s);
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);
// Whether text can name a language folder: not empty, ASCII letters, digits, "_" and "-" only
// (so it never leaves the languages folder, whatever a language.txt holds).
bool IsLanguageCode(std::string_view text);
// true when code is a language code; otherwise reports (module "Functions", procedure) that
// the code from source (the file or option it came from) is refused and gives false.
bool AcceptLanguageCode(std::string_view code, std::string_view source, Reporter& reporter,
                        std::string_view procedure);

// Removes spaces and tabs at both ends.
std::string_view TrimBlanks(std::string_view s);

// A whole number typed into a box: an optional "-" and decimal digits, nothing else (no
// blanks, no ".", no letters); nullopt for any other text or a value outside [min, max].
// Unlike the integer-token rule it never reads "ab" as 0 or "2.5" as 2.
// The whole numbers a box accepts; its message names them.
struct BoxRange {
    std::int64_t min;
    std::int64_t max;
};
std::optional<std::int64_t> WholeNumberIn(std::string_view text, BoxRange range);
std::optional<std::int64_t> WholeNumberIn(std::string_view text, std::int64_t min, std::int64_t max);
// A field the TXT files hold as one token: not empty and no blank, tab or line break in it
// (the files separate fields by blanks).
bool IsSingleToken(std::string_view text);

}  // namespace foundation
