// The troop editor's inventory tab: the item picker by type and filter, adding, removing,
// clearing and copying a troop's items.
#include "windows/troops/troop_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalBlocker>

#include <algorithm>

#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"
#include "core/items/item_names.h"
#include "windows/kit/pointer.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_txt.h"
#include "windows/troops/form1.h"

namespace ostrel {

// Relists TrpItmlst from the shown troop's inventory, naming items from the session's item table.
// With no troop shown the list keeps its old lines.
void TroopEditor::Trpitmlst_Refresh() {
    const TroopRecord* r = current();
    if (!r) return;
    QStringList lines;
    for (const auto& l : TroopInventoryLines(*r, services_.session().items))
        lines << Qs(l);
    FillList(form_.TrpItmlst, lines);
}

int TroopEditor::pickerItem(int row) const {
    // pickerRows_ holds positions into pickerItems_. For example, with pickerItems_ {3, 7, 9} and
    // a filter that leaves rows {0, 2}, row 1 maps to position 2, which is item 9. Any
    // out-of-range row gives -1.
    if (row < 0 || static_cast<std::size_t>(row) >= pickerRows_.size()) return -1;
    return pickerItems_[static_cast<std::size_t>(pickerRows_[static_cast<std::size_t>(row)])];
}

bool TroopEditor::selectPickerItem(int n) {
    // Linear scan over the shown rows only. An item hidden by the filter gives false and leaves
    // the picker's selection as it was.
    for (std::size_t row = 0; row < pickerRows_.size(); ++row)
        if (pickerItems_[static_cast<std::size_t>(pickerRows_[row])] == n) {
            form_.itmpicker->setCurrentRow(static_cast<int>(row));
            return true;
        }
    return false;
}

void TroopEditor::showPickerRows() {
    const ItemTable& items = services_.session().items;
    std::vector<std::string> search;
    search.reserve(pickerItems_.size());
    for (int n : pickerItems_) {
        const ItemRecord& it = items.gItems[static_cast<std::size_t>(n)];
        // The search text is the shown line plus the item id, so the filter also matches ids that
        // the list itself does not display.
        search.push_back(ItemEntryText(it, n) + " " + it.id);
    }
    pickerRows_ = FilterRows(search, Ss(form_.txtItemFilter->text()));
    QStringList shown;
    shown.reserve(static_cast<int>(pickerRows_.size()));
    for (int r : pickerRows_) {
        const int n = pickerItems_[static_cast<std::size_t>(r)];
        shown << Qs(ItemEntryText(items.gItems[static_cast<std::size_t>(n)], n));
    }
    FillList(form_.itmpicker, shown);
}

void TroopEditor::itmTypeList_Click() {
    const int code = SelectedRow(form_.itmTypeList);
    if (code < 0) return;
    const ItemTable& items = services_.session().items;
    pickerItems_.clear();
    // Code 0 takes every item; any other code keeps only items whose type code, taken from their
    // flags, equals it. The loop stops at whichever is smaller, gItemCount or the vector's size.
    for (int i = 0; i < items.gItemCount && i < static_cast<int>(items.gItems.size()); ++i)
        if (code == 0 || ItemTypeCode(items.gItems[static_cast<std::size_t>(i)].flags) == code)
            pickerItems_.push_back(i);
    showPickerRows();
}

void TroopEditor::itmadd_Click() {
    // Needs both a selected troop line and a shown troop; the item number comes through the
    // filtered picker row, not the raw row index.
    if (selectedTroop() < 0 || !current()) return;
    const int n = pickerItem(SelectedRow(form_.itmpicker));
    if (n < 0) return;
    auto& s = services_.session();
    // AddInventoryItem's return value tells editTroop whether the record changed.
    s.editTroop(shown_, "inventory", [&](TroopRecord& r) { return AddInventoryItem(r, n); },
                EditorSession::Mark::No);
    Trpitmlst_Refresh();
}

void TroopEditor::itmdel_Click() {
    const int line = SelectedRow(form_.TrpItmlst);
    // The TrpItmlst row is passed as the inventory slot to remove.
    if (line < 0 || !current()) return;
    auto& s = services_.session();
    s.editTroop(shown_, "inventory", [&](TroopRecord& r) { return RemoveInventorySlot(r, line); },
                EditorSession::Mark::No);
    Trpitmlst_Refresh();
}

void TroopEditor::cmdClearTrpsAllItem_Click() {
    if (!current()) return;
    const BusyPointer pointer;
    auto& s = services_.session();
    s.editTroop(shown_, "inventory", [&](TroopRecord& r) { return ClearInventory(r); },
                EditorSession::Mark::No);
    Trpitmlst_Refresh();
}

void TroopEditor::cmdCopyTroopItems_Click(int index) {
    auto& s = services_.session();
    if (selectedTroop() < 0 || !current()) {
        services_.dialogs().messageBox(services_.message(2), services_.msgTitle());
        return;
    }
    // Index 0 copies the troop's item numbers into itemBuffer; any other index pastes them. The
    // paste is refused with message 3 while the buffer's first entry is empty.
    if (index == 0) {
        itemBuffer = CopyInventoryNumbers(*current());
    } else {
        if (itemBuffer[0].empty()) {
            services_.dialogs().messageBox(services_.message(3), services_.msgTitle());
            return;
        }
        s.editTroop(shown_, "inventory",
                    [&](TroopRecord& r) {
                        // Comparing the inventory before and after means that a paste which
                        // changes nothing is reported as no change.
                        const auto before = r.inventory;
                        PasteInventoryNumbers(r, itemBuffer);
                        return before != r.inventory;
                    },
                    EditorSession::Mark::No);
    }
    Trpitmlst_Refresh();
}

void TroopEditor::TrpItmlst_Click() {
    const TroopRecord* r = current();
    const int line = SelectedRow(form_.TrpItmlst);
    // Only rows 0–63 are read from the inventory array.
    if (!r || line < 0 || line >= 64) return;
    const int n = r->inventory[static_cast<std::size_t>(line)].itemId;
    // A negative number or one at or past the item count selects nothing in the picker.
    if (n < 0 || n >= services_.session().items.gItemCount) return;
    // Line n of the picker; with a filter text the line that shows item n.
    if (form_.txtItemFilter->text().isEmpty()) {
        if (n < form_.itmpicker->count()) form_.itmpicker->setCurrentRow(n);
    } else {
        selectPickerItem(n);
    }
}

} // namespace ostrel
