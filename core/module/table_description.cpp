/*
 * Recognises texts in plain decimal notation and writes them in fixed notation with six decimals.
 * Any other text stays as written. isDecimalNumber checks the shape, and finiteDecimal parses the
 * text and rejects non-finite values. The three public functions share that one test.
 */
#include "core/module/table_description.h"

#include <charconv>
#include <cmath>

namespace ostrel {

namespace {

// A text in plain decimal notation (optional sign, digits with an optional point, optional
// exponent), the only kind that the six-decimal form may replace.
bool isDecimalNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    // At least one digit must stand on either side of the point: "." and "-" fail, while ".5" and
    // "5." pass. An exponent needs its own digits, so "1e" fails.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

std::optional<double> finiteDecimal(std::string_view text) {
    if (!isDecimalNumber(text)) return std::nullopt;
    double v = 0.0;
    const char* first = text.data();
    // from_chars accepts a leading minus but not a plus, so a plus is stepped over.
    if (text[0] == '+') ++first;
    const auto parsed = std::from_chars(first, text.data() + text.size(), v);
    // A value too large for a double, such as "1e999", fails here and stays as written.
    if (parsed.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

bool IsSixDecimalsNumber(std::string_view text) {
    return finiteDecimal(text).has_value();
}

std::optional<double> SixDecimalsValue(std::string_view text) { return finiteDecimal(text); }

std::string FormatSixDecimals(std::string_view text) {
    const auto v = finiteDecimal(text);
    if (!v) return std::string(text);
    char buf[kSixDecimalsMax];
    // "2.5" becomes "2.500000" and "1e3" becomes "1000.000000". When the result does not fit in
    // kSixDecimalsMax bytes, the text is returned unchanged.
    const auto r = std::to_chars(buf, buf + sizeof buf, *v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return std::string(text);
    return std::string(buf, r.ptr);
}

} // namespace ostrel
