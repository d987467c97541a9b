#pragma once
// The multi-line literal generator: cuts a text into pieces of at most M characters and
// writes each as a numbered string assignment for pasting into Basic source.

#include <optional>
#include <string>
#include <string_view>

namespace pyrnik {

// The piece length from the text of its box: the leading number rounded half to even into
// 16 bits; nullopt when it does not fit.
std::optional<int> PieceLength(std::string_view boxText);

// One piece as a Basic expression: a double quote inside is doubled, and CR LF, a lone CR
// and a lone LF become vbCrLf, vbCr and vbLf joined with "&", since a Basic literal can
// hold neither an unpaired quote nor a line break. A piece with no text is "".
std::string BasicLiteral(std::string_view piece);

// Cuts text (UTF-8) into pieces, character by character: a character joins the current
// piece while that piece holds fewer than maxLen characters, otherwise the piece is emitted
// and the character starts a new one; a non-empty last piece is emitted too. Characters are
// Unicode code points, so a multi-byte character is never split. Each piece k (from 1) gives
// the line keyTXT(k) = <literal>; with counterMode, the two lines keyTXT(i) = <literal> and
// i = i + 1. Lines end with CR LF.
std::string MultiLineLiterals(std::string_view text, int maxLen, bool counterMode);

}  // namespace pyrnik
