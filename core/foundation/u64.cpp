/*
 * Converts unsigned 64-bit words to and from decimal and hex text, and supplies byte arithmetic
 * and bit helpers that wrap modulo 2^64. The parsers keep only the trailing 20 decimal or 16 hex
 * characters and count any other character as 0. The formatters all go through padded, which
 * upper-cases the to_chars output and pads it with zeros in front.
 */
#include "core/foundation/u64.h"

#include <cassert>
#include <charconv>

namespace foundation {

namespace {

// v in the base, upper case, padded with "0" in front to width digits.
std::string padded(U64 v, int base, std::size_t width) {
    // 64 bytes would hold even 64 binary digits, and bases 10 and 16 need at most 20 and 16, so
    // to_chars cannot run out of room.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, base);
    std::string t(buf, r.ptr);
    for (char& c : t)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    // Width 0 means no padding; a zero value still prints as "0", because to_chars writes that
    // digit.
    if (t.size() < width) t.insert(0, width - t.size(), '0');
    return t;
}

} // namespace

U64 U64FromDecimal(std::string_view text) {
    // Only the last 20 characters count: "123456789012345678901234" keeps "56789012345678901234".
    // Values above 2^64 - 1 wrap through the unsigned multiply.
    if (text.size() > 20) text = text.substr(text.size() - 20);
    U64 v = 0;
    for (char c : text)
        v = v * 10u + ((c >= '0' && c <= '9') ? static_cast<U64>(c - '0') : 0u);
    return v;
}

std::string U64ToDecimal20(U64 a) {
    return padded(a, 10, 20);
}

std::string U64ToDecimal(U64 a) {
    return padded(a, 10, 0);
}

int HexDigitValue(std::string_view ch) {
    if (ch.empty()) return 0;
    const char c = ch.front();
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

std::uint8_t HexPairToByte(std::string_view text) {
    // Short text is padded with '0' in front: "F" gives 15, and "ABC" uses "BC", which gives 188.
    const char hi = text.size() >= 2 ? text[text.size() - 2] : '0';
    const char lo = !text.empty() ? text[text.size() - 1] : '0';
    return static_cast<std::uint8_t>(16 * HexDigitValue(std::string_view(&hi, 1)) +
                                     HexDigitValue(std::string_view(&lo, 1)));
}

U64 U64FromHex(std::string_view text) {
    // 16 hex digits fill 64 bits exactly, so the shifts below drop no kept digit.
    if (text.size() > 16) text = text.substr(text.size() - 16);
    U64 v = 0;
    for (char c : text)
        v = (v << 4) | static_cast<U64>(HexDigitValue(std::string_view(&c, 1)));
    return v;
}

std::string ByteToHex(std::uint8_t b) {
    return padded(b, 16, 2);
}

std::string U64ToHex(U64 a) {
    return padded(a, 16, 16);
}

void U64AddByte(U64& a, std::uint8_t d) {
    a += d;
}
U64 U64Negate(U64 a) {
    // Two's complement negation: U64Negate(1) is 2^64 - 1.
    return ~a + 1u;
}
U64 U64Sub(U64 a, U64 b) {
    return a - b;
}
U64 U64MulByte(U64 a, std::uint8_t m) {
    return a * m;
}
U64 U64DivByte(U64 a, std::uint8_t d) {
    return d == 0 ? 0 : a / d;
}
std::uint8_t U64ModByte(U64 a, std::uint8_t d) {
    // A zero divisor gives the low byte, so 0x1234 gives 0x34.
    return static_cast<std::uint8_t>(d == 0 ? (a & 0xFFu) : a % d);
}
bool U64GreaterOrEqual(U64 a, U64 b) {
    return a >= b;
}

bool U64TestBit(U64 a, int n) {
    assert(n >= 0 && n <= 63);
    // This check still holds when NDEBUG removes the assert, because a shift of 64 or more would
    // be undefined.
    if (n < 0 || n > 63) return false;
    return ((a >> n) & 1u) != 0;
}

void U64FlipBit(U64& a, int n) {
    assert(n >= 0 && n <= 63);
    if (n < 0 || n > 63) return;
    a ^= (U64{1} << n);
}

void U64ShiftLeft1(U64& a) {
    a <<= 1;
}
void U64ShiftRight1(U64& a) {
    a >>= 1;
}

bool ByteTestBit(std::uint8_t b, int p) {
    // An out-of-range p gives false without an assert.
    return p >= 0 && p <= 7 && (b & (1u << p)) != 0;
}

} // namespace foundation
