// troops.txt through its description: every value of every troop, changed alone, is saved where
// the reader finds it again while the other troops keep their bytes; the editions' fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/troops/troop_description.h"
#include "core/troops/troop_txt.h"
#include "tests/core/module/description_test_support.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

std::vector<std::string> names(const std::vector<const Field*>& fields) {
    std::vector<std::string> n;
    for (const Field* f : fields)
        n.push_back(FieldName(*f, kNoIndex));
    return n;
}

class TroopDescription : public ::testing::TestWithParam<const char*> {};

// Each round copies the loaded table, alters one value of one troop, formats the whole table and
// reads it back. The round then checks that every troop reads back as the changed table holds it,
// and that only the changed troop's bytes differ from the original file.
TEST_P(TroopDescription, EveryValueChangedAloneIsSavedAndReadBack) {
    TestEnv env;
    const std::string original = readBytes(fixtureModule(GetParam()) / "troops.txt");
    TroopTable table;
    env.tokens.openBytes(original);
    ASSERT_TRUE(ReadTroops(table, env.tokens, env.reporter, env.progress, "troops.txt"));
    // The edition taken from the header decides which fields VisitTroop walks, so both runs cover
    // each field their own edition writes.
    const TroopEdition edition = TroopEditionOf(table.gTroopHeader);

    std::size_t checked = 0;
    for (std::size_t r = 0; r < static_cast<std::size_t>(table.gTroopCount); ++r) {
        // n picks which value ChangeOneValue alters in this round; the loop ends once n is not
        // below change.reached, so each value the visit reaches is tried once.
        for (std::size_t n = 0;; ++n) {
            // A fresh copy each round keeps earlier changes out, so the copy differs from the
            // loaded table in exactly one value.
            TroopTable changed = table;
            ChangeOneValue change(n);
            VisitTroop(change, edition, changed.gTroops[r]);
            if (n >= change.reached) break;
            // A value the visitor reached but did not change is skipped without formatting or
            // counting it.
            if (!change.changed) continue;
            const std::string what =
                "troop " + std::to_string(r) + " " + FieldName(*change.field, change.index);

            const auto text = FormatTroopFile(changed, env.reporter);
            ASSERT_TRUE(text) << what << ::testing::PrintToString(env.reports());
            TroopTable back;
            env.tokens.openBytes(*text);
            ASSERT_TRUE(ReadTroops(back, env.tokens, env.reporter, env.progress, "troops.txt")) << what;
            // Every troop is compared, not only the changed one, so a change that leaks into a
            // neighbouring troop fails here.
            for (std::size_t i = 0; i < static_cast<std::size_t>(table.gTroopCount); ++i) {
                SameValuesVisitor same;
                VisitTroop(same, edition, back.gTroops[i], changed.gTroops[i]);
                EXPECT_TRUE(same.same) << what << ", read back troop " << i;
                // Troops left alone must keep the exact bytes recorded for them in source, not
                // just equal values.
                if (i != r) {
                    EXPECT_EQ(back.source.bytes(back.source.record(i)),
                              table.source.bytes(table.source.record(i)))
                        << what << ", bytes of troop " << i;
                }
            }
            // The changed troop's bytes must differ from the original, which shows the new value
            // reached the written text.
            EXPECT_NE(back.source.bytes(back.source.record(r)), table.source.bytes(table.source.record(r)))
                << what;
            ++checked;
        }
    }
    // Every troop has at least 163 values.
    EXPECT_GE(checked, 163u * static_cast<std::size_t>(table.gTroopCount));
    // No round may have produced a report, including format warnings that did not stop the save.
    EXPECT_TRUE(env.reports().empty()) << ::testing::PrintToString(env.reports());
}

INSTANTIATE_TEST_SUITE_P(Editions, TroopDescription, ::testing::Values("classic", "newer"));

// The newer list must equal the classic list with "image" inserted at position 3, that is after
// id, name and pluralName; everything else keeps its order.
TEST(TroopDescriptionFields, TheNewerEditionHasTheImageAfterThePluralName) {
    const std::vector<std::string> classic = names(TroopFields(TroopEdition::Classic));
    std::vector<std::string> withImage = classic;
    withImage.insert(withImage.begin() + 3, "image");
    EXPECT_EQ(names(TroopFields(TroopEdition::WithImage)), withImage);
    EXPECT_EQ(classic, (std::vector<std::string>{"id",
                                                 "name",
                                                 "pluralName",
                                                 "flags",
                                                 "scene",
                                                 "reserved",
                                                 "faction",
                                                 "upgrade1",
                                                 "upgrade2",
                                                 "inventory.itemId",
                                                 "inventory.modifier",
                                                 "strength",
                                                 "agility",
                                                 "intelligence",
                                                 "charisma",
                                                 "level",
                                                 "wp",
                                                 "skillWords",
                                                 "faceKey1",
                                                 "faceKey2"}));
}

} // namespace
