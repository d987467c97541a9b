// The multi-line literal generator: how text is cut, how lines are numbered, and that every
// generated line is a valid Basic assignment that gives back its piece.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/converter/literals.h"

namespace pyrnik {
namespace {

// Splits generated text into its lines; every line must end with CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t e = text.find("\r\n", p);
        EXPECT_NE(e, std::string::npos) << "unterminated line";
        if (e == std::string::npos) break;
        lines.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    return lines;
}

// Reads a Basic string expression as the Basic compiler would: quoted literals with ""
// for a quote, the constants vbCrLf, vbCr and vbLf, joined by " & ". nullopt when the
// expression would not compile.
std::optional<std::string> EvalBasic(std::string_view e) {
    std::string value;
    std::size_t i = 0;
    for (;;) {
        if (e.substr(i, 1) == "\"") {
            ++i;
            for (;;) {
                if (i >= e.size()) return std::nullopt;
                const char c = e[i];
                if (c == '\r' || c == '\n') return std::nullopt;
                if (c == '"') {
                    if (i + 1 < e.size() && e[i + 1] == '"') {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += c;
                ++i;
            }
        } else if (e.substr(i, 6) == "vbCrLf") {
            value += "\r\n";
            i += 6;
        } else if (e.substr(i, 4) == "vbCr") {
            value += '\r';
            i += 4;
        } else if (e.substr(i, 4) == "vbLf") {
            value += '\n';
            i += 4;
        } else {
            return std::nullopt;
        }
        if (i == e.size()) return value;
        if (e.substr(i, 3) != " & ") return std::nullopt;
        i += 3;
    }
}

// The pieces of generated text without the counter; fails the test on a malformed line.
std::vector<std::string> Pieces(const std::string& generated) {
    std::vector<std::string> pieces;
    int k = 0;
    for (const std::string& line : Lines(generated)) {
        const std::string prefix = "keyTXT(" + std::to_string(++k) + ") = ";
        EXPECT_EQ(line.substr(0, prefix.size()), prefix);
        const std::optional<std::string> v = EvalBasic(std::string_view(line).substr(prefix.size()));
        EXPECT_TRUE(v.has_value()) << line;
        pieces.push_back(v.value_or(""));
    }
    return pieces;
}

TEST(Literals, CutsIntoNumberedPieces) {
    const std::string text(120, 'x');
    const std::string out = MultiLineLiterals(text, 50, false);
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "keyTXT(1) = \"" + std::string(50, 'x') + "\"");
    EXPECT_EQ(lines[1], "keyTXT(2) = \"" + std::string(50, 'x') + "\"");
    EXPECT_EQ(lines[2], "keyTXT(3) = \"" + std::string(20, 'x') + "\"");
}

TEST(Literals, CounterMode) {
    EXPECT_EQ(MultiLineLiterals("abc", 50, true), "keyTXT(i) = \"abc\"\r\ni = i + 1\r\n");
    EXPECT_EQ(MultiLineLiterals("abcd", 2, true),
              "keyTXT(i) = \"ab\"\r\ni = i + 1\r\nkeyTXT(i) = \"cd\"\r\ni = i + 1\r\n");
}

TEST(Literals, EdgeLengths) {
    EXPECT_EQ(MultiLineLiterals("", 50, false), "");
    EXPECT_EQ(MultiLineLiterals("", 0, false), "");
    // A length of 0 (or less) emits an empty first piece, then one character per piece.
    EXPECT_EQ(MultiLineLiterals("ab", 0, false), "keyTXT(1) = \"\"\r\nkeyTXT(2) = \"a\"\r\nkeyTXT(3) = \"b\"\r\n");
    EXPECT_EQ(Pieces(MultiLineLiterals("ab", -4, false)), (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(Pieces(MultiLineLiterals("abcdef", 3, false)), (std::vector<std::string>{"abc", "def"}));
}

TEST(Literals, PieceLengthBox) {
    EXPECT_EQ(PieceLength("50"), 50);
    EXPECT_EQ(PieceLength(""), 0);
    EXPECT_EQ(PieceLength("abc"), 0);
    EXPECT_EQ(PieceLength("7.5"), 8);
    EXPECT_EQ(PieceLength("99999"), std::nullopt);
}

TEST(Literals, QuotesAndLineBreaksStayValidBasic) {
    EXPECT_EQ(BasicLiteral("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(BasicLiteral("a\r\nb"), "\"a\" & vbCrLf & \"b\"");
    EXPECT_EQ(BasicLiteral("\r\n"), "vbCrLf");
    EXPECT_EQ(BasicLiteral("\n\r"), "vbLf & vbCr");
    EXPECT_EQ(BasicLiteral(""), "\"\"");

    struct Case {
        std::string text;
        int maxLen;
    };
    const std::vector<Case> cases = {
        {"He said \"go\" and left.\r\nThe end \"\"\".", 7},
        {"line one\r\nline two\r\n\r\nline four", 9},   // CR LF cut between pieces
        {"\"\r\n\"", 1},
        {"unix\nbreaks\n", 5},
        {"old\rmac\r", 4},
        {"中文字符串，\"引号\"\r\n换行", 3},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> pieces = Pieces(MultiLineLiterals(c.text, c.maxLen, false));
        std::string joined;
        for (const std::string& p : pieces) joined += p;
        EXPECT_EQ(joined, c.text);
    }
}

TEST(Literals, CountsCharactersNotBytes) {
    EXPECT_EQ(Pieces(MultiLineLiterals("中文字", 2, false)), (std::vector<std::string>{"中文", "字"}));
    // A stray byte that starts no character counts as one.
    EXPECT_EQ(Pieces(MultiLineLiterals("a\xE4z", 1, false)), (std::vector<std::string>{"a", "\xE4", "z"}));
}

}  // namespace
}  // namespace pyrnik
