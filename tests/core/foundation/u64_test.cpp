/*
 * Tests the U64 helpers: conversion between 64-bit words and decimal or hex text, arithmetic that
 * wraps modulo 2^64, division and remainder by a byte, and single-bit operations. The parsers read
 * only the last characters that fit, twenty decimal or sixteen hex, and count any other character
 * as zero. Randomized round trips check that each parser inverts its writer.
 */
#include "core/foundation/u64.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

using namespace foundation;

namespace {

constexpr U64 kMax = ~U64{0};

struct DecCase {
    const char* text;
    U64 value;
};

class U64FromDecimalTest : public ::testing::TestWithParam<DecCase> {};

TEST_P(U64FromDecimalTest, LastTwentyCharactersNonDigitsAreZero) {
    EXPECT_EQ(U64FromDecimal(GetParam().text), GetParam().value) << GetParam().text;
}

// Non-digits count as zero in place, so 12a4 is 1204 and 1.5 is 105; 18446744073709551616 is 2^64
// and wraps to 0. The last case is 10^20 - 1 modulo 2^64: 100000000000000000000 - 5 * 2^64 - 1 =
// 7766279631452241919.
INSTANTIATE_TEST_SUITE_P(
    Cases, U64FromDecimalTest,
    ::testing::Values(DecCase{"18446744073709551615", kMax}, DecCase{"18446744073709551616", 0},
                      DecCase{"-1", 1}, DecCase{"12a4", 1204}, DecCase{"", 0}, DecCase{" 7", 7},
                      DecCase{"1.5", 105}, DecCase{"1224979098644774912", 0x1100000000000000ull},
                      // 24 characters: the first four are dropped, the rest wraps modulo 2^64.
                      DecCase{"123456789012345678901234", 1448780124550246386ull},
                      DecCase{"99999999999999999999", 7766279631452241919ull}));

TEST(U64, TextRoundTrips) {
    std::mt19937_64 gen(12345);
    for (int i = 0; i < 2000; ++i) {
        // The first 64 values are the single-bit words; the rest are random words shifted right by
        // a random amount, so short numbers are covered too.
        const U64 v = (i < 64) ? (U64{1} << i) : gen() >> (gen() % 64);
        EXPECT_EQ(U64FromDecimal(U64ToDecimal(v)), v);
        // The twenty-digit form pads with leading zeros, which the parser reads back as the same
        // value.
        EXPECT_EQ(U64FromDecimal(U64ToDecimal20(v)), v);
        EXPECT_EQ(U64FromHex(U64ToHex(v)), v);
        EXPECT_EQ(U64ToDecimal(v), std::to_string(v));
    }
}

TEST(U64, TextForms) {
    EXPECT_EQ(U64ToDecimal(0), "0");
    EXPECT_EQ(U64ToDecimal20(0), std::string(20, '0'));
    EXPECT_EQ(U64ToDecimal20(42), "00000000000000000042");
    EXPECT_EQ(U64ToDecimal(kMax), "18446744073709551615");
    EXPECT_EQ(U64ToHex(kMax), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(U64ToHex(U64FromDecimal("1224979098644774912")), "1100000000000000");
    EXPECT_EQ(U64ToHex(0xAB), "00000000000000AB");
}

struct HexCase {
    const char* text;
    U64 value;
};

class U64FromHexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(U64FromHexTest, LastSixteenCharactersNonHexAreZero) {
    EXPECT_EQ(U64FromHex(GetParam().text), GetParam().value) << GetParam().text;
}

// Sixteen hex characters fill 64 bits, so the 123 in front of sixteen Fs is dropped; G counts as
// 0, making 1G 0x10.
INSTANTIATE_TEST_SUITE_P(Cases, U64FromHexTest,
                         ::testing::Values(HexCase{"ff", 255}, HexCase{"1G", 16}, HexCase{"", 0},
                                           HexCase{"11" "00000000000000", 0x1100000000000000ull},
                                           HexCase{"123" "FFFFFFFFFFFFFFFF", kMax},
                                           HexCase{"aBcD", 0xABCD}));

TEST(U64, DigitHelpers) {
    EXPECT_STREQ(HexDigits, "0123456789ABCDEF");
    EXPECT_EQ(HexDigitValue("a"), 10);
    EXPECT_EQ(HexDigitValue("F"), 15);
    EXPECT_EQ(HexDigitValue("g"), 0);
    EXPECT_EQ(HexDigitValue(""), 0);
    EXPECT_EQ(HexPairToByte("7"), 7);
    // The expected values fit reading the last two characters: "1ff" gives ff, 255.
    EXPECT_EQ(HexPairToByte("1ff"), 255);
    EXPECT_EQ(HexPairToByte(""), 0);
    EXPECT_EQ(ByteToHex(0x0A), "0A");
    EXPECT_EQ(ByteToHex(255), "FF");
}

TEST(U64, ArithmeticWraps) {
    U64 a = kMax;
    U64AddByte(a, 1);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(kMax + U64{2}, 1u);
    EXPECT_EQ(U64Negate(0), 0u);
    EXPECT_EQ(U64Negate(1), kMax);
    EXPECT_EQ(U64Sub(0, 1), kMax);
    EXPECT_EQ(U64Sub(10, 3), 7u);
    EXPECT_EQ(U64MulByte(kMax, 2), kMax - 1);
    EXPECT_EQ(U64MulByte(12345, 0), 0u);
    EXPECT_TRUE(U64GreaterOrEqual(5, 5));
    EXPECT_FALSE(U64GreaterOrEqual(4, 5));
    EXPECT_TRUE(U64GreaterOrEqual(kMax, 0));
}

TEST(U64, DivisionByByte) {
    // Division by zero gives 0 and the remainder by zero gives the low byte: 12345 = 48 * 256 +
    // 57.
    EXPECT_EQ(U64DivByte(255, 0), 0u);
    EXPECT_EQ(U64ModByte(12345, 0), 57);  // the low byte
    EXPECT_EQ(U64DivByte(kMax, 10), 1844674407370955161ull);
    EXPECT_EQ(U64ModByte(kMax, 10), 5);
    EXPECT_EQ(U64DivByte(3, 7), 0u);
    EXPECT_EQ(U64ModByte(3, 7), 3);
    std::mt19937_64 gen(7);
    for (int i = 0; i < 1000; ++i) {
        const U64 v = gen();
        const auto d = static_cast<std::uint8_t>(1 + gen() % 255);
        // With d from 1 to 255, quotient times divisor plus remainder must rebuild v, and the
        // remainder stays below d.
        EXPECT_EQ(U64DivByte(v, d) * d + U64ModByte(v, d), v);
        EXPECT_LT(U64ModByte(v, d), d);
    }
}

TEST(U64, Bits) {
    U64 top = U64{1} << 63;
    EXPECT_TRUE(U64TestBit(top, 63));
    EXPECT_FALSE(U64TestBit(top, 62));
    U64FlipBit(top, 63);
    EXPECT_EQ(top, 0u);
    U64FlipBit(top, 0);
    EXPECT_EQ(top, 1u);

    U64 s = kMax;
    U64ShiftLeft1(s);
    EXPECT_EQ(s, kMax - 1);
    U64ShiftRight1(s);
    EXPECT_EQ(s, kMax >> 1);

    EXPECT_EQ(static_cast<int>(std::bit_width(U64{0})), 0);
    EXPECT_EQ(static_cast<int>(std::bit_width(U64{1})), 1);
    EXPECT_EQ(static_cast<int>(std::bit_width(kMax)), 64);
    EXPECT_EQ(static_cast<int>(std::bit_width(std::uint8_t{0})), 0);
    EXPECT_EQ(static_cast<int>(std::bit_width(std::uint8_t{0x80})), 8);
    EXPECT_TRUE(ByteTestBit(0x80, 7));
    EXPECT_FALSE(ByteTestBit(0x7F, 7));
}

// The word built from 64 check boxes, bit 63 first, equals the word the boxes were read from.
TEST(U64, WordFromCheckBoxes) {
    const U64 word = U64FromDecimal("1224979098644774913");
    U64 built = 0;
    for (int bit = 63; bit >= 0; --bit) {
        // Shifting before adding means bit 63, read first, ends up highest after 64 rounds and bit
        // 0 lands in the lowest bit.
        U64ShiftLeft1(built);
        U64AddByte(built, U64TestBit(word, bit) ? 1 : 0);
    }
    EXPECT_EQ(U64ToDecimal(built), "1224979098644774913");
}

}  // namespace
