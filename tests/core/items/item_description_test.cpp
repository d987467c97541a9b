// item_kinds1.txt through its description: every value of every item, changed alone, is saved
// where the reader finds it again while the other items keep their bytes; the editions' fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/items/item_description.h"
#include "core/items/item_txt.h"
#include "tests/core/module/description_test_support.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Bare field names without an index, in list order, so field lists can be compared as strings.
std::vector<std::string> names(const std::vector<const Field*>& fields) {
    std::vector<std::string> n;
    for (const Field* f : fields)
        n.push_back(FieldName(*f, kNoIndex));
    return n;
}

class ItemDescription : public ::testing::TestWithParam<const char*> {};

TEST_P(ItemDescription, EveryValueChangedAloneIsSavedAndReadBack) {
    TestEnv env;
    const std::string original = readBytes(fixtureModule(GetParam()) / "item_kinds1.txt");
    ItemTable table;
    env.tokens.openBytes(original);
    ASSERT_TRUE(ReadItems(table, env.tokens, env.reporter, env.progress, "item_kinds1.txt"));
    const ItemEdition edition = ItemEditionOf(table.gItemHeader);

    std::size_t checked = 0;
    bool factionChanged = false, triggerLineChanged = false, meshNameChanged = false;
    for (std::size_t r = 0; r < static_cast<std::size_t>(table.gItemCount); ++r) {
        // n picks the n-th value of item r; the visitor counts in reached how many values it
        // passed, so once n reaches that count the item has no value left to change.
        for (std::size_t n = 0;; ++n) {
            // A fresh copy for each value, so exactly one value differs from the table as read.
            ItemTable changed = table;
            ChangeOneValue change(n);
            VisitItem(change, edition, changed.gItems[r]);
            if (n >= change.reached) break;
            const std::string name = FieldName(*change.field, kNoIndex);
            const std::string what =
                "item " + std::to_string(r) + " " + FieldName(*change.field, change.index);
            factionChanged |= name == "factions";
            triggerLineChanged |= name == "triggerLines";
            meshNameChanged |= name == "meshNames";

            const auto text = FormatItemFile(changed, env.reporter);
            ASSERT_TRUE(text) << what << ::testing::PrintToString(env.reports());
            ItemTable back;
            env.tokens.openBytes(*text);
            ASSERT_TRUE(ReadItems(back, env.tokens, env.reporter, env.progress, "item_kinds1.txt")) << what;
            for (std::size_t i = 0; i < static_cast<std::size_t>(table.gItemCount); ++i) {
                SameValuesVisitor same;
                VisitItem(same, edition, back.gItems[i], changed.gItems[i]);
                EXPECT_TRUE(same.same) << what << ", read back item " << i;
                // Items other than r must keep the exact bytes they were read from, not only equal
                // values.
                if (i != r) {
                    EXPECT_EQ(back.source.bytes(back.source.record(i)),
                              table.source.bytes(table.source.record(i)))
                        << what << ", bytes of item " << i;
                }
            }
            // The changed item must be written anew, so its bytes differ from those read.
            EXPECT_NE(back.source.bytes(back.source.record(r)), table.source.bytes(table.source.record(r)))
                << what;
            ++checked;
        }
    }
    // At least 20 values per item must have been changed one by one, so a visitor that passes over
    // fields fails here.
    EXPECT_GE(checked, 20u * static_cast<std::size_t>(table.gItemCount));
    // Only the newer edition carries factions, so in the classic edition no factions field may be
    // reached.
    EXPECT_EQ(factionChanged, edition == ItemEdition::WithFactions);
    EXPECT_TRUE(triggerLineChanged);
    EXPECT_TRUE(meshNameChanged);
    EXPECT_TRUE(env.reports().empty()) << ::testing::PrintToString(env.reports());
}

INSTANTIATE_TEST_SUITE_P(Editions, ItemDescription, ::testing::Values("classic", "newer"));

TEST(ItemDescriptionFields, TheNewerEditionHasTheFactionsBeforeTheTriggers) {
    const std::vector<std::string> classic = names(ItemFields(ItemEdition::Classic));
    ASSERT_FALSE(classic.empty());
    EXPECT_EQ(classic.front(), "id");
    EXPECT_EQ(classic[classic.size() - 2], "triggerCount");
    std::vector<std::string> withFactions = classic;
    // The newer field list is the classic one with the factions count and factions inserted before
    // the last two fields, the first of which is triggerCount.
    withFactions.insert(withFactions.end() - 2, {"factions count", "factions"});
    EXPECT_EQ(names(ItemFields(ItemEdition::WithFactions)), withFactions);
}

} // namespace
