#pragma once
// The party template editor's controller: connects PTForm's controls to the party template
// table, the dream team and the settings INI, and keeps the window's state. PTForm only
// creates and holds the controls.

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

#include "core/session/edits.h"
#include "windows/kit/box_checks.h"
#include "windows/kit/editing_window.h"
#include "windows/kit/editor_services.h"

class QLineEdit;

namespace ostrel {

class PTForm;

class PTEditor final : public QObject, public EditingWindow {
    Q_OBJECT
  public:
    PTEditor(PTForm& form, EditorServices& services);

    // The window's load: flags cleared, labEdit empty.
    void formLoad();
    // The member count boxes from the settings INI (start-up).
    void loadSettings();
    // Shows the session's dream team: its lines and count.
    void showDreamTeam();
    // Open steps: the template list emptied after the troops, filled after the templates; the
    // troop picker filled with the troop list's lines.
    void troopsLoaded();
    void partyTemplatesLoaded();
    void fillTroopsPicker(const QStringList& troopLines);
    // Shows template i with one of its fields selected: "id", or "members(k)..." (the member's
    // line, its counts beside it); false when it is not listed.
    bool showField(int i, const std::string& field) override;
    // After an undo or redo: the template list, the shown template and the troop picker again
    // from the tables.
    void showAfterUndo(bool itemsChanged = false) override;

    // --- EditingWindow -------------------------------------------------------------------
    OstrelWindow& window() override;
    int panelCaptionKey() const override { return 0; }
    const char* panelCaption() const override { return "部队编辑器"; }
    std::optional<TableKind> tableKind() const override { return TableKind::PartyTemplates; }
    void openStepDone(OpenStep step) override;
    void edited(const Edit&) override {}
    std::optional<PendingRecord> pendingNewRecord() const override;
    void settleNewRecord(bool accept) override;

    // --- handlers ------------------------------------------------------------------------
    void ptlist_Click();
    void troopsList_Click();
    void cmdAddTroopAsMember_Click(int index);
    void cmdRemoveTroop_Click();
    void cmdFiltrate_Click(int index);
    void TabStrip1_Click(int tab);
    void cmdCopyForNewParty_Click();
    void cmdSaveNewParty_Click();
    void cmdDelNewParty_Click();
    void cmdAddTrigger_Click();
    void cmdJoinX_Click();
    void Dream_del_Click();
    void cmdClear_Click();
    void cmdAddToGuardsman_Click();
    void cmdInsertToPartyTemplate_Click();

    // The template the fields show (the window's selection), or -1.
    int shownTemplate() const { return shown_; }

    // --- window state -----------------------------------------------------------------
    bool gEditNewPartyFlag = false;
    int gPartySortMode = 0;
    bool ptBusy = false;
    bool triggerBusy = false;

  private:
    // Change of trpsMin / trpsMax: a positive value is written back in shortest form and
    // stored in the settings INI; anything else is refused with message 21 and the default.
    void memberCountChanged(QLineEdit* box, BoxStep step);
    // Change of txtID / txtName: stored into the selected template when it differs.
    void templateTextChanged(bool id, BoxStep step);
    // Empties the template's and the member's fields (a new table; a removed member).
    void clearTemplateFields();
    void clearMemberFields();
    // ptlist's line of template i (the waiting new template's shows its own name).
    QString templateLine(int i) const;
    // ptlist_Click's steps 3 to 7 for template i.
    void showTemplate(int i);
    // The troop number of the picker's line, as computeListID takes it in gPartySortMode.
    int pickedTroop(int row) const;
    std::vector<int> pickedTroops() const;
    // The spawn trigger boxes (0 radius, 1 time, 2 number of parties): a whole number in
    // kSpawnBoxMin..kSpawnBoxMax is accepted (written back as plain digits and stored in the
    // settings INI); anything else is refused with a message naming the box, the value and
    // the range, and the last accepted value is shown again.
    void connectSpawnBoxes();
    bool acceptSpawnBox(std::size_t i);
    void refuseSpawnBox(std::size_t i);
    void newPartyFrame(bool editing);
    void report(const char* procedure, const std::exception& e);

    PTForm& form_;
    EditorServices& services_;
    int shown_ = -1;       // the template the fields show
    bool filling_ = false; // the boxes are being filled from a template
    std::array<QString, 3> spawnAccepted_; // the spawn boxes' last accepted texts
};

} // namespace ostrel
