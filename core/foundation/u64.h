#pragma once
// Unsigned 64-bit words held as decimal text in the game's files: flag words, capability
// words, packed skills, tagged references. All arithmetic wraps modulo 2^64.

#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

using U64 = std::uint64_t;

// The hex digits, upper case.
inline constexpr char HexDigits[17] = "0123456789ABCDEF";

// The last 20 characters of the text (padded with "0" in front); each character is a digit,
// anything that is not "0".."9" counts as 0; wraps modulo 2^64.
U64 U64FromDecimal(std::string_view text);
std::string U64ToDecimal(U64 a);   // no leading zeros, "0" for zero
std::string U64ToDecimal20(U64 a); // exactly 20 digits
// The last 16 characters (padded with "0"); non-hex characters count as 0; lower case ok.
U64 U64FromHex(std::string_view text);
std::string U64ToHex(U64 a);                       // exactly 16 upper-case digits
int HexDigitValue(std::string_view ch);            // value of the upper-cased first character, 0 if none
std::uint8_t HexPairToByte(std::string_view text); // from the last two characters of "00"+text
std::string ByteToHex(std::uint8_t b);

void U64AddByte(U64& a, std::uint8_t d);
U64 U64Negate(U64 a);
U64 U64Sub(U64 a, U64 b);
U64 U64MulByte(U64 a, std::uint8_t m);
U64 U64DivByte(U64 a, std::uint8_t d);          // 0 when d is 0
std::uint8_t U64ModByte(U64 a, std::uint8_t d); // low byte of a when d is 0
bool U64GreaterOrEqual(U64 a, U64 b);

// Plain +, std::bit_width and the like where a rule of their own is not needed.

// Bit numbers 0..63; any other number is a programming error of the caller (asserted,
// and treated as "bit not set" / "no change" in release builds).
bool U64TestBit(U64 a, int n);
void U64FlipBit(U64& a, int n);
void U64ShiftLeft1(U64& a);
void U64ShiftRight1(U64& a);
bool ByteTestBit(std::uint8_t b, int p);

} // namespace foundation
