// party_templates.txt through its description: every value of every template, changed alone,
// is saved where the reader finds it again while the other templates keep their bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/party_templates/pt_description.h"
#include "core/party_templates/pt_txt.h"
#include "tests/core/module/description_test_support.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Checks that each value of each template in party_templates.txt survives a save when changed on
// its own. For template r and value index n, ChangeOneValue alters only the nth value that
// VisitPartyTemplate reaches; the table is then formatted without scaling and read back, and
// SameValuesVisitor compares every template with the changed copy. Templates other than r must
// keep their source bytes exactly, while r's bytes must differ. The test runs over the "classic"
// and "newer" fixture modules.
class PartyTemplateDescription : public ::testing::TestWithParam<const char*> {};

TEST_P(PartyTemplateDescription, EveryValueChangedAloneIsSavedAndReadBack) {
    TestEnv env;
    const std::string original = readBytes(fixtureModule(GetParam()) / "party_templates.txt");
    PartyTemplateTable table;
    env.tokens.openBytes(original);
    ASSERT_TRUE(ReadPartyTemplates(table, env.tokens, env.reporter, env.progress, "party_templates.txt"));

    std::size_t checked = 0;
    bool memberFlagsChanged = false;
    for (std::size_t r = 0; r < static_cast<std::size_t>(table.gPTCount); ++r) {
        // The loop has no bound of its own: each pass counts in change.reached how many values the
        // visitor met, and the loop ends once n is no longer below that count.
        for (std::size_t n = 0;; ++n) {
            // A fresh copy on each pass keeps exactly one value different from the table that was
            // read.
            PartyTemplateTable changed = table;
            ChangeOneValue change(n);
            VisitPartyTemplate(change, changed.gPartyTemplates[r]);
            if (n >= change.reached) break;
            // A value that is reached but not changed is passed over without being checked or
            // counted.
            if (!change.changed) continue;
            const std::string what =
                "template " + std::to_string(r) + " " + FieldName(*change.field, change.index);
            memberFlagsChanged |= FieldName(*change.field, kNoIndex) == "members.flags";

            PartySizeScaleSettings noScale;
            const auto text = FormatPartyTemplateFile(changed, noScale, env.reporter);
            ASSERT_TRUE(text) << what << ::testing::PrintToString(env.reports());
            PartyTemplateTable back;
            env.tokens.openBytes(*text);
            ASSERT_TRUE(
                ReadPartyTemplates(back, env.tokens, env.reporter, env.progress, "party_templates.txt"))
                << what;
            ASSERT_EQ(back.gPTCount, table.gPTCount) << what;
            for (std::size_t i = 0; i < static_cast<std::size_t>(table.gPTCount); ++i) {
                SameValuesVisitor same;
                VisitPartyTemplate(same, back.gPartyTemplates[i], changed.gPartyTemplates[i]);
                EXPECT_TRUE(same.same) << what << ", read back template " << i;
                if (i != r) {
                    EXPECT_EQ(back.source.bytes(back.source.record(i)),
                              table.source.bytes(table.source.record(i)))
                        << what << ", bytes of template " << i;
                }
            }
            // The changed template's bytes must differ, so the writer cannot just copy the source
            // bytes of a changed record.
            EXPECT_NE(back.source.bytes(back.source.record(r)), table.source.bytes(table.source.record(r)))
                << what;
            ++checked;
        }
    }
    // At least seven changed values per template are required, so a visitor that stops early fails
    // here.
    EXPECT_GE(checked, 7u * static_cast<std::size_t>(table.gPTCount));
    // members.flags must have been changed at least once across the whole run.
    EXPECT_TRUE(memberFlagsChanged);
    EXPECT_TRUE(env.reports().empty()) << ::testing::PrintToString(env.reports());
}

INSTANTIATE_TEST_SUITE_P(Editions, PartyTemplateDescription, ::testing::Values("classic", "newer"));

} // namespace
