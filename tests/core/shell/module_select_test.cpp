// Module selection: the file dialog, the checks of a choice, the swap back to the previous
// module and the version mark on the module button.

#include <gtest/gtest.h>

#include "core/foundation/ini.h"
#include "core/shell/module_select.h"
#include "tests/core/foundation/temp_dir.h"
#include "tests/apps/ostrel/scripted_dialogs.h"

using foundation_test::TempDir;
using foundation_test::writeBytes;

namespace {

// One row of the caption table: the caption and tool tip the button has now, the module folder and
// version put into the settings, and the caption and tool tip that ModuleButtonCaption must give
// back. In the first row, a bare caption with version 1153 gains "[v1153]" and the tool tip takes
// the bare caption. In the third row there is no module folder, so both texts come back as they
// were.
struct CaptionCase {
    const char* caption;
    const char* toolTip;
    const char* modPath;
    const char* version;
    const char* newCaption;
    const char* newToolTip;
};

class ModuleButtonCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// Only ModPath and ModVersion are set in the settings, so the result can depend on nothing else in
// WorkspaceSettings.
TEST_P(ModuleButtonCaptionTest, BaseCaptionAndVersionMark) {
    const auto& c = GetParam();
    ostrel::WorkspaceSettings s;
    s.ModPath = c.modPath;
    s.ModVersion = c.version;
    const auto r = ostrel::ModuleButtonCaption(c.caption, c.toolTip, s);
    EXPECT_EQ(r.caption, c.newCaption);
    EXPECT_EQ(r.toolTip, c.newToolTip);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleButtonCaptionTest,
    ::testing::Values(
        CaptionCase{"选择Modules", "", "/g/Modules/M/", "1153", "选择Modules[v1153]", "选择Modules"},
        CaptionCase{"选择Modules[v1153]", "选择Modules", "/g/Modules/M/", "", "选择Modules[v]", "选择Modules"},
        CaptionCase{"Select module[v?]", "tip", "", "", "Select module[v?]", "tip"},
        CaptionCase{"选择Modules[v--]", "", "/g/Modules/M/", "--", "选择Modules[v--]", "选择Modules"}));

// The control panel's side, recorded.
struct FakeHost final : ostrel::ModuleSelectHost {
    // loaded is what moduleLoaded reports; the three counters count the calls the selection makes,
    // so the tests can tell a discard apart from a full reload.
    bool loaded = false;
    int discarded = 0, inits = 0, captions = 0;
    // Both pointers are dereferenced by initModulesInfo, so the fixture must set them before any
    // selection runs.
    ostrel::WorkspaceSettings* settings = nullptr;
    foundation::IniLayer* ini = nullptr;
    bool moduleLoaded() const override { return loaded; }
    void discardModule() override {
        ++discarded;
        // A discard clears loaded, so any later moduleLoaded call in the same press sees no
        // module.
        loaded = false;
    }
    // What initModulesInfo does with the folder: take it from the settings INI.
    void initModulesInfo() override {
        ++inits;
        // Reads ModDir back from the INI, so settings.ModPath ends up as whatever
        // cmdSelectMod_Click wrote there.
        settings->ModPath = ini->ReadString(settings->SettingsIniPath, "Modules", "ModDir");
    }
    void updateCmdSelectModCaption() override { ++captions; }
};

// Builds two module folders, A and B, under Game/Modules in a temporary folder, and makes A
// current in both the settings and the INI.
struct ModuleSelectTest : ::testing::Test {
    TempDir dir;
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini{reporter};
    ostrel_test::ScriptedDialogs dialogs;
    ostrel::MessageCatalogue messages;
    ostrel::RecordingPanelLabels labels;
    ostrel::WorkspaceSettings settings;
    FakeHost host;
    std::string modA, modB;

    ModuleSelectTest() {
        // Messages m0 to m37, so an expected dialog text shows which numbered messages it was
        // built from, such as "m12[module.ini]m13".
        for (int n = 0; n <= 37; ++n) messages.gMessages.push_back("m" + std::to_string(n));
        settings.SettingsIniPath = (dir / "ostrel.ini").string();
        modA = makeModule("A");
        modB = makeModule("B");
        settings.ModPath = modA;
        // ModDir starts equal to ModPath, so a reload that reads it without a new choice would
        // land on A again.
        ini.WriteString(settings.SettingsIniPath, "Modules", "ModDir", modA);
        host.settings = &settings;
        host.ini = &ini;
    }
    // Writes a module.ini and a troops.txt into the folder; the NoTroops case shows that a folder
    // without troops.txt is refused. Returns the folder path with a trailing slash.
    std::string makeModule(const std::string& name) {
        const auto folder = dir.path() / "Game" / "Modules" / name;
        std::filesystem::create_directories(folder);
        writeBytes(folder / "module.ini", "works_with_version_max = 1153\r\n");
        writeBytes(folder / "troops.txt", "troopsfile version 1\r\n0 \r\n");
        return folder.string() + "/";
    }
    ostrel::ModuleSelectEnv env() {
        // The last field is the program folder with a slash, which the dialog-start test expects
        // as the fallback start folder.
        return {settings, ini, dialogs, messages, labels, reporter, dir.path().string() + "/"};
    }
    std::string setting(const char* key) { return ini.ReadString(settings.SettingsIniPath, "Modules", key); }
    // Index 0 goes through the file dialog; index 1 swaps to the module stored as lastMod, as the
    // tests below show.
    void select(int index) {
        auto e = env();
        ostrel::cmdSelectMod_Click(e, host, index);
    }
};

TEST_F(ModuleSelectTest, ChoosingAModuleStoresItAndTheOneBefore) {
    dialogs.files = {modB + "module.ini"};
    select(0);
    // Two dialogs are expected: first the message made of m12, "[module.ini]", m13 and m14, then
    // the open-file dialog.
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0].text, "m12[module.ini]m13\r\nm14");
    EXPECT_EQ(dialogs.asked[1].kind, "openFile");
    // starts where the modules are, beside the current one
    EXPECT_EQ(dialogs.asked[1].text, (dir.path() / "Game" / "Modules" / "").string());
    EXPECT_EQ(dialogs.asked[1].title, "Mod Key Files (module.ini)");
    EXPECT_EQ(settings.ModPath, modB);
    EXPECT_EQ(setting("ModDir"), modB);
    EXPECT_EQ(setting("lastMod"), modA);
    EXPECT_EQ(labels.status, "Set ModPath = " + modB);
    // The module label shows only the last folder name, with its slash.
    EXPECT_EQ(labels.modLabel, "B/");
    EXPECT_EQ(host.discarded, 1);
    EXPECT_EQ(host.inits, 1);
    EXPECT_EQ(host.captions, 1);
    EXPECT_TRUE(reporter.reports.empty());
}

// With a module loaded, a "no" to the m10/m11 question stops everything: there is no discard and
// no file dialog, and ModPath stays A.
TEST_F(ModuleSelectTest, ALoadedModuleIsKeptWhenTheUserCancels) {
    host.loaded = true;
    dialogs.answers = {false};
    select(0);
    EXPECT_EQ(dialogs.questions(), std::vector<std::string>{"m10\r\n\r\nm11"});
    EXPECT_EQ(host.discarded, 0);
    EXPECT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(settings.ModPath, modA);
}

struct BadChoice {
    const char* chosen;  // relative to the temp folder; "" = dialog cancelled
    const char* message; // last message box, "" = none after the first
};

class ModuleSelectBadChoiceTest : public ModuleSelectTest, public ::testing::WithParamInterface<BadChoice> {};

// A module is loaded, so the discard count shows that the tables are dropped even though the
// module choice itself fails.
TEST_P(ModuleSelectBadChoiceTest, WrongChoiceDiscardsTheTablesButKeepsTheModule) {
    const auto& c = GetParam();
    host.loaded = true;
    std::filesystem::create_directories(dir / "NoTroops");
    writeBytes(dir / "NoTroops" / "module.ini", "x");
    // For the empty case the scripted dialog gets no file, so the open-file dialog reports a
    // cancel.
    if (*c.chosen) dialogs.files = {(dir / c.chosen).string()};
    select(0);
    EXPECT_EQ(host.discarded, 1);
    EXPECT_EQ(host.inits, 0);
    EXPECT_EQ(settings.ModPath, modA);
    EXPECT_EQ(setting("ModDir"), modA);
    // An empty lastMod shows that a refused or cancelled choice writes nothing to the INI.
    EXPECT_EQ(setting("lastMod"), "");
    const auto msgs = dialogs.messages();
    // A refused choice must end on its refusal text. A cancel shows no further box, so the last
    // message is the info box shown before the dialog.
    EXPECT_EQ(msgs.back(), *c.message ? std::string(c.message) : msgs.front());
}

INSTANTIATE_TEST_SUITE_P(Choices, ModuleSelectBadChoiceTest,
                         ::testing::Values(BadChoice{"", ""},
                                           BadChoice{"Game/Modules/B/troops.txt", "m12[module.ini]m13"},
                                           BadChoice{"Game/Modules/B/Module.ini", "m12[module.ini]m13"},
                                           BadChoice{"NoTroops/module.ini",
                                                     "m12[module.ini]m13\r\nMiss file :troops.txt"}));

// Picking the folder that is already current drops the tables but does not reinit, record lastMod
// or set a status.
TEST_F(ModuleSelectTest, ChoosingTheCurrentModuleOnlyDiscardsTheTables) {
    dialogs.files = {modA + "module.ini"};
    select(0);
    EXPECT_EQ(host.discarded, 1);
    EXPECT_EQ(host.inits, 0);
    EXPECT_EQ(setting("lastMod"), "");
    EXPECT_EQ(labels.status, "");
}

// The first press moves to B and records A as lastMod. Each press of button 1 then swaps the two
// and writes a status marked with "#". Three presses give three discards.
TEST_F(ModuleSelectTest, LastModButtonSwapsBackAndForth) {
    dialogs.files = {modB + "module.ini"};
    select(0);
    select(1);
    EXPECT_EQ(settings.ModPath, modA);
    EXPECT_EQ(setting("ModDir"), modA);
    EXPECT_EQ(setting("lastMod"), modB);
    EXPECT_EQ(labels.status, "Set ModPath = " + modA + "#");
    EXPECT_EQ(labels.modLabel, "A/");
    select(1);
    EXPECT_EQ(settings.ModPath, modB);
    EXPECT_EQ(setting("lastMod"), modA);
    EXPECT_EQ(host.discarded, 3);
    // The dialog was only opened by the first press.
    EXPECT_EQ(dialogs.texts("openFile").size(), 1u);
}

// A press of button 1 with no lastMod stored still drops the loaded tables, but it keeps A and
// shows no message.
TEST_F(ModuleSelectTest, LastModWithoutAPreviousModuleKeepsTheCurrentOne) {
    host.loaded = true;
    select(1);
    EXPECT_EQ(host.discarded, 1);
    EXPECT_EQ(settings.ModPath, modA);
    EXPECT_EQ(host.inits, 0);
    EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace

namespace {

// Without a module, or with its folder gone, the dialog starts in the program folder.
TEST_F(ModuleSelectTest, DialogStartsInTheProgramFolderWhenNoModulesFolderIsThere) {
    // One round has no module folder at all, the other has a folder whose Modules parent does not
    // exist. In both, the dialog must open in the program folder.
    for (const std::string& modPath : {std::string(), (dir / "Gone" / "Modules" / "X").string() + "/"}) {
        settings.ModPath = modPath;
        // Cleared so that asked[1] is the dialog of this round, not of the previous one.
        dialogs.asked.clear();
        select(0);
        ASSERT_EQ(dialogs.asked.size(), 2u) << modPath;
        EXPECT_EQ(dialogs.asked[1].text, dir.path().string() + "/") << modPath;
    }
}

}  // namespace
