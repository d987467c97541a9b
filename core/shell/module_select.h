#pragma once
// Module selection on the control panel: choosing a module's module.ini in a file dialog,
// swapping back to the previous module, and the version mark on the module button.

#include <string>
#include <string_view>

#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/module/messages.h"
#include "core/module/workspace.h"

namespace ostrel {

// The control panel's part of a module change.
class ModuleSelectHost {
public:
    virtual ~ModuleSelectHost() = default;
    // A module is loaded (the troop count is 0 or more).
    virtual bool moduleLoaded() const = 0;
    // Disables the save and window buttons and runs the reset: the loaded tables are gone.
    virtual void discardModule() = 0;
    virtual void initModulesInfo() = 0;
    virtual void updateCmdSelectModCaption() = 0;
};

struct ModuleSelectEnv {
    WorkspaceSettings& settings;
    foundation::IniLayer& ini;
    foundation::Dialogs& dialogs;
    const MessageCatalogue& messages;
    PanelLabels& labels;
    foundation::Reporter& reporter;
    std::string appFolder;  // where the file dialog starts while no module folder is known
};

// The file dialog's one filter entry.
inline constexpr std::string_view kModuleKeyFilter = "Mod Key Files (module.ini)";

// Button 0 chooses a module in a file dialog (starting in the folder of the current module), button 1 returns to the previous module. Asks
// first while a module is loaded; the loaded tables are discarded once the user goes on.
void cmdSelectMod_Click(ModuleSelectEnv& env, ModuleSelectHost& host, int index);
// Swaps the current and the previous module (settings keys Modules/ModDir and lastMod).
void selectLastMod(ModuleSelectEnv& env, ModuleSelectHost& host);

// "[v" + ModVersion + "]", "[v]" for a module that declares no version, "[v?]" without a
// module folder.
std::string ModuleVersionMark(const WorkspaceSettings& settings);

struct SelectModCaption {
    std::string caption;
    std::string toolTip;
};
// The module button's caption and tool tip: the base caption (the current one cut before its
// first "[v") followed by the version mark; an empty tool tip becomes the base caption.
SelectModCaption ModuleButtonCaption(std::string_view caption, std::string_view toolTip,
                                     const WorkspaceSettings& settings);

}  // namespace ostrel
