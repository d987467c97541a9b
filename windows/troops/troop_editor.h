#pragma once
// The troop editor's controller: connects Form1's controls to the troop table through the
// session's edit path, and keeps the window's state (list order, fill guards, the pending new
// troop, the item copy buffer, the filters). Form1 only creates and holds the controls.

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

#include "core/session/edits.h"
#include "windows/kit/box_checks.h"
#include "windows/kit/editing_window.h"
#include "windows/kit/editor_services.h"
#include "core/troops/troop_ops.h"

namespace ostrel {

class Form1;

class TroopEditor final : public QObject, public EditingWindow {
    Q_OBJECT
  public:
    TroopEditor(Form1& form, EditorServices& services);

    // The window's own part of its load: editing frames disabled, labEdit empty, no new troop
    // pending, no frame shown, proficiency boxes disabled, list by number.
    void prepareOnLoad();
    // Open steps: the item picker after the items (a line's position is the item number), the
    // troop list after the troops (returned, for the party template editor's picker).
    void itemsLoaded();
    QStringList troopsLoaded();
    // After a change through the edit path: the edit mark and the caption's count.
    void edited(const Edit& edit) override;
    // After an undo or redo: the list, the shown troop and the caption's count again from the
    // table (itemsToo: the item picker as well, when items were added or removed).
    void showAfterUndo(bool itemsToo) override;

    // --- EditingWindow -------------------------------------------------------------------
    OstrelWindow& window() override;
    int panelCaptionKey() const override { return 1; }
    const char* panelCaption() const override { return "兵种编辑器"; }
    std::optional<TableKind> tableKind() const override { return TableKind::Troops; }
    void openStepDone(OpenStep step) override;
    void openDone() override;
    std::optional<PendingRecord> pendingNewRecord() const override;
    void settleNewRecord(bool accept) override;

    // --- the window's operations (the controls' handlers) --------------------------------
    bool checkEnable();
    void tpslist_Click();
    void cmdSortTroopsList_Click(int index);
    void TabStrip1_Click();
    void TabStrip2_Click(int tab);
    void cmdTXT2Clipboard_Click();
    void itmadd_Click();
    void itmdel_Click();
    void cmdClearTrpsAllItem_Click();
    void cmdCopyTroopItems_Click(int index);
    void TrpItmlst_Click();
    void itmTypeList_Click();
    void Sld_skl_Change(int i);
    void cmdSetSkillTo10_Click(int index);
    void cmdSkillBT_Click();
    void Sldwp_Click(int i);
    void cmdWP1_Click(int i);
    void cmdWPAdd_Click(int i);
    void cmdSaveSkillWP_Click();
    void troopsFlagChkBox_Click(int i);
    void cmdCopyForNewTroop_Click();
    void cmdDelNewTroop_Click();
    // The troop the fields show (the window's selection), or -1.
    int shownTroop() const { return shown_; }
    // The troop number of tpslist's selected line in the current order, or -1.
    int selectedTroop() const;
    // Selects the line of troop t in tpslist (running the selection); false when not listed.
    bool selectTroop(int t);
    // Shows troop t with one of its fields selected ("id", "upgrade1", "upgrade2",
    // "inventory(k)"), clearing the list's filter when it hides the troop; false when not listed.
    bool showField(int t, const std::string& field) override;
    // Selects the picker line of item n; false when not listed.
    bool selectPickerItem(int n);
    // The item number of the picker's line `row`, or -1.
    int pickerItem(int row) const;

    // --- window state -----------------------------------------------------------------
    int gTroopsSortMode = 0; // 0 by number, 1 by level
    bool troopsFlagInChk = false;
    bool fillingTroop = false;
    bool gNewTroopPending = false;
    InventoryBuffer itemBuffer; // item numbers of the troop last copied

  private:
    void connectControls();
    void rebuildTroopList();
    void showTroopRows();
    void showPickerRows();
    void Trpitmlst_Refresh();
    void updateTroopsFlag();
    void updateTrpSklPro();
    void showSkillValues();
    void showUpgradeName(int which);
    void baseTextChanged(int field, BoxStep step);
    void numberChanged(int field, BoxStep step);
    void upgradeChanged(int which, BoxStep step);
    void wpTextChanged(int i);
    void showProficiencySliders();
    // Empties and disables every field (no troop selected, or a new table).
    void clearFields();
    // The troop of tpslist's selected line becomes the one shown, and render.
    void showSelectedTroop();
    // The view of the stored record: every field, list mark, label and tab from troop shown_
    // and the session; with no troop shown every field empty and disabled.
    void render();
    // Stores proficiency i from its box through the edit path (a refused value is shown as
    // stored again).
    void storeProficiency(int i);
    // The boxes whose typed values are checked.
    std::vector<QLineEdit*> checkedBoxes() const;
    void refreshTroopLine(int t);
    void dropPendingTroop();
    const TroopRecord* current() const;
    void report(const char* procedure, int number, const std::string& text);

    Form1& form_;
    EditorServices& services_;
    // tpslist: every line of the current order (the pending new troop's line last), the
    // search text of each, and the lines shown (positions into troopLines_).
    std::vector<std::string> troopLines_;
    std::vector<std::string> troopSearch_;
    std::vector<int> troopRows_;
    // itmpicker: the items of the chosen type (the list map), and those shown.
    std::vector<int> pickerItems_;
    std::vector<int> pickerRows_;
    int shown_ = -1; // the troop the fields show
    bool settingSliders_ = false;
    bool settingWp_ = false;
};

} // namespace ostrel
