// The edit path: every change of a table through the session is logged with its record before
// and after, marks and counts what the program marks, and the open's hook sees every step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session/session.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

struct OpenedModule : SessionSeams {
    OpenedModule()
        : game(copyFixtureGame(dir)), session(reporter, progress, clock, dialogs, labels, dir / "bin" / "ostrel") {
        fillTestMessages(session.messages);
        // The ini is written after the session is built but before initModulesInfo on the next
        // line, so its ModDir entry points at the copied newer module.
        writeBytes(dir / "bin" / "ostrel.ini",
                   "[Modules]\r\nModDir=" + PathToUtf8(game / "Modules" / "newer") + "/module.ini\r\n");
        session.initModulesInfo();
    }
    // dir must stay declared before game and session: members start in declaration order, and both
    // initializers use dir.
    TempDir dir;
    fs::path game;
    EditorSession session;
};

TEST(EditPath, ChangesAreLoggedMarkedAndCountedOnce) {
    OpenedModule m;
    ASSERT_TRUE(m.session.openData().tablesComplete());
    EditorSession& s = m.session;
    std::vector<std::string> seen;
    // Every logged edit pushes its field name, so the calls that change nothing or name a missing
    // troop add no entry to seen.
    s.onEdited = [&](const Edit& e) { seen.push_back(e.what); };

    const std::int16_t oldStrength = s.troops.gTroops[2].strength;
    // The mutator returns false when strength already equals v, and editTroop then logs nothing.
    // That is why the third call at 16 is refused.
    auto setStrength = [](std::int16_t v) {
        return [v](TroopRecord& t) {
            if (t.strength == v) return false;
            t.strength = v;
            return true;
        };
    };
    EXPECT_TRUE(s.editTroop(2, "strength", setStrength(15)));
    EXPECT_TRUE(s.editTroop(2, "strength", setStrength(16)));
    EXPECT_FALSE(s.editTroop(2, "strength", setStrength(16))); // nothing changed: nothing logged
    EXPECT_FALSE(s.editTroop(99, "strength", setStrength(1))); // no such troop
    // The count is per marked troop, not per edit: troop 2 was changed twice and counts once.
    EXPECT_EQ(s.gTroopEditCount, 1);
    EXPECT_TRUE(s.troops.gTroops[2].edited);
    ASSERT_EQ(s.edits.edits().size(), 2u);
    const Edit& first = s.edits.edits()[0];
    EXPECT_EQ(first.table, TableKind::Troops);
    EXPECT_EQ(first.index, 2);
    // The before snapshot holds the old strength with edited false, and the after snapshot holds
    // 15 with edited true, so the mark travels with the logged record.
    EXPECT_EQ(std::get<TroopRecord>(first.before).strength, oldStrength);
    EXPECT_FALSE(std::get<TroopRecord>(first.before).edited);
    EXPECT_EQ(std::get<TroopRecord>(first.after).strength, 15);
    EXPECT_TRUE(std::get<TroopRecord>(first.after).edited);
    EXPECT_EQ(seen, (std::vector<std::string>{"strength", "strength"}));

    // A change the program does not mark is logged all the same.
    EXPECT_TRUE(s.editTroop(3, "inventory", [](TroopRecord& t) {
        t.inventory[0].itemId = 1;
        return true;
    }, EditorSession::Mark::No));
    // With Mark::No the change is logged, but troop 3 gets no mark and the count stays at 1.
    EXPECT_FALSE(s.troops.gTroops[3].edited);
    EXPECT_EQ(s.gTroopEditCount, 1);

    // Items are counted apart; a new item is appended and logged as such.
    EXPECT_TRUE(s.editItem(1, "price", [](ItemRecord& it) {
        it.price += 1;
        return true;
    }));
    EXPECT_EQ(s.gItemEditCount, 1);
    const std::int32_t before = s.items.gItemCount;
    ItemRecord copy = s.items.gItems[1];
    copy.id = "itm_copy";
    // appendItem returns the new record's index, which equals the count before the append.
    EXPECT_EQ(s.appendItem(copy, "new item"), before);
    EXPECT_EQ(s.items.gItemCount, before + 1);
    EXPECT_TRUE(s.edits.edits().back().appended);

    // The scratch troop becomes a record and a new scratch entry follows.
    const std::int32_t troops = s.troops.gTroopCount;
    EXPECT_TRUE(s.editTroop(troops, "new troop", [&](TroopRecord& t) {
        t = s.troops.gTroops[0];
        t.id = "trp_new";
        return true;
    }));
    EXPECT_EQ(s.gTroopEditCount, 1); // the scratch entry is not counted
    // Accepting turns the scratch entry into record number troops and returns that index.
    EXPECT_EQ(s.acceptNewTroop("accept"), troops);
    EXPECT_EQ(s.troops.gTroopCount, troops + 1);
    EXPECT_EQ(s.troops.gTroops.size(), static_cast<std::size_t>(troops) + 2);
    EXPECT_EQ(s.troops.gTroops[static_cast<std::size_t>(troops)].id, "trp_new");

    // The next open starts a new log.
    s.openData();
    EXPECT_TRUE(s.edits.empty());
    EXPECT_EQ(s.gTroopEditCount, 0);
    EXPECT_EQ(s.gItemEditCount, 0);
}

TEST(EditPath, EditsReachTheSavedFile) {
    OpenedModule m;
    ASSERT_TRUE(m.session.openData().tablesComplete());
    ASSERT_TRUE(m.session.editTroop(1, "strength", [](TroopRecord& t) {
        t.strength = 15;
        return true;
    }));
    // The edited strength must come back from disk: a second session on the same folder reads the
    // saved file.
    ASSERT_TRUE(m.session.save().all());
    EditorSession again(m.reporter, m.progress, m.clock, m.dialogs, m.labels, m.dir / "bin" / "ostrel");
    again.initModulesInfo();
    ASSERT_TRUE(again.openData().tablesComplete());
    EXPECT_EQ(again.troops.gTroops[1].strength, 15);
}

// The edits below group into four steps: both strength edits in one field make one step, then
// agility, then the batch, then the append.
TEST(EditPath, UndoAndRedoFollowStepsAndTheUnsavedStateFollowsTheSave) {
    OpenedModule m;
    ASSERT_TRUE(m.session.openData().tablesComplete());
    EditorSession& s = m.session;
    const TroopRecord troop1 = s.troops.gTroops[1];
    const std::int32_t items = s.items.gItemCount;
    const std::int32_t slot2 = s.troops.gTroops[2].inventory[0].itemId;
    EXPECT_FALSE(s.anyUnsaved());
    // Typing on in one box is one step; a second field, a grouped batch and an append are one each.
    for (std::int16_t v : {1, 17})
        s.editTroop(1, "strength", [v](TroopRecord& t) {
            t.strength = v;
            return true;
        });
    s.editTroop(1, "agility", [](TroopRecord& t) {
        t.agility = 3;
        return true;
    });
    {
        // Every editTroop made while step lives joins one undo step under the name batch.
        const EditorSession::StepScope step(s, "batch");
        for (int i = 0; i < 3; ++i)
            s.editTroop(i, "inventory", [](TroopRecord& t) {
                t.inventory[0].itemId = 2;
                return true;
            }, EditorSession::Mark::No);
    }
    s.appendItem(s.items.gItems[0], "copy");
    EXPECT_EQ(s.edits.steps().size(), 4u);
    // The append was named copy, and the undo name adds the appended record's id, which gItems[0]
    // shares.
    EXPECT_EQ(s.undoName(), "copy " + s.items.gItems[0].id);
    EXPECT_TRUE(s.unsaved(TableKind::Troops));
    EXPECT_TRUE(s.unsaved(TableKind::Items));
    EXPECT_FALSE(s.unsaved(TableKind::PartyTemplates));

    // Undoing the append restores the item count, and Items is clean again because the append was
    // its only change.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.items.gItemCount, items);
    EXPECT_FALSE(s.unsaved(TableKind::Items));
    EXPECT_EQ(s.undoName(), "batch");
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.troops.gTroops[2].inventory[0].itemId, slot2);
    EXPECT_EQ(s.undoName(), "agility of " + troop1.id);
    // After two undos and one redo, the batch is back and the append sits on top of the redo list.
    ASSERT_TRUE(s.redo());
    EXPECT_EQ(s.redoName(), "copy " + s.items.gItems[0].id);

    // Saved here: clean; undone past the save: unsaved; redone to it: clean again.
    ASSERT_TRUE(s.save().all());
    EXPECT_FALSE(s.anyUnsaved());
    s.undo();
    EXPECT_TRUE(s.unsaved(TableKind::Troops));
    s.redo();
    EXPECT_FALSE(s.anyUnsaved());
    // Undoing every step restores troop 1's fields, clears its mark and brings the count to 0. The
    // file still holds the saved batch, so Troops counts as unsaved.
    while (s.undo()) {
    }
    EXPECT_EQ(s.troops.gTroops[1].strength, troop1.strength);
    EXPECT_EQ(s.troops.gTroops[1].agility, troop1.agility);
    EXPECT_FALSE(s.troops.gTroops[1].edited);
    EXPECT_EQ(s.gTroopEditCount, 0);
    EXPECT_TRUE(s.unsaved(TableKind::Troops)) << "the file holds the saved changes";
    // A new change empties the redo list.
    s.editTroop(0, "level", [](TroopRecord& t) {
        t.level = 9;
        return true;
    });
    EXPECT_FALSE(s.canRedo());
}

TEST(OpenHooks, EveryStepIsSeenInOrder) {
    OpenedModule m;
    struct Hooks : OpenHooks {
        std::vector<OpenStep> steps;
        std::vector<std::int32_t> countsAtStep;
        EditorSession* s = nullptr;
        void openStepDone(OpenStep step) override {
            steps.push_back(step);
            // Only TroopsLoaded records the troop count; every other step records -2.
            countsAtStep.push_back(step == OpenStep::TroopsLoaded ? s->troops.gTroopCount : -2);
        }
    } hooks;
    // s must be set before open, because openStepDone dereferences it at TroopsLoaded.
    hooks.s = &m.session;
    m.session.open(&hooks);
    EXPECT_EQ(hooks.steps, (std::vector<OpenStep>{OpenStep::CsvChecked, OpenStep::ItemsLoaded,
                                                  OpenStep::TroopsLoaded, OpenStep::PartyTemplatesLoaded}));
    // The count seen at TroopsLoaded equals the final count, so the later party-template step
    // leaves the troop table as it was.
    EXPECT_EQ(hooks.countsAtStep[2], m.session.troops.gTroopCount);
    EXPECT_GT(m.session.troops.gTroopCount, 0);
}

} // namespace
