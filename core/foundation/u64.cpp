#include "core/foundation/u64.h"

#include <cassert>

namespace foundation {

const char HexDigits[17] = "0123456789ABCDEF";

// The digit table is constant; start-up and the editors still call this, which changes nothing.
void InitDigitTables() {}

U64 U64FromDecimal(std::string_view text) {
    if (text.size() > 20) text = text.substr(text.size() - 20);
    U64 v = 0;
    for (char c : text) v = v * 10u + ((c >= '0' && c <= '9') ? static_cast<U64>(c - '0') : 0u);
    return v;
}

std::string U64ToDecimal20(U64 a) {
    std::string t(20, '0');
    for (int i = 19; i >= 0 && a != 0; --i) {
        t[static_cast<std::size_t>(i)] = static_cast<char>('0' + a % 10u);
        a /= 10u;
    }
    return t;
}

std::string U64ToDecimal(U64 a) {
    std::string t = U64ToDecimal20(a);
    const std::size_t first = t.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    return t.substr(first);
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
    const char hi = text.size() >= 2 ? text[text.size() - 2] : '0';
    const char lo = !text.empty() ? text[text.size() - 1] : '0';
    return static_cast<std::uint8_t>(16 * HexDigitValue(std::string_view(&hi, 1)) +
                                     HexDigitValue(std::string_view(&lo, 1)));
}

U64 U64FromHex(std::string_view text) {
    if (text.size() > 16) text = text.substr(text.size() - 16);
    U64 v = 0;
    for (char c : text) v = (v << 4) | static_cast<U64>(HexDigitValue(std::string_view(&c, 1)));
    return v;
}

std::string ByteToHex(std::uint8_t b) {
    std::string t(2, '0');
    t[0] = HexDigits[b >> 4];
    t[1] = HexDigits[b & 15];
    return t;
}

std::string U64ToHex(U64 a) {
    std::string t(16, '0');
    for (int i = 15; i >= 0; --i) {
        t[static_cast<std::size_t>(i)] = HexDigits[a & 15u];
        a >>= 4;
    }
    return t;
}

U64 U64Add(U64 a, U64 b) { return a + b; }
void U64AddByte(U64& a, std::uint8_t d) { a += d; }
U64 U64Negate(U64 a) { return ~a + 1u; }
U64 U64Sub(U64 a, U64 b) { return U64Add(a, U64Negate(b)); }
U64 U64MulByte(U64 a, std::uint8_t m) { return a * m; }
U64 U64DivByte(U64 a, std::uint8_t d) { return d == 0 ? 0 : a / d; }
std::uint8_t U64ModByte(U64 a, std::uint8_t d) {
    return static_cast<std::uint8_t>(d == 0 ? (a & 0xFFu) : a % d);
}
bool U64GreaterOrEqual(U64 a, U64 b) { return a >= b; }

bool U64TestBit(U64 a, int n) {
    assert(n >= 0 && n <= 63);
    if (n < 0 || n > 63) return false;
    return ((a >> n) & 1u) != 0;
}

void U64FlipBit(U64& a, int n) {
    assert(n >= 0 && n <= 63);
    if (n < 0 || n > 63) return;
    a ^= (U64{1} << n);
}

void U64ShiftLeft1(U64& a) { a <<= 1; }
void U64ShiftRight1(U64& a) { a >>= 1; }

int U64BitLength(U64 a) {
    int n = 0;
    while (a != 0) {
        ++n;
        a >>= 1;
    }
    return n;
}

bool ByteTestBit(std::uint8_t b, int p) { return p >= 0 && p <= 7 && (b & (1u << p)) != 0; }

int ByteBitLength(std::uint8_t b) { return U64BitLength(b); }

}  // namespace foundation
