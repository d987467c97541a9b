#pragma once
// The item editor's controller: connects Form3's controls to the item table through the
// session's edit path and keeps the window's state (type filter, refresh guards). Form3 only
// creates and holds the controls.

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

#include "core/session/edits.h"
#include "windows/kit/box_checks.h"
#include "windows/kit/editing_window.h"
#include "windows/kit/editor_services.h"
#include "core/items/item_record.h"

class QLineEdit;

namespace ostrel {

class Form3;

class ItemEditor final : public QObject, public EditingWindow {
    Q_OBJECT
  public:
    ItemEditor(Form3& form, EditorServices& services);

    // The window's load: the captions of the check box tabs.
    void formLoad();
    // Open step after the troops: itmlist holds every item (line i is item i), tab 1 shown.
    void troopsLoaded();
    // After a change through the edit path: the edit mark and the caption's count.
    void edited(const Edit& edit) override;
    // After an undo or redo: the list (when the count changed), the shown item and the
    // caption's count again from the table.
    void showAfterUndo(bool itemsChanged = true) override;

    // --- EditingWindow -------------------------------------------------------------------
    OstrelWindow& window() override;
    int panelCaptionKey() const override { return 2; }
    const char* panelCaption() const override { return "物品编辑器"; }
    std::optional<TableKind> tableKind() const override { return TableKind::Items; }
    void openStepDone(OpenStep step) override;
    void openDone() override;

    // --- handlers (the controls' signals call them; tests may call them directly) --------
    void itmTypeList_Click();
    // The filter box: refills itmlist by the type choice and the typed text.
    void txtItemFilter_Change();
    void itmlist_Click();
    void TabStrip2_Click(int tab);
    void TypChk_Click(int k);
    void AttChk_Click(int k);
    void chkPrefix_Click(int k);
    void RefTyChks();
    void RefAtChks();
    void RefPrefixChks();
    // The prefix box: checked while typing, stored when left.
    void txtPrefix_Change(BoxStep step);
    // A code box and its check boxes show the stored code (the type option too).
    void showCodeBoxes(QLineEdit* box);
    // Says so when a stored code reads differently from what its boxes would write ("007").
    void sayCodeKeptAsTyped(QLineEdit* box, const std::string& text);
    static std::string WordWithBit(const std::string& stored, int k, bool set);
    void Tmdlnm_Change(int i);
    void Tmdlb_Change(int i);
    void T_mdl_Click();
    void cmdCopyItem_Click(int index);

    // The item behind itmlist's selected line (computeListID), or -1.
    std::int32_t computeListID() const;
    std::int32_t gItemIndex() const;
    // Shows item `index` with one of its fields selected ("id", "flags", "attackActions",
    // "meshCount") on its tab, listing all items when the type choice or filter hides it.
    bool showField(std::int32_t index, const std::string& field) override;

    // --- window state -----------------------------------------------------------------
    int gItemTypeShowMode = 0; // 0: every item, line i is item i
    bool typChkInRef = false;
    bool attChkInRef = false;
    bool prefixChkInRef = false;

  signals:
    // New items were appended to the table (the troop editor's item picker follows).
    void itemsAppended();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void connectControls();
    // Fills itmlist with the items of the selected type (all when none) narrowed by the filter.
    void showItemListByType();
    void showItem(std::int32_t index);
    // The view of the stored record: every field, label and mark from item shown_ and the
    // session; with no item shown every field empty and the editing frames disabled.
    void render();
    // itmlist by number: line i is item i (the type choice and filter put aside).
    void showEveryItem();
    void textChanged(QLineEdit* box, std::string ItemRecord::*field, const char* procedure, BoxStep step);
    void numberChanged(QLineEdit* box, std::int32_t ItemRecord::*field, const char* procedure,
                       foundation::BoxRange range, BoxStep step);
    std::vector<QLineEdit*> checkedBoxes() const;
    // Empties the fields and disables the editing frames (a new table, no item selected).
    void clearFields();
    void refreshItemLine(std::int32_t index);
    static const std::string& shownName(const ItemRecord& it);
    void report(const char* procedure, int number, const std::string& description);

    Form3& form_;
    EditorServices& services_;
    std::int32_t shown_ = -1; // the item the fields show
    bool filling_ = false;  // the boxes are being set from the item shown
    bool listFiltered_ = false; // itmlist holds the entry texts of a type choice or filter
};

} // namespace ostrel
