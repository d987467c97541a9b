#pragma once
// The editor session: the one object that owns the program-wide state (workspace, the three
// tables with their counts, headers and selections, the dream team, PartySizeScale,
// gCsvMissing, the message catalogue, the INI layer and the token stream) and holds the seams.
// The control panel and ostrel-cli both open and save a module through it; the windows read
// and change the tables it owns. Every test creates its own.

#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/ini.h"
#include "foundation/report.h"
#include "foundation/seams.h"
#include "foundation/token_stream.h"
#include "items/item_names.h"
#include "items/item_txt.h"
#include "party_templates/dream_team.h"
#include "party_templates/pt_txt.h"
#include "module/messages.h"
#include "module/workspace.h"
#include "troops/troop_names.h"
#include "troops/troop_ops.h"
#include "troops/troop_txt.h"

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
    bool programEnded = false; // a loader ended the program (an empty TXT file)

    bool tablesComplete() const { return itemsComplete && troopsComplete && partyTemplatesComplete; }
};

struct SaveResult {
    bool items = false;
    bool troops = false;
    bool partyTemplates = false;
    bool all() const { return items && troops && partyTemplates; }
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
    DreamTeamState dreamTeam;
    PartySizeScaleSettings PartySizeScale;
    MessageCatalogue messages;
    foundation::IniLayer ini;
    foundation::TokenStream tokens;

    // The readers' and writers' view of this session.
    ModuleEnv& env() { return env_; }

    // --- start-up and workspace ----------------------------------------------------------
    // The state part of the reset: counts and selections -1, tables emptied, dream team
    // freed, PartySizeScale off with factors 1, gCsvMissing cleared.
    void publicInit();
    void initModulesInfo();
    std::string ModulesFile(std::string_view fileName);
    void LoadDreamTeam();
    // Empties the display name of every loaded troop, item and party template.
    void ClearDisplayNames();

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
    // All data steps: reset, CSV check, items, troops, party templates. Stops when a loader
    // ended the program. The windows' steps (lists, captions) are the control panel's.
    OpenResult openData();

    // The save: saveItemfile, saveTroopFile, savePartyTemplateFile, in this order. A table
    // that cannot be saved is reported and skipped; the others are saved as usual.
    SaveResult save();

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
        std::string openFile(const std::string& title, const std::string& startFolder,
                             const std::string& filter) override {
            return inner_.openFile(title, startFolder, filter);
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

    EndWatchDialogs endWatch_;
    ModuleEnv env_;
};

} // namespace ostrel
