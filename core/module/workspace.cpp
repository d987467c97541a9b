/*
 * Finds the module the program works on and the files around it. initModulesInfo reads the module
 * folder from the settings INI, or takes the shipped demo on a first start, and derives from it
 * the name, registry INI path, version, game home and language in env.settings, writing the
 * registry INI's first content when it is absent. LocateModule fills the same settings from
 * folders it is given and touches no INI. ModulesFile resolves a file name against these settings,
 * running initModulesInfo first while ModPath is empty; CSV names are looked up in language
 * folders.
 */
#include "core/module/workspace.h"

#include <string>
#include <system_error>

#include "core/foundation/files.h"
#include "core/foundation/text.h"

namespace ostrel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kModules = "Modules";
constexpr const char* kRegistryIniName = "Ostrel_Mod.ini";

// A folder the user gave or the settings INI holds, with the platform's separator throughout:
// Windows takes "/" as well, but a path shown to the user mixing both kinds reads as wrong.
std::string nativeSeparators(std::string path) {
    // Where the separator already is "/", the path passes unchanged.
    if constexpr (kPathSeparator != '/')
        for (char& c : path)
            if (c == '/') c = kPathSeparator;
    return path;
}

std::string withFinalSeparator(std::string_view dir) {
    std::string out = nativeSeparators(std::string(dir));
    // An empty folder stays empty rather than becoming a bare separator.
    if (!out.empty() && !foundation::IsSeparator(out.back())) out += kPathSeparator;
    return out;
}

// Fields of a text file, the way the program reads "a field" of a text file: leading blanks
// skipped; a field ends at a comma or the end of its line; one starting with a double quote
// runs to the closing quote (commas included) and loses the quotes. Trailing blanks of an
// unquoted field are dropped.
class FieldReader {
  public:
    // A leading UTF-8 byte order mark is skipped, so it never becomes part of the first field.
    explicit FieldReader(std::string_view text) : t_(text) {
        if (t_.size() >= 3 && t_.substr(0, 3) == "\xEF\xBB\xBF") t_.remove_prefix(3);
    }
    bool atEnd() const { return i_ >= t_.size(); }
    std::string next() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t'))
            ++i_;
        std::string field;
        if (i_ < t_.size() && t_[i_] == '"') {
            // An unclosed quote takes the rest of the text, line ends included; a closed one may
            // also span lines, since the search does not stop at a line end.
            const std::size_t close = t_.find('"', i_ + 1);
            const std::size_t end = close == std::string_view::npos ? t_.size() : close;
            field.assign(t_.substr(i_ + 1, end - i_ - 1));
            i_ = close == std::string_view::npos ? t_.size() : close + 1;
            // Whatever stands between the closing quote and the next comma or line end is
            // not part of any field.
            while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '\r' && t_[i_] != '\n')
                ++i_;
        } else {
            const std::size_t start = i_;
            while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '\r' && t_[i_] != '\n')
                ++i_;
            std::string_view f = t_.substr(start, i_ - start);
            while (!f.empty() && (f.back() == ' ' || f.back() == '\t'))
                f.remove_suffix(1);
            field.assign(f);
        }
        // One separator is consumed: a comma, CR LF, a lone CR or a lone LF, so a line end ends a
        // field just as a comma does and an empty line yields an empty field.
        if (i_ < t_.size()) {
            if (t_[i_] == ',') {
                ++i_;
            } else if (t_[i_] == '\r') {
                ++i_;
                if (i_ < t_.size() && t_[i_] == '\n') ++i_;
            } else {
                ++i_; // LF
            }
        }
        return field;
    }

  private:
    std::string_view t_;
    std::size_t i_ = 0;
};

std::string lowerTrimmed(std::string_view s) {
    return foundation::ToLowerAscii(foundation::TrimBlanks(s));
}

} // namespace

// Keeps everything up to and including the last separator. Example: "C:\a\b.ini" gives "C:\a\"; a
// path without a separator comes back whole.
std::string fixPath(std::string_view path) {
    const std::size_t p = foundation::LastSeparator(path);
    if (p == std::string_view::npos) return std::string(path);
    return std::string(path.substr(0, p + 1));
}

bool FileExists(std::string_view path) {
    if (path.empty()) return false;
    try {
        std::error_code ec;
        // Any exception from the conversion or the query counts as no file.
        return fs::is_regular_file(PathFromUtf8(path), ec);
    } catch (...) {
        return false;
    }
}

// Example: program "C:\tools\ed.exe" gives "C:\tools\ed.ini".
std::string SettingsIniPathFor(const fs::path& programFile) {
    return withFinalSeparator(PathToUtf8(programFile.parent_path())) + PathToUtf8(programFile.stem()) +
           ".ini";
}

std::optional<std::string> ModNameOf(std::string_view modPath) {
    const std::size_t p0 = modPath.find(kModules);
    // 1-based position p (0 when absent); the name is the last (length - p - 7) characters.
    const std::int64_t p = p0 == std::string_view::npos ? 0 : static_cast<std::int64_t>(p0) + 1;
    const std::int64_t count = static_cast<std::int64_t>(modPath.size()) - p - 7;
    if (count < 0) return std::nullopt;
    return std::string(modPath.substr(modPath.size() - static_cast<std::size_t>(count)));
}

// Cuts the path at the first "Modules" that stands as a whole element, with a separator on each
// side. Example: "D:\G\Modules\Native\" gives "D:\G\". A path where no such element occurs gives
// "".
std::string KestHomeOf(std::string_view modPath) {
    for (std::size_t p = modPath.find(kModules); p != std::string_view::npos;
         p = modPath.find(kModules, p + 1)) {
        const std::size_t after = p + kModules.size();
        if (p >= 1 && foundation::IsSeparator(modPath[p - 1]) && after < modPath.size() &&
            foundation::IsSeparator(modPath[after]))
            return std::string(modPath.substr(0, p));
    }
    return {};
}

// A missing or unreadable file gives nullopt; an empty one gives "".
std::optional<std::string> ReadFirstField(std::string_view path) {
    auto bytes = foundation::ReadFileBytes(PathFromUtf8(path));
    if (!bytes) return std::nullopt;
    FieldReader reader(*bytes);
    return reader.next();
}

std::string ReadModuleVersion(const WorkspaceSettings& settings) {
    constexpr std::string_view key = "works_with_version_max";
    auto bytes = foundation::ReadFileBytes(PathFromUtf8(settings.ModPath + "module.ini"));
    if (!bytes) return "--";
    FieldReader reader(*bytes);
    while (!reader.atEnd()) {
        const std::string field = reader.next();
        // First a cheap prefix test on the field, then the text before "=" must be the whole key.
        // A matching field without "=" ends the search with "--".
        if (lowerTrimmed(std::string_view(field).substr(0, key.size())) != key) continue;
        const std::size_t eq = field.find('=');
        if (eq == std::string::npos) return "--";
        if (lowerTrimmed(std::string_view(field).substr(0, eq)) != key) continue;
        std::string_view second = std::string_view(field).substr(eq + 1);
        // The value runs to any further "="; since fields also end at commas, it stops at one too.
        // Example: "works_with_version_max = 1172" gives "1172".
        second = second.substr(0, second.find('='));
        return lowerTrimmed(second);
    }
    // "" means module.ini was read but held no such key; "--" means it could not be read.
    return "";
}

bool WriteRegistryIniFirstContent(foundation::IniLayer& ini, const std::string& path,
                                  const foundation::Clock& clock) {
    // Key by key: each key lands at the end of its section and each section is appended when
    // its first key is written, which gives the file its fixed order.
    auto put = [&](const char* section, std::string key, std::string value) {
        return ini.WriteString(path, section, key, value);
    };
    // Each section ends with this key, whose value is a divider line.
    const char* sep = "###.Separate.Line.###";
    bool ok =
        put("common", "initTime", foundation::FormatDateTime(clock.now())) &&
        put("common", "updateTime", "--") && put("common", "updateCount", "0") &&
        put("common", sep, "#########.#########.#########.Party/部队") &&
        put("Party", "NewPartyCount", "0") && put("Party", "NewParty0", "-1") &&
        put("Party", "NewPartyTriggers0", "-1") &&
        put("Party", sep, "#########.#########.#########.Item/物品") && put("Item", "NewItemCount", "0") &&
        put("Item", "NewItem0", "-1") && put("Item", "NewItemName0", "0") &&
        put("Item", sep, "#########.#########.#########.Troop/兵种") && put("Troop", "NewTroopCount", "0") &&
        put("Troop", sep, "#########.#########.#########.GuardsMan/近卫兵") &&
        put("Zeb_Team", "GuardsManCount", "0") && put("Zeb_Team", "GuardsManTriggerId", "0");
    // The && chain and these loops stop at the first write that fails, and the whole call then
    // gives false.
    for (int i = 0; ok && i < 100; ++i)
        ok = put("Zeb_Team", "GuardsMan_" + std::to_string(i), "0");
    ok = ok && put("Zeb_Team", sep, "#########.#########.#########.reinforcements/DreamTeam/梦之队") &&
         put("Zeb_Team2", "reinforcementsCount", "0");
    for (int i = 0; ok && i < 100; ++i)
        ok = put("Zeb_Team2", "reinforcements_" + std::to_string(i), "0");
    ok = ok && put("Zeb_Team2", sep, "#########.#########.#########.Mod Tester/Mod测试") &&
         put("mod_Test", "more-arrow", "0") && put("mod_Test", "more-food", "0");
    return ok;
}

void initModulesInfo(ModuleEnv& env) {
    WorkspaceSettings& s = env.settings;
    auto fail = [&](int number, const std::string& description) {
        logErr(env.reporter, "Functions", "initModulesInfo", number, description);
    };
    try {
        s.SettingsIniPath = env.programFile.empty() ? std::string() : SettingsIniPathFor(env.programFile);
        // fixPath drops whatever follows the last separator, so a ModDir is only kept whole when
        // it ends in one.
        s.ModPath = nativeSeparators(fixPath(env.ini.ReadString(s.SettingsIniPath, "Modules", "ModDir", 250)));
        if (s.ModPath.empty() && !s.SettingsIniPath.empty()) {
            // The first start: the demo game shipped beside the program is the module to open,
            // so a new user sees a module instead of an error.
            const std::string demo = fixPath(s.SettingsIniPath) + std::string(kShippedDemoModule);
            // The demo is taken only when both files exist and the INI accepts the write;
            // otherwise ModPath stays empty and the name step below reports it.
            if (FileExists(demo + "module.ini") && FileExists(demo + "troops.txt") &&
                env.ini.WriteString(s.SettingsIniPath, "Modules", "ModDir", demo))
                s.ModPath = demo;
        }
        env.labels.SetStatusText("Set ModPath = " + s.ModPath + "#");

        // Before a module was ever chosen ModPath is empty: this step fails and is reported.
        auto name = ModNameOf(s.ModPath);
        if (!name) {
            fail(5, "Invalid procedure call or argument (no module folder set)");
            return;
        }
        s.ModName = *name;
        s.RegistryIniPath = s.ModPath + kRegistryIniName;
        s.Language = env.ini.ReadString(s.SettingsIniPath, "Main", "Language");
        // A language from the settings INI that is refused is dropped.
        if (!s.Language.empty() &&
            !foundation::AcceptLanguageCode(s.Language, s.SettingsIniPath, env.reporter, "initModulesInfo"))
            s.Language.clear();
        s.ModVersion = ReadModuleVersion(s);

        if (FileExists(s.RegistryIniPath)) {
            // An existing registry INI is never rewritten; the dream-team hook runs only when one
            // is set.
            if (env.loadDreamTeam) env.loadDreamTeam();
        } else if (!WriteRegistryIniFirstContent(env.ini, s.RegistryIniPath, env.clock)) {
            fail(foundation::err::PathFileAccess, env.ini.gIniError);
            return;
        }

        const std::string home = KestHomeOf(s.ModPath);
        // Without a game home no language is kept, even one read from the settings INI.
        if (home.empty()) {
            s.KestHome.clear();
            s.Language.clear();
        } else {
            s.KestHome = home;
            if (!s.SettingsIniPath.empty() &&
                !env.ini.WriteString(s.SettingsIniPath, "Modules", "KestHome", s.KestHome)) {
                fail(foundation::err::PathFileAccess, env.ini.gIniError);
                return;
            }
            // The game's language.txt overrides the settings INI's language and is written back to
            // it below.
            auto language = ReadFirstField(s.KestHome + "language.txt");
            if (!language) {
                fail(foundation::err::FileNotFound,
                     std::string(foundation::ErrorDescription(foundation::err::FileNotFound)) + " (" +
                         s.KestHome + "language.txt)");
                return;
            }
            if (!foundation::AcceptLanguageCode(*language, s.KestHome + "language.txt", env.reporter,
                                                "initModulesInfo")) {
                // Every early return in this block skips the module label as well.
                s.Language.clear();
                return;
            }
            s.Language = *language;
            if (!s.SettingsIniPath.empty() &&
                !env.ini.WriteString(s.SettingsIniPath, "Main", "Language", s.Language)) {
                fail(foundation::err::PathFileAccess, env.ini.gIniError);
                return;
            }
        }
    } catch (const std::exception& e) {
        fail(foundation::err::PathFileAccess, e.what());
        return;
    }
    // The label is set only after all the steps above succeed, and its failure is ignored.
    try {
        env.labels.SetModLabel(s.ModName);
    } catch (...) {
        // Showing the name is a courtesy; a failure here changes nothing.
    }
}

void LocateModule(WorkspaceSettings& settings, std::string_view moduleDir, std::string_view gameDir,
                  std::string_view language, foundation::Reporter& reporter) {
    // Everything is reset first, so fields not set below, SettingsIniPath among them, stay empty.
    settings = WorkspaceSettings{};
    settings.ModPath = withFinalSeparator(moduleDir);
    settings.ModName = ModNameOf(settings.ModPath).value_or(std::string());
    settings.RegistryIniPath = settings.ModPath + kRegistryIniName;
    settings.ModVersion = ReadModuleVersion(settings);
    // With no game folder given, the home is derived from the module path as in initModulesInfo.
    settings.KestHome = gameDir.empty() ? KestHomeOf(settings.ModPath) : withFinalSeparator(gameDir);
    if (!language.empty()) {
        if (foundation::AcceptLanguageCode(language, "--language", reporter, "LocateModule"))
            settings.Language = std::string(language);
    } else if (!settings.KestHome.empty()) {
        auto found = ReadFirstField(settings.KestHome + "language.txt");
        if (found) {
            if (foundation::AcceptLanguageCode(*found, settings.KestHome + "language.txt", reporter,
                                               "LocateModule"))
                settings.Language = *found;
        } else {
            logErr(reporter, "Functions", "LocateModule", foundation::err::FileNotFound,
                   std::string(foundation::ErrorDescription(foundation::err::FileNotFound)) + " (" +
                       settings.KestHome + "language.txt)");
        }
    }
}

std::vector<std::string> CsvFileCandidates(const WorkspaceSettings& s, std::string_view fileName) {
    const std::string below =
        std::string("languages") + kPathSeparator + s.Language + kPathSeparator + std::string(fileName);
    // For "cn_s" and "ZH-HK" only the module's own folder is tried; otherwise the game folder
    // comes first. Example: Language "en" and "x.csv" give KestHome + "languages\en\x.csv", then
    // ModPath + the same.
    const bool ownLanguages = s.Language == "cn_s" || s.Language == "ZH-HK";
    std::vector<std::string> out{(ownLanguages ? s.ModPath : s.KestHome) + below};
    // A module may carry its own language folder; the game folder's files come first.
    if (!ownLanguages && !s.ModPath.empty()) out.push_back(s.ModPath + below);
    return out;
}

std::string ModulesFile(ModuleEnv& env, std::string_view fileName) {
    try {
        if (env.settings.ModPath.empty()) initModulesInfo(env);
        const WorkspaceSettings& s = env.settings;
        // A name holding ".csv" anywhere, such as "a.csv.bak", is treated as CSV.
        const bool csv = fileName.find(".csv") != std::string_view::npos;
        if (!csv) {
            std::string path = s.ModPath + std::string(fileName);
            // A missing file is reported, but its path is still returned for the caller's own open
            // to fail on.
            if (!FileExists(path))
                logErr(env.reporter, "Functions", "ModulesFile", "0",
                       "Can not found Modules File [" + std::string(fileName) + "] !");
            return path;
        }
        const std::vector<std::string> candidates = CsvFileCandidates(s, fileName);
        // A language code that is no folder name was refused where it was read; no CSV is read.
        if (foundation::IsLanguageCode(s.Language))
            for (const std::string& path : candidates)
                if (FileExists(path)) return path;
        // The flag is set and the first candidate returned, so callers get a path even when none
        // exists.
        env.gCsvMissing = true;
        logErr(env.reporter, "Functions", "ModulesFile", "0",
               env.messages.text(
                   "Workspace_Messages", "csvMissing",
                   "在Modules的languages目录下，找不到对应的CSV文件，请检查你的语言包的安装是否正确 ! "));
        return candidates.front();
    } catch (const std::exception& e) {
        logErr(env.reporter, "Functions", "ModulesFile", foundation::err::PathFileAccess, e.what());
        // An empty path is the only failure value.
        return {};
    }
}

} // namespace ostrel
