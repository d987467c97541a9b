/*
 * Checks the foundation text helpers against fixed expectations: fixed-width number text, scaling
 * a random draw into a range, path trimming, and ASCII case and blank handling. Random draws come
 * through the RandomSource interface, so a scripted source pins getRnd to exact results while
 * SystemRandom is only checked for range and spread.
 */
#include "core/foundation/text.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace foundation;

namespace {

struct FixedCase {
    std::int64_t n;
    int width;
    const char* fill;
    const char* text;
};

class FixedLengthTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedLengthTest, Text) {
    const auto& c = GetParam();
    EXPECT_EQ(fnNumberFixedLength(c.n, c.width, c.fill), c.text)
        << c.n << " width " << c.width << " fill '" << c.fill << "'";
}

// A blank fill pads on the left and keeps the leftmost digits of a longer number (1234 gives 123);
// an empty fill pads with zeros and never truncates; width 0 gives an empty text and a negative
// width leaves the number as it is.
INSTANTIATE_TEST_SUITE_P(Cases, FixedLengthTest,
                         ::testing::Values(FixedCase{5, 3, " ", "  5"}, FixedCase{5, 3, "", "005"},
                                           FixedCase{1234, 3, " ", "123"}, FixedCase{1234, 3, "", "1234"},
                                           FixedCase{-5, 3, "0", "0-5"}, FixedCase{5, 4, "ab", "abab5"},
                                           FixedCase{42, 2, "", "42"}, FixedCase{7, 0, " ", ""},
                                           FixedCase{7, -1, " ", "7"}));

// Hands out a fixed list of draws.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<float> v) : values(std::move(v)) {}
    // Cycles through the list by index modulo its size, so a single value serves every draw.
    float next() override { return values[i++ % values.size()]; }
    std::vector<float> values;
    std::size_t i = 0;
};

TEST(GetRnd, ScalesTheDrawIntoTheRange) {
    const float justBelowOne = 0.99999994f;
    struct Case {
        std::int32_t lo, hi;
        float r;
        std::int32_t expected;
    } cases[] = {
        {1, 6, 0.0f, 1},
        {1, 6, 0.5f, 4},
        {1, 6, justBelowOne, 6},
        {-3, 3, 0.0f, -3},
        {5, 5, justBelowOne, 5},
        {INT32_MIN, INT32_MAX, justBelowOne, INT32_MAX - 255},
        {INT32_MIN, INT32_MAX, 0.0f, INT32_MIN},
    };
    // The expected values fit lo + floor(r * (hi - lo + 1)): 1 + floor(0.5 * 6) = 4. Over the full
    // int32 range, the float just below one times 2^32 rounds to 2^32 - 256, so the top result is
    // INT32_MAX - 255.
    for (const auto& c : cases) {
        ScriptedRandom r({c.r});
        EXPECT_EQ(getRnd(r, c.lo, c.hi), c.expected) << c.lo << ".." << c.hi << " r=" << c.r;
    }
}

// Draws in quick succession differ: the generator is seeded once, not at every call.
TEST(SystemRandom, DrawsWithinRangeAndVary) {
    SystemRandom r;
    std::set<std::int32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t v = getRnd(r, 1, 100);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 100);
        seen.insert(v);
    }
    EXPECT_GT(seen.size(), 50u);
}

TEST(TrimPath, BothSeparators) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {{"C:\\a\\lang_eng.ini", "lang_eng.ini"}, {"abc", "abc"}, {"C:\\a\\", ""},
                 {"/home/u/troops.txt", "troops.txt"}, {"a/b\\c", "c"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(TrimPath(c.path), c.name) << c.path;
    // Index of whichever separator, slash or backslash, comes last; npos when there is none.
    EXPECT_EQ(LastSeparator("a\\b/c"), 3u);
    EXPECT_EQ(LastSeparator("abc"), std::string_view::npos);
}

TEST(TextHelpers, CaseAndBlanks) {
    // Only ASCII letters change; the UTF-8 bytes after the underscore pass through as they are.
    EXPECT_EQ(ToLowerAscii("MsgConf_\xE4\xB8\xAD"), "msgconf_\xE4\xB8\xAD");
    EXPECT_TRUE(EqualsIgnoreCaseAscii("Troops", "tROOPS"));
    EXPECT_FALSE(EqualsIgnoreCaseAscii("Troops", "Troop"));
    EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
    EXPECT_EQ(TrimBlanks("  "), "");
}

}  // namespace
