// The number rules of the token stream against a plain reference: tabs removed, the longest
// prefix that is a decimal number with an optional E/D exponent read by strtod, rounded to
// nearest with ties to even; the number text against printf's "%.15g".
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "core/foundation/token_stream.h"
#include "fuzz/fuzz_support.h"

namespace {

// Tabs are removed anywhere in the token. The rest is read as an optional sign, digits and an
// optional fraction. A token with no digit at all gives 0. An E, e, D or d exponent is rewritten
// as 'e' so strtod reads it. For example, "1.5D2x" becomes "1.5e2", which is 150.
double referenceLeadingNumber(std::string_view token) {
    std::string s;
    for (const char c : token)
        if (c != '\t') s += c;
    std::size_t i = 0;
    std::string text;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) text += s[i++];
    bool any = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') text += s[i++], any = true;
    if (i < s.size() && s[i] == '.') {
        text += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') text += s[i++], any = true;
    }
    // ".", "-" or "+." alone have no digit and read as 0.
    if (!any) return 0.0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::string exp = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        std::size_t digits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++], ++digits;
        // "1e" and "1e-" have an exponent of 0.
        if (digits == 0) exp = "e0";
        text += exp;
    }
    // A leading point gets a 0 in front: ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (text.front() == '.' || ((text.front() == '-' || text.front() == '+') && text[1] == '.'))
        text.insert(text.front() == '.' ? 0 : 1, "0");
    // strtod rounds to the nearest double. An exponent too large for a double gives an infinity.
    return std::strtod(text.c_str(), nullptr);
}

// nearbyint in the default rounding mode rounds to nearest with ties to even, so 2.5 gives 2 and
// 3.5 gives 4. Infinity, NaN or a value outside Int's range gives nullopt. For example, 40000 for
// int16_t gives nullopt.
template <class Int>
std::optional<Int> referenceInteger(std::string_view token) {
    const double v = referenceLeadingNumber(token);
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(r);
}

// NaN never equals itself with ==, so two NaNs are counted as the same number here.
bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view token(reinterpret_cast<const char*>(data), size);
    using ostrel_fuzz::Check;
    const double lead = foundation::LeadingNumber(token);
    const double ref = referenceLeadingNumber(token);
    // Beyond 10^8 in the exponent the rule stops counting; the reference does not.
    if (std::isfinite(ref) || std::isfinite(lead))
        Check(sameNumber(lead, ref) || (lead == 0 && ref == 0), "LeadingNumber differs from the reference",
              std::to_string(lead), std::to_string(ref));
    Check(foundation::IntegerToken(token) == referenceInteger<std::int32_t>(token),
          "IntegerToken differs from the reference");
    Check(foundation::IntegerToken16(token) == referenceInteger<std::int16_t>(token),
          "IntegerToken16 differs from the reference");
    if (std::isfinite(lead)) {
        char buf[64];
        // The ternary turns -0 into +0, so the reference prints "0" rather than "-0".
        std::snprintf(buf, sizeof buf, "%.15g", lead == 0 ? 0.0 : lead);
        const std::string text = foundation::NumberText(lead);
        Check(text == buf, "NumberText differs from %.15g", text, buf);
        Check(foundation::NumberTextToken(token) == text, "NumberTextToken differs from NumberText");
    } else {
        // When the leading value is not finite, the token text must come back unchanged.
        Check(foundation::NumberTextToken(token) == token, "a number beyond a double is not kept as it stands");
    }
    return 0;
}
