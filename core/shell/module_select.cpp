/*
 * Runs the module choice on the control panel. Button 0 lets the user pick a module.ini in a file
 * dialog, and the folder that holds it must also hold troops.txt. Button 1 restores the previous
 * folder from the settings file. Both paths first ask for confirmation while a module is loaded
 * and discard it, then store the new folder in settings.ModPath and write it to Modules/ModDir,
 * with the old folder going to Modules/lastMod. Finally they ask the host to rebuild the module
 * info and refresh the button caption, which the caption helpers build from ModVersion and
 * ModPath.
 */
#include "core/shell/module_select.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "core/foundation/text.h"

namespace ostrel {

namespace {

std::string msg(const ModuleSelectEnv& env, int n) { return env.messages.showLanMsg(n, env.reporter); }

// Position of the separator in front of the first "module.ini" that follows one; npos when
// there is none.
std::size_t keyFileSeparator(std::string_view path) {
    // find gives npos, the largest size_t, when a form is absent. Taking the smaller index
    // therefore picks whichever separator comes first and yields npos only when neither form
    // occurs.
    const std::size_t a = path.find("\\module.ini");
    const std::size_t b = path.find("/module.ini");
    return a < b ? a : b;
}

// Where the file dialog starts: the folder holding the current module (the game's Modules
// folder), where the other modules are; the program folder while no module was chosen or that
// folder is gone.
std::string dialogStartFolder(const ModuleSelectEnv& env) {
    // Trailing separators are stripped before fixPath. An empty ModPath, meaning no module has
    // been chosen, ends up at the appFolder fallback.
    std::string_view module = env.settings.ModPath;
    while (!module.empty() && foundation::IsSeparator(module.back()))
        module.remove_suffix(1);
    const std::string modules = fixPath(module);
    std::error_code ec;
    // The error_code overload of is_directory does not throw: a missing or unreadable folder just
    // yields false and the program folder is used.
    if (!module.empty() && !modules.empty() && std::filesystem::is_directory(PathFromUtf8(modules), ec))
        return modules;
    return env.appFolder;
}

void showModuleName(const ModuleSelectEnv& env, std::string_view folder) {
    // When ModNameOf yields nothing, the label keeps its previous text.
    if (auto name = ModNameOf(folder)) env.labels.SetModLabel(*name);
}

}  // namespace

void cmdSelectMod_Click(ModuleSelectEnv& env, ModuleSelectHost& host, int index) {
    try {
        // Captured before anything changes, so it can be written as lastMod.
        const std::string oldFolder = env.settings.ModPath;
        if (host.moduleLoaded() &&
            !env.dialogs.askOkCancel(msg(env, 10) + "\r\n\r\n" + msg(env, 11), ""))
            return;
        // Runs before the button is examined. The loaded tables are therefore gone even when the
        // dialog is later cancelled or the choice is refused.
        host.discardModule();
        if (index == 1) {
            selectLastMod(env, host);
            return;
        }
        const std::string wrongChoice = msg(env, 12) + "[module.ini]" + msg(env, 13);
        env.dialogs.messageBox(wrongChoice + "\r\n" + msg(env, 14), "");
        const std::string chosen = env.dialogs.openFile("", dialogStartFolder(env), std::string(kModuleKeyFilter));
        if (chosen.empty()) return;
        const std::size_t sep = keyFileSeparator(chosen);
        if (sep == std::string::npos) {
            env.dialogs.messageBox(wrongChoice, "");
            return;
        }
        // Keeps the separator, so "D:\Game\Modules\Native\module.ini" gives
        // "D:\Game\Modules\Native\" and "troops.txt" is appended directly.
        const std::string newFolder = chosen.substr(0, sep + 1);
        if (!FileExists(newFolder + "troops.txt")) {
            env.dialogs.messageBox(wrongChoice + "\r\nMiss file :troops.txt", "");
            return;
        }
        // ModPath is stored before the comparison. Picking the current module again keeps it, but
        // skips the settings writes and the reload.
        env.settings.ModPath = newFolder;
        if (newFolder == oldFolder) return;
        env.labels.SetStatusText("Set ModPath = " + newFolder);
        showModuleName(env, newFolder);
        env.ini.WriteString(env.settings.SettingsIniPath, "Modules", "ModDir", newFolder);
        env.ini.WriteString(env.settings.SettingsIniPath, "Modules", "lastMod", oldFolder);
        host.initModulesInfo();
        host.updateCmdSelectModCaption();
    } catch (const std::exception& e) {
        // Any std::exception from these steps is logged, not rethrown; the steps already done stay
        // done.
        foundation::logErr(env.reporter, "Form2", "cmdSelectMod_Click", 51, e.what());
    }
}

void selectLastMod(ModuleSelectEnv& env, ModuleSelectHost& host) {
    try {
        const std::string oldFolder = env.settings.ModPath;
        const std::string last =
            fixPath(env.ini.ReadString(env.settings.SettingsIniPath, "Modules", "lastMod", 250));
        // An empty lastMod leaves ModPath unchanged, so the next check returns without writing
        // anything.
        if (!last.empty()) env.settings.ModPath = last;
        if (env.settings.ModPath == oldFolder) return;
        env.labels.SetStatusText("Set ModPath = " + env.settings.ModPath + "#");
        showModuleName(env, env.settings.ModPath);
        env.ini.WriteString(env.settings.SettingsIniPath, "Modules", "ModDir", env.settings.ModPath);
        // Storing the old folder as lastMod makes the swap reversible: a second call returns to
        // the folder the first call left.
        env.ini.WriteString(env.settings.SettingsIniPath, "Modules", "lastMod", oldFolder);
        host.initModulesInfo();
        host.updateCmdSelectModCaption();
    } catch (const std::exception& e) {
        foundation::logErr(env.reporter, "Form2", "selectLastMod", 51, e.what());
    }
}

std::string ModuleVersionMark(const WorkspaceSettings& settings) {
    // For example, ModVersion "1.2" gives "[v1.2]". An empty ModVersion with a ModPath gives
    // "[v]", and with neither set the result is "[v?]".
    if (!settings.ModVersion.empty()) return "[v" + settings.ModVersion + "]";
    if (!settings.ModPath.empty()) return "[v]";
    return "[v?]";
}

SelectModCaption ModuleButtonCaption(std::string_view caption, std::string_view toolTip,
                                     const WorkspaceSettings& settings) {
    // find returns npos when there is no "[v", and substr then keeps the whole caption. "Module
    // [v1.2]" gives "Module ".
    std::string base(caption.substr(0, caption.find("[v")));
    SelectModCaption out;
    out.toolTip = toolTip.empty() ? base : std::string(toolTip);
    out.caption = base + ModuleVersionMark(settings);
    return out;
}

}  // namespace ostrel
