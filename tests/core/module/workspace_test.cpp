// The module workspace: path rules, module.ini version, the settings and registry INI files,
// initModulesInfo and ModulesFile.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/module/workspace.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// The platform's separator as text, used to build the paths the code is expected to produce.
const std::string S(1, kPathSeparator);

// fixPath keeps everything up to and including the last separator of either kind; text without one
// comes back unchanged.
TEST(WorkspacePaths, FixPathKeepsTheFolderPart) {
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"D:\\Game\\Modules\\MyMod\\module.ini", "D:\\Game\\Modules\\MyMod\\"},
             {"D:\\Game\\Modules\\MyMod\\", "D:\\Game\\Modules\\MyMod\\"},
             {"/games/kest/Modules/my/module.ini", "/games/kest/Modules/my/"},
             {"C:\\a/b\\c.txt", "C:\\a/b\\"},
             {"abc", "abc"},
             {"", ""}}) {
        EXPECT_EQ(fixPath(in), out) << in;
    }
}

struct FolderCase {
    std::string modPath;
    std::optional<std::string> modName;
    std::string kestHome;
};

// KestHomeOf needs a folder named exactly Modules and returns the text before it, otherwise empty;
// ModNameOf takes the text after the first Modules match and the character following it, and
// without a match drops the first 7 characters, so 18-character /srv/mods/classic/ leaves 11;
// too-short text gives nullopt.
TEST(WorkspacePaths, ModNameAndGameFolderWithEitherSeparator) {
    for (const FolderCase& c : std::vector<FolderCase>{
             {"D:\\Game\\Modules\\MyMod\\", "MyMod\\", "D:\\Game\\"},
             {"/home/u/Kest/Modules/MyMod/", "MyMod/", "/home/u/Kest/"},
             {"D:\\Game/Modules\\MyMod/", "MyMod/", "D:\\Game/"},
             // "Modules" as part of a name is no game folder; the name still follows it.
             {"/x/MyModules/y/", "y/", ""},
             {"/x/ModulesFolder/Modules/y/", "older/Modules/y/", "/x/ModulesFolder/"},
             {"/srv/mods/classic/", "ds/classic/", ""}, // no "Modules": the last (length - 7)
             {"", std::nullopt, ""},
             {"abc", std::nullopt, ""}}) {
        EXPECT_EQ(ModNameOf(c.modPath), c.modName) << c.modPath;
        EXPECT_EQ(KestHomeOf(c.modPath), c.kestHome) << c.modPath;
    }
}

TEST(WorkspacePaths, SettingsIniIsNamedAfterTheProgram) {
    // With the platform's separator throughout, also where the folder was given with "/".
    const auto native = [](std::string p) {
        for (char& c : p)
            if (c == '/') c = kPathSeparator;
        return p;
    };
    EXPECT_EQ(SettingsIniPathFor(fs::path("/opt/ostrel/bin/ostrel")), native("/opt/ostrel/bin/ostrel.ini"));
    EXPECT_EQ(SettingsIniPathFor(fs::path("/opt/ostrel/Ostrel.exe")), native("/opt/ostrel/Ostrel.ini"));
}

// FileExists is true only for an existing regular file, not for a folder, a missing name or empty
// text.
TEST(WorkspaceFiles, FileExistsOnlyForFiles) {
    TempDir dir;
    writeBytes(dir / "a.txt", "x");
    EXPECT_TRUE(FileExists(PathToUtf8(dir / "a.txt")));
    EXPECT_FALSE(FileExists(PathToUtf8(dir.path())));
    EXPECT_FALSE(FileExists(PathToUtf8(dir / "b.txt")));
    EXPECT_FALSE(FileExists(""));
}

// Key matching ignores case and needs the whole key, so works_with_version_max_x is passed over; a
// key without = gives --, as a missing module.ini does, while a file lacking the key gives empty
// text; quotes are dropped, blanks trimmed and the value returned in lower case up to the next =.
TEST(WorkspaceFiles, ReadModuleVersionFindsTheKey) {
    struct Case {
        const char* moduleIni; // nullptr: no module.ini
        const char* version;
    };
    for (const Case& c :
         {Case{"Works_With_Version_Max = 1153\r\n", "1153"},
          Case{"# a, b\r\nworks_with_version_min = 1000\r\n  works_with_version_max=1170 \r\n", "1170"},
          Case{"works_with_version_max_x = 5\r\n", ""},
          Case{"works_with_version_max_x = 5\nworks_with_version_max = 7\n", "7"},
          Case{"works_with_version_max\r\n", "--"},
          Case{"\"works_with_version_max = 9, quoted\"\r\n", "9, quoted"},
          Case{"WORKS_WITH_VERSION_MAX = ABC = 4\r\n", "abc"}, Case{"", ""}, Case{nullptr, "--"}}) {
        TempDir dir;
        if (c.moduleIni) writeBytes(dir / "module.ini", c.moduleIni);
        WorkspaceSettings s;
        s.ModPath = dir.dirText();
        EXPECT_EQ(ReadModuleVersion(s), c.version) << (c.moduleIni ? c.moduleIni : "(none)");
    }
}

// ReadFirstField skips a UTF-8 byte-order mark, trims blanks, stops at a comma or line end outside
// quotes and drops the quotes; an empty file yields empty text, a missing file nullopt.
TEST(WorkspaceFiles, TheFirstFieldOfATextFile) {
    struct Case {
        const char* text;
        const char* field;
    };
    for (const Case& c : {Case{"en", "en"}, Case{"  cns , x\r\n", "cns"}, Case{"\"a,b\",c", "a,b"},
                          Case{"\xEF\xBB\xBF"
                               "de\r\nfr",
                               "de"},
                          Case{"", ""}}) {
        TempDir dir;
        writeBytes(dir / "language.txt", c.text);
        EXPECT_EQ(ReadFirstField(PathToUtf8(dir / "language.txt")), std::optional<std::string>(c.field))
            << c.text;
    }
    EXPECT_EQ(ReadFirstField("/no/such/language.txt"), std::nullopt);
}

// --- initModulesInfo ---------------------------------------------------------------------------

// A copied game folder, a program file in its own folder and a settings INI that names the
// classic module.
struct Installed {
    // The program file sits in bin, so the settings INI is bin/ostrel.ini; modPath ends in a
    // separator as the workspace stores it, and the dream-team hook only counts its calls.
    Installed() : game(copyFixtureGame(dir)) {
        env.env.programFile = dir / "bin" / "ostrel";
        fs::create_directories(dir / "bin");
        settingsIni = PathToUtf8(dir / "bin" / "ostrel.ini");
        modPath = PathToUtf8(game / "Modules" / "classic") + S;
        env.env.loadDreamTeam = [this] { ++dreamTeamLoads; };
    }
    // Tests pass either the module.ini path or the bare folder; both lead to the same ModPath.
    void chooseModule(const std::string& moduleIni) {
        writeBytes(dir / "bin" / "ostrel.ini", "[Modules]\r\nModDir=" + moduleIni + "\r\n");
    }
    std::string registry() const { return readBytes(fs::path(modPath + "Ostrel_Mod.ini")); }
    TempDir dir;
    fs::path game;
    TestEnv env;
    std::string settingsIni;
    std::string modPath;
    int dreamTeamLoads = 0;
};

// Section and key names of an INI text, in file order ("[s]" for a section line).
std::vector<std::string> iniSkeleton(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        // Lines may end in LF or CR LF: the CR is dropped, empty lines skipped, and a key is cut
        // at its first =, so separator lines without = stay whole.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line[0] == '[' ? line : line.substr(0, line.find('=')));
        start = end + 1;
    }
    return out;
}

// A first run fills the workspace fields from the chosen module and its game folder, writes
// KestHome and Language back to the settings INI and creates the registry with a fixed section and
// key layout; no dream team loads because the registry is new.
TEST(WorkspaceInit, FillsTheWorkspaceAndCreatesTheRegistry) {
    Installed in;
    in.chooseModule(in.modPath + "module.ini");
    initModulesInfo(in.env.env);
    EXPECT_TRUE(in.env.reports().empty()) << ::testing::PrintToString(in.env.reports());
    const WorkspaceSettings& s = in.env.settings;
    EXPECT_EQ(s.SettingsIniPath, in.settingsIni);
    EXPECT_EQ(s.ModPath, in.modPath);
    EXPECT_EQ(s.ModName, "classic" + S);
    EXPECT_EQ(s.RegistryIniPath, in.modPath + "Ostrel_Mod.ini");
    EXPECT_EQ(s.ModVersion, "1153");
    EXPECT_EQ(s.KestHome, PathToUtf8(in.game) + S);
    EXPECT_EQ(s.Language, "en");
    EXPECT_EQ(in.env.labels.status, "Set ModPath = " + in.modPath + "#");
    EXPECT_EQ(in.env.labels.modLabel, "classic" + S);
    EXPECT_EQ(in.env.ini.ReadString(in.settingsIni, "Modules", "KestHome"), s.KestHome);
    EXPECT_EQ(in.env.ini.ReadString(in.settingsIni, "Main", "Language"), "en");
    EXPECT_EQ(in.dreamTeamLoads, 0);

    std::vector<std::string> expected = {"[common]",
                                         "initTime",
                                         "updateTime",
                                         "updateCount",
                                         "###.Separate.Line.###",
                                         "[Party]",
                                         "NewPartyCount",
                                         "NewParty0",
                                         "NewPartyTriggers0",
                                         "###.Separate.Line.###",
                                         "[Item]",
                                         "NewItemCount",
                                         "NewItem0",
                                         "NewItemName0",
                                         "###.Separate.Line.###",
                                         "[Troop]",
                                         "NewTroopCount",
                                         "###.Separate.Line.###",
                                         "[Zeb_Team]",
                                         "GuardsManCount",
                                         "GuardsManTriggerId"};
    // Both Zeb_Team sections list 100 numbered keys after their count keys.
    for (int i = 0; i < 100; ++i)
        expected.push_back("GuardsMan_" + std::to_string(i));
    expected.insert(expected.end(), {"###.Separate.Line.###", "[Zeb_Team2]", "reinforcementsCount"});
    for (int i = 0; i < 100; ++i)
        expected.push_back("reinforcements_" + std::to_string(i));
    expected.insert(expected.end(), {"###.Separate.Line.###", "[mod_Test]", "more-arrow", "more-food"});
    EXPECT_EQ(iniSkeleton(in.registry()), expected);

    const std::string reg = s.RegistryIniPath;
    // initTime comes from the test clock, and new party and guard slots start as -1 and 0.
    EXPECT_EQ(in.env.ini.ReadString(reg, "common", "initTime"), "2024-01-31 13:05:09");
    EXPECT_EQ(in.env.ini.ReadString(reg, "Party", "NewParty0"), "-1");
    EXPECT_EQ(in.env.ini.ReadString(reg, "Zeb_Team2", "###.Separate.Line.###", 1000),
              "#########.#########.#########.Mod Tester/Mod测试");
    EXPECT_EQ(in.env.ini.ReadString(reg, "Zeb_Team", "GuardsMan_99"), "0");
}

// The second run, five hours later, finds the registry present: its bytes stay unchanged, not even
// a time is rewritten, and the dream team loads once.
TEST(WorkspaceInit, ASecondRunLoadsTheDreamTeamAndLeavesTheRegistryAlone) {
    Installed in;
    in.chooseModule(in.modPath);
    initModulesInfo(in.env.env);
    const std::string first = in.registry();
    in.env.clock.set(fixedTime() + std::chrono::hours(5));
    initModulesInfo(in.env.env);
    EXPECT_EQ(in.registry(), first);
    EXPECT_EQ(in.dreamTeamLoads, 1);
}

// Without ModDir in the settings INI the status shows an empty path, initModulesInfo adds one
// report and the module label stays empty.
TEST(WorkspaceInit, WithoutAModuleFolderItStopsWithAReport) {
    Installed in;
    initModulesInfo(in.env.env);
    EXPECT_EQ(in.env.labels.status, "Set ModPath = #");
    ASSERT_EQ(in.env.reporter.reports.size(), 1u);
    EXPECT_EQ(in.env.reporter.reports[0].procedure, "initModulesInfo");
    EXPECT_EQ(in.env.settings.ModName, "");
    EXPECT_EQ(in.env.labels.modLabel, "");
}

// The first start of an unpacked release: no module chosen yet, the demo game beside the program.
TEST(WorkspaceInit, TheFirstStartOpensTheDemoShippedBesideTheProgram) {
    // The demo's module folder is renamed Demo; the first run finds it under bin/demo and records
    // it as ModDir.
    Installed in;
    const fs::path demo = in.dir / "bin" / "demo";
    fs::copy(in.game, demo, fs::copy_options::recursive);
    fs::rename(demo / "Modules" / "classic", demo / "Modules" / "Demo");
    initModulesInfo(in.env.env);
    const std::string demoModule = PathToUtf8(demo / "Modules" / "Demo") + S;
    EXPECT_TRUE(in.env.reports().empty()) << ::testing::PrintToString(in.env.reports());
    EXPECT_EQ(in.env.settings.ModPath, demoModule);
    EXPECT_EQ(in.env.settings.KestHome, PathToUtf8(demo) + S);
    EXPECT_EQ(in.env.ini.ReadString(in.settingsIni, "Modules", "ModDir"), demoModule);

    // A module the user chose later is kept: the demo is only the first start's choice.
    in.chooseModule(in.modPath);
    initModulesInfo(in.env.env);
    EXPECT_EQ(in.env.settings.ModPath, in.modPath);
}

// Without language.txt in the game folder the stored Language is kept, but report 53 ends the run
// before the module label is set.
TEST(WorkspaceInit, AMissingLanguageFileKeepsTheStoredLanguage) {
    Installed in;
    fs::remove(in.game / "language.txt");
    writeBytes(in.dir / "bin" / "ostrel.ini",
               "[Modules]\r\nModDir=" + in.modPath + "\r\n[Main]\r\nLanguage=cnt\r\n");
    initModulesInfo(in.env.env);
    EXPECT_EQ(in.env.settings.Language, "cnt");
    EXPECT_EQ(in.env.settings.KestHome, PathToUtf8(in.game) + S);
    ASSERT_EQ(in.env.reporter.reports.size(), 1u);
    EXPECT_EQ(in.env.reporter.reports[0].number, "53");
    EXPECT_EQ(in.env.labels.modLabel, ""); // the last step did not run
}

// A module outside any Modules folder has no game folder, so no language is found even though the
// settings INI holds one.
TEST(WorkspaceInit, AFolderOutsideTheGameHasNoGameFolder) {
    Installed in;
    const fs::path loose = in.dir / "loose" / "classic";
    // Copied to a new folder: MinGW's std::filesystem refuses to copy into an existing one.
    fs::create_directories(loose.parent_path());
    fs::copy(in.game / "Modules" / "classic", loose, fs::copy_options::recursive);
    writeBytes(in.dir / "bin" / "ostrel.ini",
               "[Modules]\r\nModDir=" + PathToUtf8(loose) + S + "\r\n[Main]\r\nLanguage=en\r\n");
    initModulesInfo(in.env.env);
    EXPECT_TRUE(in.env.reports().empty()) << ::testing::PrintToString(in.env.reports());
    EXPECT_EQ(in.env.settings.KestHome, "");
    EXPECT_EQ(in.env.settings.Language, "");
    // The display names are then not found, which marks them missing.
    ModulesFile(in.env.env, "troops.csv");
    EXPECT_TRUE(in.env.csvMissing);
}

// LocateModule fills ModPath, KestHome, Language and ModVersion from the module folder alone and
// creates no registry; a given game folder and language replace the found ones, and neither call
// reports.
TEST(LocateModule, FindsTheGameFolderWithoutTouchingAnyFile) {
    TempDir dir;
    const fs::path game = copyFixtureGame(dir);
    const std::string module = PathToUtf8(game / "Modules" / "newer");
    WorkspaceSettings s;
    foundation::CollectingReporter reporter;
    LocateModule(s, module, "", "", reporter);
    EXPECT_EQ(s.ModPath, module + S);
    EXPECT_EQ(s.KestHome, PathToUtf8(game) + S);
    EXPECT_EQ(s.Language, "en");
    EXPECT_EQ(s.ModVersion, "1153");
    EXPECT_FALSE(fs::exists(game / "Modules" / "newer" / "Ostrel_Mod.ini"));

    LocateModule(s, module, PathToUtf8(dir / "elsewhere"), "cns", reporter);
    EXPECT_EQ(s.KestHome, PathToUtf8(dir / "elsewhere") + S);
    EXPECT_EQ(s.Language, "cns");
    EXPECT_TRUE(reporter.reports.empty());
}

// --- ModulesFile -----------------------------------------------------------------------------

TEST(ModuleFilePaths, CsvFilesLieInALanguageFolder) {
    // Names holding .csv go to a languages folder named after Language: the game folder's for cns
    // and zh-hk, the module's for cn_s and the upper-case ZH-HK; a .txt name, and with en an
    // upper-case .CSV name, stay in the module folder.
    TestEnv t;
    t.settings.ModPath = "/g/Modules/m" + S;
    t.settings.KestHome = "/g" + S;
    struct Case {
        const char* language;
        const char* name;
        std::string path;
    };
    for (const Case& c :
         {Case{"cns", "troops.csv", "/g" + S + "languages" + S + "cns" + S + "troops.csv"},
          Case{"cn_s", "troops.csv", "/g/Modules/m" + S + "languages" + S + "cn_s" + S + "troops.csv"},
          Case{"ZH-HK", "a.csv.bak", "/g/Modules/m" + S + "languages" + S + "ZH-HK" + S + "a.csv.bak"},
          Case{"zh-hk", "x.csv", "/g" + S + "languages" + S + "zh-hk" + S + "x.csv"},
          Case{"cn_s", "troops.txt", "/g/Modules/m" + S + "troops.txt"},
          Case{"en", "TROOPS.CSV", "/g/Modules/m" + S + "TROOPS.CSV"}}) {
        t.settings.Language = c.language;
        EXPECT_EQ(ModulesFile(t.env, c.name), c.path) << c.language << " " << c.name;
    }
}

// A missing file is reported and its path still returned; a missing csv also sets csvMissing and
// brings its own message.
TEST(ModuleFilePaths, MissingFilesAreReportedAndTheirPathReturned) {
    TempDir dir;
    TestEnv t(dir.dirText());
    t.settings.KestHome = dir.dirText();
    t.settings.Language = "en";
    EXPECT_EQ(ModulesFile(t.env, "troops.txt"), dir.dirText() + "troops.txt");
    EXPECT_FALSE(t.csvMissing);
    ModulesFile(t.env, "item_kinds.csv");
    EXPECT_TRUE(t.csvMissing);
    EXPECT_EQ(
        t.reports(),
        (std::vector<std::string>{
            "Functions:ModulesFile, Err.Number=0 : Error=Can not found Modules File [troops.txt] !",
            "Functions:ModulesFile, Err.Number=0 : "
            "Error=在Modules的languages目录下，找不到对应的CSV文件，请检查你的语言包的安装是否正确 ! "}));
}

} // namespace
