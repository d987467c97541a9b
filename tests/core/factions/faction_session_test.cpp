// factions.txt in the session: the open reads it (or finds none), one step changes both sides
// of a relation, undo and redo, the unsaved mark and the save of exactly what changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session/session.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Builds a module in a scratch game copy: factions.txt from the fixture, a language csv naming one
// faction, and an ini whose ModDir points at the module. initModulesInfo runs last, after every
// file it may read has been written.
struct OpenedModule : SessionSeams {
    explicit OpenedModule(bool withFactions = true)
        : game(copyFixtureGame(dir)), session(reporter, progress, clock, dialogs, labels, dir / "bin" / "ostrel") {
        fillTestMessages(session.messages);
        module = game / "Modules" / "classic";
        if (withFactions) {
            original = readBytes(fs::path(OSTREL_FIXTURES_DIR) / "factions" / "factions.txt");
            writeBytes(module / "factions.txt", original);
            // This single csv line is why the open reports one named faction and why faction 2
            // shows "Forest Outlaws".
            writeBytes(game / "languages" / "en" / "factions.csv", "fac_outlaws|Forest Outlaws\r\n");
        }
        writeBytes(dir / "bin" / "ostrel.ini",
                   "[Modules]\r\nModDir=" + PathToUtf8(module) + "/module.ini\r\n");
        session.initModulesInfo();
    }
    // dir is declared before game and session because their initializers use it. Members are built
    // in declaration order, so moving dir lower would hand them an unbuilt path.
    TempDir dir;
    fs::path game;
    fs::path module;
    std::string original;
    EditorSession session;
};

// Returning false when the value is already equal lets the edit tell the session that nothing
// changed.
std::function<bool(FactionRecord&)> setRelation(std::size_t towards, std::string value) {
    return [towards, value](FactionRecord& f) {
        if (f.relations[towards] == value) return false;
        f.relations[towards] = value;
        return true;
    };
}

TEST(FactionSession, BothSidesInOneStepUndoRedoAndSaveExactlyThoseNumbers) {
    OpenedModule m;
    EditorSession& s = m.session;
    const OpenResult opened = s.openData();
    ASSERT_TRUE(opened.tablesComplete()) << ::testing::PrintToString(m.reporter.texts());
    ASSERT_EQ(opened.factions, FactionLoad::Complete);
    EXPECT_EQ(opened.factionsNamed, 1);
    EXPECT_EQ(s.factions.gFactions[2].dispName, "Forest Outlaws");
    EXPECT_FALSE(s.unsaved(TableKind::Factions));
    // Unchanged, the save button leaves factions.txt alone.
    EXPECT_FALSE(s.save().factionsTried);
    // This is the same backup path that holds the original after the real save below. Its absence
    // here shows that a save with no changes makes no backup.
    EXPECT_FALSE(fs::exists(m.module / "backup" / "2024-01-31_13.05.09_factions.txt"));

    {
        // Both sides of the relation are edited inside one StepScope, so they form a single undo
        // step named by the scope. One undo reverts both numbers.
        EditorSession::StepScope step(s, "relation of fac_commoners and fac_outlaws");
        ASSERT_TRUE(s.editFaction(1, "relation", setRelation(2, "-1.000000")));
        ASSERT_TRUE(s.editFaction(2, "relation", setRelation(1, "-1.000000")));
    }
    EXPECT_TRUE(s.unsaved(TableKind::Factions));
    EXPECT_FALSE(s.unsaved(TableKind::Troops));
    EXPECT_EQ(s.unsavedFiles(), "factions.txt");
    EXPECT_EQ(s.undoName(), "relation of fac_commoners and fac_outlaws");

    // Undo brings both sides back to the opened values and clears the unsaved mark. Redo restores
    // the edit.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.factions.gFactions[1].relations[2], "-0.600000");
    EXPECT_EQ(s.factions.gFactions[2].relations[1], "-0.600000");
    EXPECT_FALSE(s.unsaved(TableKind::Factions));
    ASSERT_TRUE(s.redo());
    EXPECT_EQ(s.factions.gFactions[2].relations[1], "-1.000000");

    const SaveResult saved = s.save();
    EXPECT_TRUE(saved.all()) << ::testing::PrintToString(m.reporter.texts());
    EXPECT_TRUE(saved.factions);
    EXPECT_FALSE(s.unsaved(TableKind::Factions));
    // The expected file is the original with -0.600000 replaced in two rows. In faction 1's row it
    // is index 2, and in faction 2's row it is index 1, the first -0.600000 in each. All other
    // bytes must match.
    std::string expected = m.original;
    for (const char* row : {" 0.000000  0.100000  -0.600000  0.000000 ", " 0.000000  -0.600000  0.500000  -0.050000 "}) {
        std::string changed = row;
        changed.replace(changed.find("-0.600000"), 9, "-1.000000");
        expected.replace(expected.find(row), std::string(row).size(), changed);
    }
    EXPECT_EQ(readBytes(m.module / "factions.txt"), expected);
    EXPECT_EQ(readBytes(m.module / "backup" / "2024-01-31_13.05.09_factions.txt"), m.original);
}

// A module without factions.txt opens and saves as before: nothing said, nothing written.
TEST(FactionSession, AModuleWithoutFactionsOpensAndSavesAsBefore) {
    // Without factions.txt the open is still complete and the table count stays -1. The save
    // writes three files, never creates factions.txt and reports nothing.
    OpenedModule m(false);
    EditorSession& s = m.session;
    const OpenResult opened = s.openData();
    EXPECT_TRUE(opened.tablesComplete());
    EXPECT_EQ(opened.factions, FactionLoad::Missing);
    EXPECT_EQ(s.factions.gFactionCount, -1);
    const SaveResult saved = s.save();
    EXPECT_TRUE(saved.all());
    EXPECT_FALSE(saved.factionsTried);
    EXPECT_EQ(saved.files().size(), 3u);
    EXPECT_FALSE(fs::exists(m.module / "factions.txt"));
    EXPECT_TRUE(m.reporter.texts().empty()) << ::testing::PrintToString(m.reporter.texts());
}

// A damaged factions.txt is named at the open, never written, and the other tables save.
TEST(FactionSession, ADamagedFactionsFileIsRefusedAndTheOthersSave) {
    OpenedModule m;
    // Cutting the file in half leaves it damaged, so the reader marks the factions table
    // incomplete.
    writeBytes(m.module / "factions.txt", m.original.substr(0, m.original.size() / 2));
    EditorSession& s = m.session;
    const OpenResult opened = s.openData();
    EXPECT_EQ(opened.factions, FactionLoad::Incomplete);
    EXPECT_FALSE(opened.tablesComplete());
    // The save button leaves it out (it holds no changes); asked for, it is refused.
    const SaveResult saved = s.save();
    EXPECT_TRUE(saved.all());
    EXPECT_FALSE(saved.factionsTried);
    const SaveResult asked = s.saveTables({TableKind::Troops, TableKind::Factions});
    EXPECT_TRUE(asked.troops);
    EXPECT_FALSE(asked.factions);
    EXPECT_FALSE(asked.all());
    EXPECT_EQ(readBytes(m.module / "factions.txt"), m.original.substr(0, m.original.size() / 2));
    EXPECT_TRUE(containsText(m.reporter.texts(), "factions.txt not saved"));
}

} // namespace
