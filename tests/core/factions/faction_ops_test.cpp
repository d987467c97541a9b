// Relations typed and written, the pairs whose sides differ, colours.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/factions/faction_ops.h"

namespace {

using namespace ostrel;

// The cases set the accepted form of a typed relation: blanks around it are trimmed, a comma works
// as the decimal point and a leading plus is allowed. The value must lie from -1 to 1 inclusive,
// so 1.000001 fails. Empty text, trailing text, two numbers, nan and an overflowing 1e400 give no
// value. RelationText writes six decimals, drops the sign of -0.0 and refuses 1.5.
TEST(FactionOps, TypedRelationsAreNumbersFromMinusOneToOne) {
    struct Case {
        const char* typed;
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {"0.5", 0.5},     {"-1", -1.0},  {"1", 1.0},     {" 0,25 ", 0.25}, {"+0.1", 0.1},
        {"1.000001", {}}, {"-1.5", {}},  {"", {}},       {"abc", {}},      {"0.5x", {}},
        {"nan", {}},      {"1e400", {}}, {"0.5 0.5", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTypedRelation(c.typed), c.value) << c.typed;
    EXPECT_EQ(RelationText(-0.5), "-0.500000");
    EXPECT_EQ(RelationText(-0.0), "0.000000");
    EXPECT_EQ(RelationText(1.5), std::nullopt);
}

// Only the relation rows and the count are filled, so the rows may have different lengths. The
// count is the number of rows, not the length of any row.
FactionTable tableOf(const std::vector<std::vector<std::string>>& rows) {
    FactionTable t;
    t.gFactionCount = static_cast<std::int32_t>(rows.size());
    for (const auto& row : rows) {
        FactionRecord f;
        f.relations = row;
        t.gFactions.push_back(f);
    }
    return t;
}

TEST(FactionOps, MismatchesAreEveryPairWhoseSidesDiffer) {
    // 0-1 same number written differently, 0-2 differ, 1-2 same; faction 3's row is short, so
    // its side towards 2 is missing while 2's towards 3 is there.
    const FactionTable t = tableOf({
        {"0.0", "0.5", "-0.3", "0.0"},
        {"0.500000", "0.0", "0.1", "0.0"},
        {"-0.300001", "0.1", "0.0", "0.2"},
        {"0.0", "0.0"},
    });
    const auto m = RelationMismatches(t);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].a, 0);
    EXPECT_EQ(m[0].b, 2);
    EXPECT_EQ(m[0].aToB, "-0.3");
    EXPECT_EQ(m[0].bToA, "-0.300001");
    EXPECT_EQ(m[1].a, 2);
    EXPECT_EQ(m[1].b, 3);
    EXPECT_EQ(m[1].aToB, "0.2");
    EXPECT_EQ(m[1].bToA, "");
}

// ColourRgb takes the low 24 bits and ColourWithRgb replaces only those bits. For example,
// 4278190335 is 0xFF0000FF; with 0x123456 it becomes 0xFF123456, which is 4279383126. Negative or
// empty text gives no value.
TEST(FactionOps, ColourKeepsItsHigherBits) {
    EXPECT_EQ(ColourRgb("11184810"), 0xAAAAAAu);
    EXPECT_EQ(ColourRgb("4278190335"), 0x0000FFu); // 0xFF0000FF
    EXPECT_EQ(ColourRgb("-1"), std::nullopt);
    EXPECT_EQ(ColourRgb(""), std::nullopt);
    EXPECT_EQ(ColourWithRgb("4278190335", 0x123456), "4279383126"); // 0xFF123456
    EXPECT_EQ(ColourWithRgb("0", 0xFFFFFF), "16777215");
    EXPECT_EQ(ColourWithRgb("x", 1), std::nullopt);
}

} // namespace
