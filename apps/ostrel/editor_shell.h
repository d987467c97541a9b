#pragma once
// The editor as a whole: the five windows and the debug window, the editor session that owns
// the program-wide state, and the seams that connect them (reports to the red label and the
// debug window, progress to the progress bar, message boxes and the file dialog). It runs the
// start-up, the control panel's events (open, save, window buttons, language, help, module
// choice) and the HELP buttons of every window.

#include <QObject>
#include <QStringList>

class QPushButton;

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/session/session.h"
#include "core/shell/help.h"
#include "core/shell/language.h"
#include "windows/kit/editor_services.h"

namespace ui_common {
class QtDialogs;
class StandardTexts;
}

namespace ostrel {

class CheckForm;
class DebugForm;
class EditingWindow;
class Form1;
class Form2;
class Form3;
class GridForm;
class TableGrid;
class ItemEditor;
class ModTester;
class ModuleCheck;
class ModTesterForm;
class OstrelWindow;
class PTEditor;
class FactionEditor;

class FactionForm;
class PTForm;
class TroopEditor;
class UndoMenu;

struct ShellOptions {
    // The program file: its folder holds the language and help files and the settings INI
    // (named after the program). Tests point it into a folder of their own.
    std::filesystem::path programFile;
    // Message boxes, questions, the file dialog and the end of the program; Qt's when null.
    foundation::Dialogs* dialogs = nullptr;
    // Backup names and debug log stamps; the system clock when null.
    const foundation::Clock* clock = nullptr;
    // How often long loops (the open, the save) let pending window events run, in ms.
    int progressPumpIntervalMs = 40;
    // The program's version, as the control panel's caption shows it.
    int versionMajor = 1;
    int versionMinor = 11;
    int versionRevision = 16;
};

class EditorShell final : public QObject, public EditorServices, private OpenHooks {
    Q_OBJECT
  public:
    explicit EditorShell(ShellOptions options);
    ~EditorShell() override;
    EditorShell(const EditorShell&) = delete;
    EditorShell& operator=(const EditorShell&) = delete;

    // The control panel's load: the troop editor's load (catalogue, controls, reset,
    // workspace, settings, language, type lists, module button), the panel's caption, and
    // the panel shown.
    void start();

    Form2& form2() { return *form2_; }
    Form1& form1() { return *form1_; }
    Form3& form3() { return *form3_; }
    PTForm& ptForm() { return *ptForm_; }
    ModTesterForm& modTesterForm() { return *modTester_; }
    DebugForm& debugForm() { return *debugForm_; }
    TroopEditor& troopEditor() { return *troopEditor_; }
    ItemEditor& itemEditor() { return *itemEditor_; }
    PTEditor& ptEditor() { return *ptEditor_; }
    ModTester& modTester() { return *modTesterController_; }
    LanguagePack& language() { return *language_; }
    CheckForm& checkForm() { return *checkForm_; }
    ModuleCheck& moduleCheck() { return *moduleCheck_; }
    FactionForm& factionForm() { return *factionForm_; }
    FactionEditor& factionEditor() { return *factionEditor_; }
    QPushButton& factionsButton();

    // --- EditorServices ------------------------------------------------------------------
    EditorSession& session() override { return *session_; }
    foundation::Reporter& reporter() override;
    foundation::Dialogs& dialogs() override { return dialogs_; }
    std::string message(int n) override;
    std::string msgTitle() override { return msgTitle_; }
    void SetStatusText(const std::string& text) override;
    void SetInformText(const std::string& text) override;
    void ShowHexId(const std::string& decimalText) override;
    std::string languageText(const std::string& section, const std::string& key,
                             const std::string& dflt) override;
    bool troopShowMode() override;

    // --- the control panel's events -------------------------------------------------------
    void Cmd_Open_Click();
    void cmdSave_Click();
    void cmdChangeForm_Click(int index);
    // The editors' close by their title bars.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void cmdLanguage_Click(int index);
    void cmdSelectMod_Click(int index);
    void CheckBackup_Click(bool checked);
    void CheckShowAuthorPic_Click(bool checked);
    void cmdDebug_Click();
    void cmdClearMsg_Click();
    void cmdQuit_Click();

    // --- operations the other windows use ---------------------------------------------------
    void publicInit();
    void SetDebugMessage(const std::string& text) override;
    void OutAsDebugTex(const std::string& text);
    void showHelp(const std::string& section, int page);
    void updateCmdSelectModCaption();

    // The windows that carry captions, in the order captions are applied.
    std::vector<OstrelWindow*> captionWindows();

    // --- unsaved changes, undo and redo (editor_shell_undo.cpp) -----------------------------
    // Before an action that would drop the tables in memory (re-open, quit, module change):
    // when a table is unsaved or a new record pending, asks Save / Discard / Cancel naming the
    // files and why. true when the action may go on (saved, discarded, or nothing to lose).
    bool askBeforeLosing(const char* whyKey, const char* whyDefault);
    // Undo / redo of the newest step, from any editing window's menu or keys.
    void undoStep();
    void takeStep(bool redo);
    void redoStep();
    // The editing windows' controllers, in the order of their buttons on the panel.
    const std::vector<EditingWindow*>& editingWindows() const { return editingWindows_; }
    // The editing windows' Edit menus, in the order of editingWindows.
    UndoMenu& undoMenu(int i) { return *undoMenus_[static_cast<std::size_t>(i)]; }

  private:
    // Keeps busy_ set while an open, save or module change runs, so a second click waits.
    class CommandScope {
      public:
        explicit CommandScope(bool& flag) : flag_(flag) { flag_ = true; }
        ~CommandScope() { flag_ = false; }
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

      private:
        bool& flag_;
    };

    class PanelReporter;
    class PanelProgress;
    class PanelLabelsImpl;
    class DebugHelpView;
    class SelectHost;

    void loadForm1();
    void initOnLoad();
    void loadFormsOnce();
    void applyCaptionsToAll();
    void applyToolTips(OstrelWindow& window);
    void reloadMessages();
    void fillItemTypeLists();
    // The open's hook: each window's controller fills what the step loaded.
    void openStepDone(OpenStep step) override;
    void connectEvents();
    // Before an editor is shown: at its first show its remembered place when a screen still
    // shows it, later where it stood; beside the control panel when there is none or when
    // that place would cover the panel.
    void placeEditor(OstrelWindow* window);
    bool restorePlace(OstrelWindow& window);
    void placeDebugForm();
    // Stores where the user left a shown window (settings INI, section "Windows").
    void rememberPlace(OstrelWindow& window);
    void rememberPlaces();
    // Shows the debug window with its caption, placed like an editor when it was hidden.
    void showDebugForm(const std::string& caption);
    bool openEnded();
    // The module check window: opened by the control panel's button, its double click shows
    // the record in its editor.
    void setUpModuleCheck();
    // The grids of the tables: the control panel's "table" button opens one, a double click
    // shows the record in its editor; they follow every edit and history step.
    void setUpGrids();
    // Edit menus, modified marks and the shown records after a change of the history.
    void createUndoMenus();
    // The factions window and its button on the control panel.
    void showHistory();
    // Every list and the shown records again from the tables (after an undo, a redo, a batch
    // command, emptied display names).
    void showTablesAgain(bool itemsChanged);
    // A text of the edit messages ([Edit_Messages]) in the chosen language.
    std::string editText(const char* key, const char* dflt);
    // At a save: a new troop or template still pending is accepted or dropped after a
    // question; false when the user cancels the save.
    bool settlePendingNewRecords();
    // The save's report: the files written and those refused, in the information label.
    void reportSave(const SaveResult& saved);
    // true when a new troop or template is being built (undo waits until it is accepted or dropped).
    bool newRecordPending() const;
    // The editing window whose panel button has caption key `key`, or null.
    EditingWindow* editingWindowByKey(int key) const;

    ShellOptions options_;
    std::unique_ptr<ui_common::QtDialogs> qtDialogs_;
    foundation::Dialogs& dialogs_;
    foundation::SystemClock systemClock_;
    const foundation::Clock& clock_;

    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<PTForm> ptForm_;
    std::unique_ptr<ModTesterForm> modTester_;
    std::unique_ptr<DebugForm> debugForm_;
    std::unique_ptr<TroopEditor> troopEditor_;
    std::unique_ptr<ItemEditor> itemEditor_;
    std::unique_ptr<PTEditor> ptEditor_;
    std::unique_ptr<ModTester> modTesterController_;
    std::unique_ptr<CheckForm> checkForm_;
    std::unique_ptr<ModuleCheck> moduleCheck_;
    std::map<TableKind, std::unique_ptr<GridForm>> gridForms_;
    std::map<TableKind, TableGrid*> grids_;
    std::unique_ptr<FactionForm> factionForm_;
    std::unique_ptr<FactionEditor> factionEditor_;

    std::unique_ptr<PanelReporter> reporter_;
    std::unique_ptr<PanelProgress> progress_;
    std::unique_ptr<PanelLabelsImpl> labels_;
    std::unique_ptr<EditorSession> session_;
    std::unique_ptr<LanguagePack> language_;
    std::unique_ptr<HelpBook> help_;
    std::unique_ptr<DebugHelpView> helpView_;
    std::vector<EditingWindow*> editingWindows_; // the controllers above, in panel order
    // Qt's own dialog texts (the standard buttons) in the chosen language.
    std::unique_ptr<ui_common::StandardTexts> standardTexts_;
    std::vector<UndoMenu*> undoMenus_; // owned by their windows

    std::string msgTitle_;     // message 9: the title of the editors' message boxes
    bool busy_ = false;        // an open, save or module change is running
    bool formsLoaded_ = false; // the load of the item, party template and tester windows ran
};

} // namespace ostrel
