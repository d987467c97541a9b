/*
 * Turns a text into lines of Basic source. MultiLineLiterals walks the UTF-8 text one code point
 * at a time, using CharLength to step over each character, and cuts the text into pieces of at
 * most maxLen code points. Each piece goes to EmitPiece, which writes either a numbered keyTXT(k)
 * assignment or an assignment through the counter i. EmitPiece relies on BasicLiteral to make the
 * piece a legal Basic expression. PieceLength only converts the box text that supplies maxLen.
 */
#include "core/converter/literals.h"

#include <cstddef>
#include <cstdint>

#include "core/foundation/token_stream.h"

namespace pyrnik {

namespace {

// Length of the UTF-8 sequence that starts at s[i]; a stray or cut byte counts alone.
std::size_t CharLength(std::string_view s, std::size_t i) {
    // Lead bytes F0–F7 claim 4 bytes, E0–EF claim 3 and C0–DF claim 2. F8–FF and bare continuation
    // bytes (80–BF) stay at 1.
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    if (b >= 0xF0 && b < 0xF8) len = 4;
    else if (b >= 0xE0) len = b < 0xF0 ? 3 : 1;
    else if (b >= 0xC0) len = 2;
    // A sequence cut off by the end of the text, or followed by a byte that is not 10xxxxxx,
    // counts as a single byte, so the caller always advances and never reads past the end.
    if (i + len > s.size()) return 1;
    for (std::size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return len;
}

// With counterMode the index is the Basic variable i, which the next line increments, and k goes
// unused.
void EmitPiece(std::string& out, std::string_view piece, long long k, bool counterMode) {
    if (counterMode) {
        out += "keyTXT(i) = ";
        out += BasicLiteral(piece);
        out += "\r\ni = i + 1\r\n";
    } else {
        out += "keyTXT(";
        out += std::to_string(k);
        out += ") = ";
        out += BasicLiteral(piece);
        out += "\r\n";
    }
}

}  // namespace

std::optional<int> PieceLength(std::string_view boxText) {
    const std::optional<std::int16_t> v = foundation::IntegerToken16(boxText);
    if (!v) return std::nullopt;
    return *v;
}

std::string BasicLiteral(std::string_view piece) {
    std::string out;
    bool open = false;     // inside a quoted run
    bool any = false;      // something has been written
    // Puts " & " before every part except the first.
    auto joiner = [&] {
        if (any) out += " & ";
        any = true;
    };
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        if (c == '\r' || c == '\n') {
            if (open) {
                out += '"';
                open = false;
            }
            joiner();
            // CR followed by LF becomes one vbCrLf and consumes both bytes, so a"b CR LF c gives
            // "a""b" & vbCrLf & "c".
            if (c == '\r' && i + 1 < piece.size() && piece[i + 1] == '\n') {
                out += "vbCrLf";
                ++i;
            } else {
                out += c == '\r' ? "vbCr" : "vbLf";
            }
            continue;
        }
        if (!open) {
            joiner();
            out += '"';
            open = true;
        }
        if (c == '"') out += '"';
        out += c;
    }
    if (open) out += '"';
    if (!any) out = "\"\"";
    return out;
}

std::string MultiLineLiterals(std::string_view text, int maxLen, bool counterMode) {
    std::string out;
    out.reserve(text.size() * 2);
    long long k = 0;
    std::size_t pieceStart = 0;
    long long pieceChars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = CharLength(text, i);
        // The cut comes before the next character is added. With maxLen 2, "abcde" gives "ab" and
        // "cd" here, then "e" after the loop, numbered 1 to 3.
        if (pieceChars >= maxLen) {
            EmitPiece(out, text.substr(pieceStart, i - pieceStart), ++k, counterMode);
            pieceStart = i;
            pieceChars = 0;
        }
        ++pieceChars;
        i += len;
    }
    if (pieceChars > 0) EmitPiece(out, text.substr(pieceStart), ++k, counterMode);
    return out;
}

}  // namespace pyrnik
