#pragma once
// The editor session: the one object that owns the program-wide state (workspace, the three
// tables with their counts and headers, the dream team, PartySizeScale,
// gCsvMissing, the message catalogue, the INI layer and the token stream) and holds the seams.
// The control panel and ostrel-cli both open and save a module through it; the windows read
// and change the tables it owns. Every test creates its own.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/factions/faction_txt.h"
#include "core/foundation/files.h"
#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/foundation/token_stream.h"
#include "core/items/item_names.h"
#include "core/items/item_txt.h"
#include "core/party_templates/dream_team.h"
#include "core/party_templates/pt_txt.h"
#include "core/module/messages.h"
#include "core/module/workspace.h"
#include "core/session/edits.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace ostrel {

// What the data steps of an open did.
struct OpenResult {
    bool itemsComplete = false;
    bool troopsComplete = false;
    bool partyTemplatesComplete = false;
    bool itemNamesRead = false; // the CSV loaders' results
    bool troopNamesRead = false;
    bool partyTemplateNamesRead = false;
    int itemsNamed = 0; // records that got a display name from a CSV file
    int troopsNamed = 0;
    int partyTemplatesNamed = 0;
    // factions.txt: a module need not have one (Missing is complete, with no factions).
    FactionLoad factions = FactionLoad::Missing;
    int factionsNamed = 0;
    bool programEnded = false; // a loader ended the program (an empty TXT file)
    // When display names were missing: which files were looked for where, in plain words.
    std::string displayNamesReport;

    bool tablesComplete() const {
        return itemsComplete && troopsComplete && partyTemplatesComplete && factions != FactionLoad::Incomplete;
    }
};

struct SaveResult {
    bool items = false;
    bool troops = false;
    bool partyTemplates = false;
    bool factions = false;
    // Whether factions.txt was asked for and the module has one (or one that could not be read).
    bool factionsTried = false;
    bool all() const { return items && troops && partyTemplates && (!factionsTried || factions); }
    bool saved(TableKind t) const {
        switch (t) {
        case TableKind::Items:
            return items;
        case TableKind::Troops:
            return troops;
        case TableKind::PartyTemplates:
            return partyTemplates;
        case TableKind::Factions:
            return factions;
        }
        return false;
    }
    // The table's file name and whether it was written, in the save's order.
    struct File {
        TableKind table;
        const char* name;
        bool saved;
    };
    // factions.txt only when tried: a module without it has nothing to save there.
    std::vector<File> files() const {
        std::vector<File> out{{TableKind::Items, "item_kinds1.txt", items},
                              {TableKind::Troops, "troops.txt", troops},
                              {TableKind::PartyTemplates, "party_templates.txt", partyTemplates}};
        if (factionsTried) out.push_back({TableKind::Factions, "factions.txt", factions});
        return out;
    }
};

// The steps of an open after which the window layer fills what depends on them.
enum class OpenStep {
    CsvChecked,            // the display-name files were looked for
    ItemsLoaded,           // item_kinds1.txt and item_kinds.csv
    TroopsLoaded,          // troops.txt and troops.csv
    PartyTemplatesLoaded,  // party_templates.txt and party_templates.csv
};

// The window layer's one hook into an open: called after each step, in the order above; not
// called after a step at which a loader ended the program. factions.txt is read last, with no
// step of its own: the factions window fills its list when the open ends (onHistory).
class OpenHooks {
  public:
    virtual ~OpenHooks() = default;
    virtual void openStepDone(OpenStep step) = 0;
};

class EditorSession {
  public:
    // programFile names the settings INI (program folder, name + ".ini"); leave it empty for
    // a session that reads and writes no settings INI (the command line).
    EditorSession(foundation::Reporter& reporter, foundation::Progress& progress,
                  const foundation::Clock& clock, foundation::Dialogs& dialogs, PanelLabels& labels,
                  std::filesystem::path programFile = {});
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // --- seams -------------------------------------------------------------------------
    foundation::Reporter& reporter;
    foundation::Progress& progress;
    const foundation::Clock& clock;
    foundation::Dialogs& dialogs;
    PanelLabels& labels;

    // --- state -------------------------------------------------------------------------
    WorkspaceSettings workspace;
    bool gCsvMissing = false;
    TroopTable troops;
    ItemTable items;
    PartyTemplateTable partyTemplates;
    FactionTable factions;
    DreamTeamState dreamTeam;
    PartySizeScaleSettings PartySizeScale;
    MessageCatalogue messages;
    foundation::IniLayer ini;
    foundation::TokenStream tokens;
    // Edited troops and items since the open (the editors' captions show them).
    int gTroopEditCount = 0;
    int gItemEditCount = 0;
    EditLog edits;
    // Runs after every change through the edit path (the windows refresh marks and captions).
    std::function<void(const Edit&)> onEdited;
    // Runs after an undo, a redo, a save and an open: the tables' records, counts or unsaved
    // state changed other than by onEdited (the windows refresh what they show).
    std::function<void()> onHistory;

    // The readers' and writers' view of this session.
    ModuleEnv& env() { return env_; }

    // --- start-up and workspace ----------------------------------------------------------
    // The state part of the reset: counts -1, tables emptied, dream team
    // freed, PartySizeScale off with factors 1, gCsvMissing cleared.
    void publicInit();
    void initModulesInfo();
    std::string ModulesFile(std::string_view fileName);
    void LoadDreamTeam();
    // Empties the display name of every loaded troop, item and party template.
    void ClearDisplayNames();
    // Gives the loaded tables their display names from the CSV files again (after they were
    // emptied for English); nothing when no table is loaded or the files are missing.
    void ReloadDisplayNames();

    // --- the data steps of an open, in this order -----------------------------------------
    // Step 2: item_kinds.csv and troops.csv must exist and not be empty; otherwise message 8
    // in the red label, message 4 in the status label, and gCsvMissing is set. Returns true
    // when both are present.
    bool checkCsvFiles();
    // Step 4 (data part): LoadItemFile and LoadItemCSVFile.
    bool loadItems(OpenResult* result = nullptr);
    // Step 5: LoadTroopFile and LoadTroopCSVFile.
    bool loadTroops(OpenResult* result = nullptr);
    // Step 10: LoadPTFile and LoadPartyTemplateCSVFile.
    bool loadPartyTemplates(OpenResult* result = nullptr);
    // Step 11: factions.txt (a module without one is no fault) and factions.csv.
    FactionLoad loadFactions(OpenResult* result = nullptr);
    // The one open sequence: reset, CSV check, items, troops, party templates, with the hook
    // called after each step (the windows fill their lists there). Stops when a loader ended
    // the program. The edit log and counts start empty.
    OpenResult open(OpenHooks* hooks = nullptr);
    // The data steps alone (no windows): the command line and tests.
    OpenResult openData() { return open(nullptr); }

    // --- the edit path ---------------------------------------------------------------------
    // Changes troop `index` (0 .. gTroopCount, the last being the scratch entry) through
    // change(TroopRecord&), which returns false to leave the record as it was. A change that
    // alters the record is logged with its before and after, marks the troop edited (and counts
    // it once in gTroopEditCount, the scratch entry excepted) and runs onEdited. Returns whether
    // the record changed; an index outside the table changes nothing and returns false.
    // mark No logs the change without the edited mark (inventory, skill, proficiency and flag
    // changes of a troop do not mark it).
    enum class Mark { Yes, No };
    bool editTroop(std::int32_t index, std::string_view what, const std::function<bool(TroopRecord&)>& change,
                   Mark mark = Mark::Yes);
    bool editItem(std::int32_t index, std::string_view what, const std::function<bool(ItemRecord&)>& change,
                  Mark mark = Mark::Yes);
    bool editPartyTemplate(std::int32_t index, std::string_view what,
                           const std::function<bool(PartyTemplateRecord&)>& change);
    // Changes faction `index` (0 .. gFactionCount - 1). Relations of two factions changed
    // together go in one StepScope.
    bool editFaction(std::int32_t index, std::string_view what, const std::function<bool(FactionRecord&)>& change);
    // Appends a record to the item table (new items are added at once), logged as appended.
    std::int32_t appendItem(ItemRecord item, std::string_view what);
    // Accepts the scratch entry as a new last record of the troop or party template table: the
    // count grows by one and a new empty scratch entry follows. Logged as appended.
    std::int32_t acceptNewTroop(std::string_view what);
    std::int32_t acceptNewPartyTemplate(std::string_view what);

    // The save: item_kinds1.txt, troops.txt, party_templates.txt and, when it holds changes,
    // factions.txt, all or none. A table that
    // was not loaded or not read completely is reported and left out. Every other table's
    // text, its backup and its temporary file are written first, and the module files are
    // replaced only when all of them are on disk (one transaction with a journal, see
    // foundation::BackupAndReplaceAll): a failure before that leaves every module file as it
    // was, with a report that nothing was saved. A table written is as saved afterwards
    // (markSaved).
    SaveResult save();
    // The one way to save tables: save() over the tables named (the save button, the module
    // tester, the spawn-trigger and party size commands). Formats, backs up, replaces, marks
    // saved. Each table's "save ok" text goes to the progress seam.
    // `alongside` are other module files written in the same transaction (a new template's
    // spawn trigger in triggers.txt, its registry INI record): all of them or none.
    // Written::AsStep: a command's save, whose files (tables and alongside) become part of its
    // undo step, so an undo writes them back as they were (see writeFiles).
    enum class Written { AsTable, AsStep };
    SaveResult saveTables(std::initializer_list<TableKind> tables,
                          const std::vector<foundation::FileReplacement>& alongside = {},
                          Written written = Written::AsTable, std::string_view stepName = {});
    bool saveTable(TableKind table) { return saveTables({table}).saved(table); }
    // The names of the undo steps with changes to `table` that its file does not hold yet,
    // joined by "; " ("" when it is saved): what a command that saves the table writes besides
    // its own change, for its question. exceptNewest leaves out the newest step (the
    // command's own change, made before it asks).
    std::string unsavedChanges(TableKind table, bool exceptNewest = false) const;

    // Module files a command writes at once (triggers.txt, menus.txt, scripts.txt,
    // mission_templates.txt, the registry INI): one transaction (all or none, see
    // foundation::BackupAndReplaceAll), and a part of the undo history: of the open StepScope's
    // step, else a step of its own named `stepName`. A file whose bytes would not change is not
    // written. false (reported) when nothing was written.
    bool writeFiles(const std::vector<foundation::FileReplacement>& files, std::string_view stepName);
    // The question an undo or redo asks before it overwrites a file another program changed
    // since the step ("%1": the file's name); false leaves the step where it is.
    std::string fileChangedQuestion =
        "%1 has changed since this step (another program or a save wrote it). Overwrite it with its state from "
        "%2 the step?";
    std::string beforeWord = "before";
    std::string afterWord = "after";

    // A session that only reads the module (ostrel-cli info, check, tree): its open reports a
    // save left interrupted and changes nothing on disk. Otherwise the open completes or undoes
    // such a save and removes what it left (foundation::RecoverInterruptedSave).
    bool readOnly = false;

    // --- undo, redo and the unsaved state ----------------------------------------------------
    // Edits made while a StepScope lives are one undo step named `name` (a batch command, a
    // copy made 32 times). Edits outside one are a step each, named "<what> of <record id>";
    // typing on in the same box of the same record stays in its step.
    class StepScope {
      public:
        StepScope(EditorSession& s, std::string name) : s_(s) { s_.edits.beginGroup(std::move(name)); }
        // The step can be undone once it ends: the windows hear of it.
        ~StepScope() {
            s_.edits.endGroup();
            if (s_.onHistory) s_.onHistory();
        }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;

      private:
        EditorSession& s_;
    };
    bool canUndo() const { return edits.canUndo(); }
    bool canRedo() const { return edits.canRedo(); }
    // The name of the step an undo / a redo would take back / do again; "" when none.
    std::string undoName() const;
    std::string redoName() const;
    // Puts back the records of the newest step (an appended record is removed again) and
    // returns it; nullptr when there is none. The edited marks and counts follow the records.
    const EditStep* undo();
    // Applies the newest undone step again; nullptr when there is none.
    const EditStep* redo();
    // Whether a table differs from its file as last opened or saved (undone back to that
    // state, it does not).
    bool unsaved(TableKind table) const;
    bool anyUnsaved() const;
    // The table is as its file now (after a save of it); the next edit starts a new step.
    void markSaved(TableKind table);
    // Names of the unsaved tables' files, joined by ", ".
    std::string unsavedFiles() const;

    // true once a loader asked to end the program (the command line then stops).
    bool programEnded() const { return endWatch_.ended; }

  private:
    // Forwards to the real dialogs and notes that the program was ended.
    class EndWatchDialogs final : public foundation::Dialogs {
      public:
        explicit EndWatchDialogs(foundation::Dialogs& inner) : inner_(inner) {}
        void messageBox(const std::string& text, const std::string& title) override {
            inner_.messageBox(text, title);
        }
        bool askOkCancel(const std::string& text, const std::string& title) override {
            return inner_.askOkCancel(text, title);
        }
        Answer askThreeWay(const std::string& text, const std::string& title, const std::string& first,
                           const std::string& second) override {
            return inner_.askThreeWay(text, title, first, second);
        }
        std::string openFile(const std::string& title, const std::string& startFolder,
                             const std::string& filter) override {
            return inner_.openFile(title, startFolder, filter);
        }
        std::optional<std::uint32_t> pickColour(std::uint32_t current, const std::string& title) override {
            return inner_.pickColour(current, title);
        }
        void endProgram() override {
            ended = true;
            inner_.endProgram();
        }
        bool ended = false;

      private:
        foundation::Dialogs& inner_;
    };

    void useCatalogueEofMessage();
    // Logs a record appended at index and tells onEdited; returns index.
    template <class Record>
    std::int32_t logAppended(TableKind table, std::int32_t index, const Record& record, std::string_view what);

    // Puts one edit's before (undo) or after (redo) record into its table.
    void restore(const Edit& e, bool undo);
    // Writes the files of a step back to their state before it (undo) or after it (redo),
    // asking first about a file changed since; false when refused, declined or not written.
    bool putFiles(const EditStep& step, bool undo);
    // The FileChanges of files about to be written (their bytes now, the bytes to come); files
    // that would not change are left out of both lists. nullopt (reported) when one cannot be read.
    std::optional<std::vector<FileChange>> changesOf(std::vector<foundation::FileReplacement>& files);

    EndWatchDialogs endWatch_;
    ModuleEnv env_;
    std::array<std::uint64_t, kTableKinds> savedState_{};
};

} // namespace ostrel
