// Files a command writes as part of its undo step: the bytes kept, the transaction with the
// table changes, undo and redo writing the files back, and the question before overwriting a
// file another program changed since.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/foundation/ini.h"
#include "core/session/session.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;
using foundation_test::readBytes;
using foundation_test::writeBytes;

TEST(FileChange, KeepsTheBytesBeforeAndRebuildsTheBytesAfter) {
    const std::string big(5000, 'x');
    const struct {
        const char* what;
        std::optional<std::string> before;
        std::string after;
        std::size_t mostKept; // of the after bytes
    } cases[] = {
        {"one line replaced", "h\r\n2\r\nA B C\r\n" + big + "\r\n", "h\r\n2\r\nA Q C\r\n" + big + "\r\n", 1},
        {"a line appended and the count raised", "h\r\n1\r\n" + big + "\r\n", "h\r\n2\r\n" + big + "\r\nnew\r\n",
         big.size() + 8},
        {"no file before", std::nullopt, "[Party]\r\nNewPartyCount=1\r\n", 40},
        {"emptied", "abc", "", 0},
        {"the same", "same", "same", 0},
        {"a repeated byte grows", "aaaa", "aaaaaa", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileChange f = FileChange::Of("/m/x.txt", "x.txt", c.before, c.after);
        EXPECT_EQ(f.after(), c.after);
        EXPECT_EQ(f.before, c.before);
        EXPECT_LE(f.afterMiddle.size(), c.mostKept);
    }
}

// A session on a copy of the fixture module with its party templates read.
struct FileSteps : SessionSeams, ::testing::Test {
    FileSteps() : session(reporter, progress, clock, dialogs, labels) {
        game = copyFixtureGame(dir);
        module = game / "Modules" / "classic";
        session.workspace.ModPath = PathToUtf8(module) + kPathSeparator;
        EXPECT_TRUE(LoadPTFile(session.partyTemplates, session.env()));
        writeBytes(module / "triggers.txt", triggers0);
    }
    void rename(int i, const std::string& name) {
        session.editPartyTemplate(i, "name", [&](PartyTemplateRecord& r) {
            r.name = name;
            return true;
        });
    }
    std::string file(const char* name) const { return readBytes(module / name); }

    TempDir dir;
    fs::path game;
    fs::path module;
    EditorSession session;
    const std::string triggers0 = "triggersfile version 1\r\n0\r\n";
    const std::string triggers1 = "triggersfile version 1\r\n1\r\n0 0 0 0 0\r\n";
};

// A table change and the files written in one StepScope are one step: one undo takes back the
// record and writes every file back, a file the step created is gone again (kept as a backup);
// redo puts all of it back.
TEST_F(FileSteps, OneStepHoldsTheTableChangeAndItsFiles) {
    const fs::path ini = module / "Ostrel_Mod.ini";
    ASSERT_FALSE(fs::exists(ini));
    const std::string name = session.partyTemplates.gPartyTemplates[1].name;
    {
        const EditorSession::StepScope step(session, "command");
        rename(1, "Renamed");
        const std::string iniText = "[Party]\r\nNewPartyCount=1\r\n";
        ASSERT_TRUE(session.writeFiles({{module / "triggers.txt", triggers1, "t"}, {ini, iniText, "t"}}, "command"));
    }
    ASSERT_EQ(session.edits.steps().size(), 1u);
    EXPECT_EQ(session.undoName(), "command");
    EXPECT_EQ(file("triggers.txt"), triggers1);

    ASSERT_NE(session.undo(), nullptr);
    EXPECT_EQ(file("triggers.txt"), triggers0);
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_EQ(session.partyTemplates.gPartyTemplates[1].name, name);
    EXPECT_TRUE(dialogs.messages.empty());

    ASSERT_NE(session.redo(), nullptr);
    EXPECT_EQ(file("triggers.txt"), triggers1);
    EXPECT_EQ(file("Ostrel_Mod.ini"), "[Party]\r\nNewPartyCount=1\r\n");
    EXPECT_EQ(session.partyTemplates.gPartyTemplates[1].name, "Renamed");
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_TRUE(reporter.reports.empty()) << ::testing::PrintToString(reporter.texts());
}

// Another program wrote the file after the step: undo asks, naming the file; "Cancel" leaves the
// file, the table and the step as they are; "OK" writes the file as it was before the step.
TEST_F(FileSteps, UndoAsksBeforeOverwritingAFileChangedSince) {
    ASSERT_TRUE(session.writeFiles({{module / "triggers.txt", triggers1, "t"}}, "trigger"));
    const std::string theirs = triggers1 + "\r\n";
    writeBytes(module / "triggers.txt", theirs);

    dialogs.answerOk = false;
    EXPECT_EQ(session.undo(), nullptr);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_NE(dialogs.questions[0].find("triggers.txt"), std::string::npos);
    EXPECT_EQ(file("triggers.txt"), theirs);
    EXPECT_TRUE(session.canUndo());

    dialogs.answerOk = true;
    ASSERT_NE(session.undo(), nullptr);
    EXPECT_EQ(file("triggers.txt"), triggers0);
    // Redo finds the file as the undo left it: nothing to ask.
    ASSERT_NE(session.redo(), nullptr);
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(file("triggers.txt"), triggers1);
}

// One file that cannot be replaced refuses the whole write: no file changes, no step is made.
TEST_F(FileSteps, AFileThatCannotBeWrittenLeavesEveryFileAndNoStep) {
    fs::create_directory(module / "menus.txt.dir");
    const fs::path folderInPlace = module / "scripts.txt";
    fs::remove(folderInPlace);
    fs::create_directory(folderInPlace);
    EXPECT_FALSE(session.writeFiles({{module / "triggers.txt", triggers1, "t"}, {folderInPlace, "x", "s"}}, "both"));
    EXPECT_EQ(file("triggers.txt"), triggers0);
    EXPECT_FALSE(session.canUndo());
    EXPECT_FALSE(reporter.reports.empty());
}

// A file whose bytes would not change is neither written nor a step.
TEST_F(FileSteps, AnUnchangedFileIsNoStep) {
    EXPECT_TRUE(session.writeFiles({{module / "triggers.txt", triggers0, "t"}}, "nothing"));
    EXPECT_FALSE(session.canUndo());
    EXPECT_FALSE(fs::exists(module / "backup"));
}

// A command's save (the spawn trigger's) is part of its step: undo writes party_templates.txt
// back as it was and the table's unsaved state with it (an edit made before the command is
// unsaved again, having been saved only by the command).
TEST_F(FileSteps, ACommandsSaveIsUndoneWithItsStep) {
    const std::string opened = file("party_templates.txt");
    rename(1, "Earlier");
    ASSERT_TRUE(session.unsaved(TableKind::PartyTemplates));
    {
        const EditorSession::StepScope step(session, "spawn");
        rename(2, "Spawned");
        ASSERT_TRUE(session
                        .saveTables({TableKind::PartyTemplates}, {{module / "triggers.txt", triggers1, "t"}},
                                    EditorSession::Written::AsStep, "spawn")
                        .partyTemplates);
    }
    EXPECT_FALSE(session.unsaved(TableKind::PartyTemplates));
    const std::string saved = file("party_templates.txt");
    ASSERT_NE(saved, opened);

    ASSERT_NE(session.undo(), nullptr);
    EXPECT_EQ(file("party_templates.txt"), opened);
    EXPECT_EQ(file("triggers.txt"), triggers0);
    EXPECT_TRUE(session.unsaved(TableKind::PartyTemplates)) << "the earlier rename is not in the file";
    ASSERT_NE(session.undo(), nullptr);
    EXPECT_FALSE(session.unsaved(TableKind::PartyTemplates));

    ASSERT_NE(session.redo(), nullptr);
    ASSERT_NE(session.redo(), nullptr);
    EXPECT_EQ(file("party_templates.txt"), saved);
    EXPECT_EQ(file("triggers.txt"), triggers1);
    EXPECT_FALSE(session.unsaved(TableKind::PartyTemplates));
}

// The INI's text with keys set is what writing them one by one leaves, for every layout.
TEST(IniTextWithKeys, EqualsTheKeysWrittenOneByOne) {
    const std::vector<foundation::IniLayer::Key> keys = {
        {"Party", "NewPartyCount", "2"}, {"Party", "NewParty1", "19"}, {"Trigger", "Trigger0", "18"}};
    const struct {
        const char* what;
        std::optional<std::string> start;
    } cases[] = {
        {"no file", std::nullopt},
        {"empty", ""},
        {"other sections, CR LF", "[Zeb_Team]\r\nGuardsManCount=1\r\n"},
        {"the keys there, LF, a mark", "\xEF\xBB\xBF[Party]\nNewPartyCount = 1\nNewParty0=18\n"},
        {"no line end at the end", "[Party]\r\nNewPartyCount=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation_test::TempDir dir("ostrel_ini_");
        const fs::path a = dir / "a.ini", b = dir / "b.ini";
        if (c.start) {
            writeBytes(a, *c.start);
            writeBytes(b, *c.start);
        }
        foundation::CollectingReporter reporter;
        foundation::IniLayer ini(reporter);
        const std::optional<std::string> text = ini.TextWithKeys(PathToUtf8(a), keys);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(fs::exists(a), c.start.has_value()) << "nothing is written";
        for (const auto& k : keys) ASSERT_TRUE(ini.WriteString(PathToUtf8(b), k.section, k.key, k.value));
        EXPECT_EQ(*text, readBytes(b));
    }
}

// Checked before anything is written: a key that would break the file, or a file that cannot
// be replaced, gives no text.
TEST(IniTextWithKeys, RefusesWhatCouldNotBeWritten) {
    foundation_test::TempDir dir("ostrel_ini_");
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini(reporter);
    const fs::path file = dir / "r.ini";
    writeBytes(file, "[Party]\r\n");
    EXPECT_FALSE(ini.TextWithKeys(PathToUtf8(file), {{"Party", "A", "1\r\n[X]"}}).has_value());
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(ini.TextWithKeys(PathToUtf8(file), {{"Party", "A", "1"}}).has_value());
    EXPECT_NE(ini.gIniError.find("read-only"), std::string::npos) << ini.gIniError;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(ini.TextWithKeys(PathToUtf8(file), {{"Party", "A", "1"}}), "[Party]\r\nA=1\r\n");
}

} // namespace
