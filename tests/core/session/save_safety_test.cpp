// A save that fails, is killed, or meets links: the module is never left with some tables new
// and others old because of a failure, a dated backup is whole or absent, and nothing is
// written outside the module folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/foundation/files.h"
#include "core/session/session.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

const char* const kFiles[] = {"item_kinds1.txt", "troops.txt", "party_templates.txt"};

std::vector<std::string> leftTemporaries(const fs::path& module) {
    std::vector<std::string> left;
    for (const fs::path& d : {module, module / "backup"})
        for (const std::string& n : namesIn(d))
            if (foundation::IsLeftTemporaryName(n)) left.push_back(n);
    return left;
}

// A session over a copied fixture game, opened, with one edit in each table.
struct Edited : SessionSeams {
    Edited() : game(copyFixtureGame(dir)), session(reporter, progress, clock, dialogs, labels, dir / "bin" / "ostrel") {
        fillTestMessages(session.messages);
        module = game / "Modules" / "classic";
        writeBytes(dir / "bin" / "ostrel.ini", "[Modules]\r\nModDir=" + PathToUtf8(module) + "/module.ini\r\n");
        session.initModulesInfo();
        for (const char* f : kFiles) before.push_back(readBytes(module / f));
        session.openData();
        session.items.gItems[0].price = 7;
        session.troops.gTroops[1].name = "Edited_Recruit";
        session.partyTemplates.gPartyTemplates[0].name = "Edited_Party";
        reporter.reports.clear();
    }
    std::vector<std::string> now() const {
        std::vector<std::string> v;
        for (const char* f : kFiles) v.push_back(readBytes(module / f));
        return v;
    }
    std::vector<std::string> reports() const { return reporter.texts(); }
    TempDir dir;
    fs::path game;
    fs::path module;
    EditorSession session;
    std::vector<std::string> before;
};

// The disk fills while the second table is written: all three files stay as they were, no
// backup or temporary file remains, and the report says nothing was saved. The same when a
// table's text cannot be written at all.
TEST(SaveAllOrNone, AFailureOnAnyTableChangesNoModuleFile) {
    struct Case {
        const char* name;
        bool fullDisk;
        const char* said;
    } cases[] = {{"full disk in troops.txt", true, "troops.txt was not saved (cannot write"},
                 {"troop that cannot be written", false, "Nothing was saved: item_kinds1.txt, troops.txt and "
                                                          "party_templates.txt are as they were."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edited e;
        SaveResult s;
        if (c.fullDisk) {
            // Room for the three backups and the new item file, not for the new troop file.
            std::uintmax_t room = 0;
            for (const std::string& b : e.before) room += b.size();
            const auto items = FormatItemFile(e.session.items, e.reporter);
            ASSERT_TRUE(items);
            foundation::DiskSpaceLimit limit(room + items->size() + 10);
            s = e.session.save();
        } else {
            e.session.troops.gTroops[1].id = "trp with blank";
            s = e.session.save();
        }
        EXPECT_FALSE(s.items || s.troops || s.partyTemplates);
        EXPECT_EQ(e.now(), e.before);
        EXPECT_TRUE(namesIn(e.module / "backup").empty()) << ::testing::PrintToString(namesIn(e.module / "backup"));
        EXPECT_TRUE(leftTemporaries(e.module).empty());
        EXPECT_TRUE(containsText(e.reports(), c.said)) << ::testing::PrintToString(e.reports());
        EXPECT_TRUE(containsText(e.reports(), "othing was saved")) << ::testing::PrintToString(e.reports());
    }
}

// A kill between any two file steps of a save: every module file is its old or new version,
// every dated backup holds the whole old file, and the next open removes what was left under
// a temporary name (saying so once); the save after it leaves no temporary file.
TEST(SaveKilled, AtEveryStepNoPartialBackupAndLeftoversGoNextTime) {
    std::vector<std::string> after;
    {
        Edited e;
        ASSERT_TRUE(e.session.save().all());
        after = e.now();
    }
    bool finished = false;
    int step = 0;
    for (; !finished && step < 400; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Edited e;
        {
            foundation::SimulatedKill kill(step);
            e.session.save();
            finished = !kill.happened();
        }
        const std::vector<std::string> files = e.now();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(files[i] == e.before[i] || files[i] == after[i]) << kFiles[i];
        for (const std::string& n : namesIn(e.module / "backup")) {
            if (foundation::IsLeftTemporaryName(n)) continue;
            bool whole = false;
            for (std::size_t i = 0; i < 3; ++i)
                if (n.size() > std::string(kFiles[i]).size() && n.ends_with(kFiles[i]))
                    whole = readBytes(e.module / "backup" / n) == e.before[i];
            EXPECT_TRUE(whole) << n;
        }
        const std::size_t left = leftTemporaries(e.module).size();

        // The next open of the module.
        e.reporter.reports.clear();
        e.session.openData();
        EXPECT_TRUE(leftTemporaries(e.module).empty());
        EXPECT_EQ(containsText(e.reports(), "that an interrupted save left"), left > 0)
            << ::testing::PrintToString(e.reports());
        e.reporter.reports.clear();
        e.session.items.gItems[0].price = 8;
        EXPECT_TRUE(e.session.save().all());
        EXPECT_TRUE(leftTemporaries(e.module).empty());
        EXPECT_FALSE(containsText(e.reports(), "interrupted save")) << ::testing::PrintToString(e.reports());
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(step, 10);
}

// A kill at every file step of a save of the three tables, then the next open: all three
// tables old or all three new, and the report says which. An open of a command that only reads
// says that a save is not finished and changes nothing.
TEST(SaveKilled, TheNextOpenEndsAllOldOrAllNewAndSaysWhich) {
    std::vector<std::string> after;
    {
        Edited e;
        ASSERT_TRUE(e.session.save().all());
        after = e.now();
    }
    bool finished = false;
    int completed = 0;
    for (int step = 0; !finished && step < 400; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Edited e;
        {
            foundation::SimulatedKill kill(step);
            e.session.save();
            finished = !kill.happened();
        }
        const bool journal = fs::exists(e.module / std::string(foundation::kJournalName));
        const std::vector<std::string> left = e.now();

        e.reporter.reports.clear();
        e.session.readOnly = true;
        e.session.openData();
        EXPECT_EQ(e.now(), left);
        EXPECT_EQ(fs::exists(e.module / std::string(foundation::kJournalName)), journal);
        EXPECT_EQ(containsText(e.reports(), "is not finished"), journal) << ::testing::PrintToString(e.reports());

        e.reporter.reports.clear();
        e.session.readOnly = false;
        e.session.openData();
        const std::vector<std::string> files = e.now();
        EXPECT_TRUE(files == e.before || files == after) << "the module is mixed";
        if (journal) {
            ++completed;
            EXPECT_EQ(files, after);
            EXPECT_TRUE(containsText(e.reports(), "The save of item_kinds1.txt, troops.txt and party_templates.txt "
                                                  "interrupted at "))
                << ::testing::PrintToString(e.reports());
            EXPECT_TRUE(containsText(e.reports(), "was completed")) << ::testing::PrintToString(e.reports());
        }
        EXPECT_FALSE(fs::exists(e.module / std::string(foundation::kJournalName)));
        // What the open read is what the files hold.
        EXPECT_EQ(e.session.troops.gTroops[1].name == "Edited_Recruit", files == after);
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(completed, 2);
}

// The one way to save a table marks it saved, and names, for a command's question, the
// changes besides the command's own that the save writes.
TEST(SaveTable, MarksSavedAndNamesTheOtherChanges) {
    Edited e;
    e.session.openData();
    EXPECT_EQ(e.session.unsavedChanges(TableKind::PartyTemplates), "");
    e.session.editPartyTemplate(1, "name", [](PartyTemplateRecord& r) {
        r.name = "Renamed";
        return true;
    });
    e.session.edits.seal();
    e.session.editPartyTemplate(2, "flags", [](PartyTemplateRecord& r) {
        r.flags = "5";
        return true;
    });
    const std::string id1 = e.session.partyTemplates.gPartyTemplates[1].id;
    const std::string id2 = e.session.partyTemplates.gPartyTemplates[2].id;
    EXPECT_EQ(e.session.unsavedChanges(TableKind::PartyTemplates), "name of " + id1 + "; flags of " + id2);
    EXPECT_EQ(e.session.unsavedChanges(TableKind::PartyTemplates, true), "name of " + id1);
    EXPECT_EQ(e.session.unsavedChanges(TableKind::Troops), "");
    const std::string troopsBefore = readBytes(e.module / "troops.txt");

    EXPECT_TRUE(e.session.saveTable(TableKind::PartyTemplates));
    EXPECT_FALSE(e.session.unsaved(TableKind::PartyTemplates));
    EXPECT_EQ(e.session.unsavedChanges(TableKind::PartyTemplates), "");
    EXPECT_NE(readBytes(e.module / "party_templates.txt").find("Renamed"), std::string::npos);
    // Only the table asked for is written.
    EXPECT_EQ(readBytes(e.module / "troops.txt"), troopsBefore);
    EXPECT_EQ(namesIn(e.module / "backup").size(), 1u);
}

std::string makeLink(const fs::path& target, const fs::path& link, bool folder) {
    std::error_code ec;
    if (folder) fs::create_directory_symlink(target, link, ec);
    else fs::create_symlink(target, link, ec);
    return ec ? "symbolic links cannot be made here: " + ec.message() : std::string();
}

// A table file or the backup folder that a link leads out of the module: the save writes
// nothing outside and nothing inside, and names the link and its target. A table file that is
// a link inside the module is saved through it.
TEST(SaveLinks, NothingIsWrittenOutsideTheModule) {
    struct Case {
        const char* name;
        const char* link;
        bool folder;
        bool outside;
    } cases[] = {
        {"troops.txt linked outside", "troops.txt", false, true},
        {"party_templates.txt linked outside", "party_templates.txt", false, true},
        {"backup folder linked outside", "backup", true, true},
        {"troops.txt linked inside", "troops.txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edited e;
        const fs::path away = e.dir / "away";
        fs::create_directories(away);
        const fs::path real = c.outside ? away / (c.folder ? "" : c.link) : e.module / "data" / c.link;
        if (!c.folder) {
            fs::create_directories(real.parent_path());
            fs::rename(e.module / c.link, real);
        }
        if (const std::string why = makeLink(c.folder ? away : real, e.module / c.link, c.folder); !why.empty())
            GTEST_SKIP() << why;
        const SaveResult s = e.session.save();
        if (!c.outside) {
            EXPECT_TRUE(s.all()) << ::testing::PrintToString(e.reports());
            EXPECT_TRUE(fs::is_symlink(e.module / c.link));
            EXPECT_NE(readBytes(real).find("Edited_Recruit"), std::string::npos);
            continue;
        }
        EXPECT_FALSE(s.items || s.troops || s.partyTemplates);
        EXPECT_EQ(e.now(), e.before);
        if (c.folder) EXPECT_TRUE(namesIn(away).empty());
        else EXPECT_EQ(namesIn(away), std::vector<std::string>{c.link});
        const fs::path linkTarget = c.folder ? away : real;
        EXPECT_TRUE(containsText(e.reports(), (e.module / c.link).string() + " is a link to " + linkTarget.string()))
            << ::testing::PrintToString(e.reports());
        EXPECT_TRUE(containsText(e.reports(), "nothing was saved")) << ::testing::PrintToString(e.reports());
    }
}

} // namespace
