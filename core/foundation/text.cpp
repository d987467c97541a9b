/*
 * Small independent text helpers: fixed-width number text, scaled random integers, path tails,
 * ASCII case handling, blank trimming and checks on typed or file-read fields. AcceptLanguageCode
 * wraps IsLanguageCode and reports a refusal through logErr, and the BoxRange overload of
 * WholeNumberIn forwards to the min/max one.
 */
#include "core/foundation/text.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace foundation {

// A negative width returns the plain text. n=7, width 3, fill "0": copies=(3-1+1-1)/1=2, giving
// "007". With fill "ab" and width 4: copies=(4-1+2-1)/2=2, giving "abab7", one past the width. For
// n=-5 the fill goes before the sign: "0-5".
std::string fnNumberFixedLength(std::int64_t n, int width, std::string_view fill) {
    std::string t = std::to_string(n);
    if (width < 0) return t;
    const auto w = static_cast<std::size_t>(width);
    if (t.size() < w) {
        const std::string_view f = fill.empty() ? std::string_view("0") : fill;
        // Whole copies of fill go in front until the width is reached; a fill of several
        // characters may overshoot it.
        const std::size_t copies = (w - t.size() + f.size() - 1) / f.size();
        std::string out;
        out.reserve(copies * f.size() + t.size());
        for (std::size_t i = 0; i < copies; ++i) out += f;
        out += t;
        return out;
    }
    // Cutting keeps the leading characters: 12345 at width 3 becomes "123"; with an empty fill a
    // long text stays whole.
    if (!fill.empty()) t.resize(w);
    return t;
}

std::int32_t getRnd(RandomSource& random, std::int32_t lower, std::int32_t upper) {
    // The span is computed in double, so the full int32 range (span 2^32) cannot overflow. For
    // lower 1, upper 6 and r 0.5, floor(6*0.5)+1=4.
    const double span = static_cast<double>(upper) - static_cast<double>(lower) + 1.0;
    const double r = static_cast<double>(random.next());
    const double v = std::floor(span * r) + static_cast<double>(lower);
    // span * r stays between the bounds for r in [0, 1); the clamp only guards a source that
    // breaks that contract.
    if (v < -2147483648.0) return INT32_MIN;
    if (v > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

// "a/b\c.txt" gives "c.txt"; a path ending in a separator gives "".
std::string TrimPath(std::string_view path) {
    const std::size_t p = LastSeparator(path);
    if (p == std::string_view::npos) return std::string(path);
    return std::string(path.substr(p + 1));
}

// Only A to Z change; bytes at or above 0x80, such as UTF-8 letters, stay as they are.
std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Only spaces and tabs are removed; CR and LF stay.
std::string_view TrimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool IsLanguageCode(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool AcceptLanguageCode(std::string_view code, std::string_view source, Reporter& reporter,
                        std::string_view procedure) {
    if (IsLanguageCode(code)) return true;
    // The refused code is quoted with the default 40-character cut, so file bytes reach the report
    // only escaped.
    logErr(reporter, "Functions", procedure, "0",
           "Refused the language code \"" + QuoteForReport(code) + "\" of " + std::string(source) +
               ": a language code names a folder and holds only letters, digits, \"_\" and \"-\"; no "
               "display names are read");
    return false;
}

// Empty text, a lone "-" and a leading "+" are refused. At most 18 digits keeps v below 10^18, so
// the loop and the negation cannot overflow; leading zeros count toward the 18, so "-0" gives 0.
std::optional<std::int64_t> WholeNumberIn(std::string_view text, std::int64_t min, std::int64_t max) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    if (i == text.size() || text.size() - i > 18) return std::nullopt; // 18 digits never overflow
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < min || v > max) return std::nullopt;
    return v;
}

bool IsSingleToken(std::string_view text) {
    if (text.empty()) return false;
    // Other control bytes do not split a token; only these four do.
    for (const char c : text)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return false;
    return true;
}

std::optional<std::int64_t> WholeNumberIn(std::string_view text, BoxRange range) {
    return WholeNumberIn(text, range.min, range.max);
}

}  // namespace foundation
