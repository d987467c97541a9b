#pragma once
// The module workspace: which module is open (WorkspaceSettings), the editor's settings INI
// beside the program and the module registry INI inside the module folder, and the routine
// that turns a bare file name into its full path in the module (ModulesFile).
//
// Paths are UTF-8 text. New paths are built with the platform's separator; where a path is
// scanned for separators ("\Modules\", fixPath) both "\" and "/" count.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/files.h"
#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/foundation/token_stream.h"
#include "core/module/messages.h"

namespace ostrel {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The one record that says which module is open. All fields are text; folders end with a
// separator.
struct WorkspaceSettings {
    std::string SettingsIniPath; // program folder + program name without extension + ".ini"
    std::string RegistryIniPath; // ModPath + "Ostrel_Mod.ini"
    std::string ModPath;         // module folder; empty until a module was chosen
    std::string ModName;         // ModPath after its first "Modules" and one more character
    std::string ModVersion;      // works_with_version_max of module.ini; "--" when unreadable
    std::string Language;        // the game's language code (folder of the CSV files)
    std::string KestHome;        // game folder: ModPath up to the separator before "Modules"
};

// The control panel's labels as core sees them (status label, red message label, module
// label). The control panel implements it; tests and the command line record or drop.
class PanelLabels {
  public:
    virtual ~PanelLabels() = default;
    virtual void SetStatusText(const std::string& text) = 0;   // labStatusBar
    virtual void SetDebugMessage(const std::string& text) = 0; // labDebugMsg
    virtual void SetModLabel(const std::string& text) = 0;     // labelModPath
};

class NullPanelLabels final : public PanelLabels {
  public:
    void SetStatusText(const std::string&) override {}
    void SetDebugMessage(const std::string&) override {}
    void SetModLabel(const std::string&) override {}
};

// Keeps the last text of each label (tests, the command line).
class RecordingPanelLabels final : public PanelLabels {
  public:
    void SetStatusText(const std::string& text) override { status = text; }
    void SetDebugMessage(const std::string& text) override { debugMessage = text; }
    void SetModLabel(const std::string& text) override { modLabel = text; }
    std::string status, debugMessage, modLabel;
};

// Everything the module readers and writers need from the program: the workspace, the shared
// token stream and the seams. The editor session owns the pieces and hands out one ModuleEnv;
// tests build their own.
struct ModuleEnv {
    WorkspaceSettings& settings;
    bool& gCsvMissing; // set when a display-name CSV file is missing or empty
    foundation::IniLayer& ini;
    foundation::TokenStream& tokens;
    foundation::Reporter& reporter;
    foundation::Progress& progress;
    const foundation::Clock& clock;
    foundation::Dialogs& dialogs;
    PanelLabels& labels;
    const MessageCatalogue& messages;
    // The program file; the settings INI is named after it. Empty: no settings INI (the
    // command line), so initModulesInfo reads and writes no settings.
    std::filesystem::path programFile;
    // Run by initModulesInfo when the module registry INI already exists (LoadDreamTeam).
    std::function<void()> loadDreamTeam;
};

// A UTF-8 path text as a filesystem path, and back.
using foundation::PathFromUtf8;
using foundation::PathToUtf8;

// The text up to and including its last separator ("\" or "/"); the whole text when it has
// none; "" for "".
std::string fixPath(std::string_view path);
// true when a file (not a folder) exists at the path; false also when it cannot be examined.
bool FileExists(std::string_view path);

// Settings INI path for a program file: its folder, the separator, its name without
// extension, ".ini".
std::string SettingsIniPathFor(const std::filesystem::path& programFile);
// ModName of a module folder: the text after the first "Modules" and one more character.
// nullopt when the folder is too short for that (an empty ModPath).
std::optional<std::string> ModNameOf(std::string_view modPath);
// KestHome of a module folder: up to and including the separator in front of the first
// "\Modules\" (either separator on each side); "" when there is none.
std::string KestHomeOf(std::string_view modPath);
// The first field of a text file (leading blanks skipped; ends at a comma or the end of the
// line; a field starting with a double quote runs to the closing quote, without the quotes).
// nullopt when the file cannot be read.
std::optional<std::string> ReadFirstField(std::string_view path);

// works_with_version_max of ModPath + "module.ini": "" when absent, "--" when the file cannot
// be read or the matching field has no "=".
std::string ReadModuleVersion(const WorkspaceSettings& settings);

// Writes the module registry INI's first content, key by key, in its fixed order. false (with
// ini.gIniError) when a key could not be written.
bool WriteRegistryIniFirstContent(foundation::IniLayer& ini, const std::string& registryIniPath,
                                  const foundation::Clock& clock);

// The module a program finds beside itself on its first start (the shipped demo game).
#ifdef _WIN32
inline constexpr std::string_view kShippedDemoModule = "demo\\Modules\\Demo\\";
#else
inline constexpr std::string_view kShippedDemoModule = "demo/Modules/Demo/";
#endif

// Fills WorkspaceSettings from the settings INI (on the first start, when it names no module,
// the shipped demo module beside it is chosen and stored), creates the registry INI when it is missing
// (or runs env.loadDreamTeam when it exists) and finds the game folder and its language.
// Failures are reported (module "Functions", procedure "initModulesInfo") and skip the
// remaining steps.
void initModulesInfo(ModuleEnv& env);

// Fills WorkspaceSettings for a module folder given directly, without the settings INI and
// without writing anything: KestHome and Language as initModulesInfo finds them, unless
// overridden (a non-empty gameDir or language). Used by the command line.
void LocateModule(WorkspaceSettings& settings, std::string_view moduleDir, std::string_view gameDir,
                  std::string_view language, foundation::Reporter& reporter);

// The paths looked at for a display-name CSV file, in order: below the language folder
// (ModPath for the languages "cn_s" and "ZH-HK", KestHome otherwise), then, when that is the
// game folder, the same below the module's own folder (ModPath + "languages/<code>/").
std::vector<std::string> CsvFileCandidates(const WorkspaceSettings& settings, std::string_view fileName);

// Full path of a module file; a name containing ".csv" is the first of its CsvFileCandidates
// that exists. A missing file is reported (a missing CSV file also sets gCsvMissing) and its
// path returned all the same (for a CSV file the first candidate).
std::string ModulesFile(ModuleEnv& env, std::string_view fileName);

} // namespace ostrel
