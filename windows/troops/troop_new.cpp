// The troop editor's new troops: a copy of the selected troop built in the scratch entry,
// accepted as the table's last troop or dropped.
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

void TroopEditor::cmdCopyForNewTroop_Click() {
    auto& s = services_.session();
    TroopTable& t = s.troops;
    if (gNewTroopPending) {
        // Accept: the scratch entry becomes the table's last troop.
        const int n = t.gTroopCount;
        s.editTroop(n, "id", [&](TroopRecord& r) {
            const std::string id = NewTroopId(r.id);
            if (id == r.id) return false;
            r.id = id;
            return true;
        });
        s.acceptNewTroop("new troop");
        form_.cmdCopyForNewTroop->setText(Qs(services_.message(0)));
        gNewTroopPending = false;
        form_.cmdDelNewTroop->hide();
        // The line becomes an ordinary troop line of the list, with its level (and searchable
        // by its id).
        refreshTroopLine(n);
        render();
        return;
    }
    if (shown_ < 0 || shown_ >= t.gTroopCount) return;
    form_.cmdCopyForNewTroop->setEnabled(false);
    form_.cmdCopyForNewTroop->setText(Qs(services_.message(1)));
    form_.cmdDelNewTroop->show();
    const int source = shown_;
    const int n = t.gTroopCount;
    s.editTroop(n, "new troop", [&](TroopRecord&) { return FillNewTroop(t, source); });
    gNewTroopPending = true;
    troopLines_.push_back(NewTroopListLine(t.gTroops[static_cast<std::size_t>(n)], n));
    troopSearch_.push_back(troopLines_.back() + " " + t.gTroops[static_cast<std::size_t>(n)].id);
    {
        // The new line shows whatever the filter holds.
        const QSignalBlocker block(form_.txtTroopFilter);
        form_.txtTroopFilter->clear();
    }
    showTroopRows();
    selectTroop(n);
    form_.cmdCopyForNewTroop->setEnabled(true);
}

void TroopEditor::dropPendingTroop() {
    const int n = services_.session().troops.gTroopCount;
    for (std::size_t i = troopLines_.size(); i-- > 0;)
        if (i + 1 == troopLines_.size() && computeListID(static_cast<int>(i), troopLines_[i], 1) == n) {
            troopLines_.erase(troopLines_.begin() + static_cast<std::ptrdiff_t>(i));
            troopSearch_.erase(troopSearch_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    form_.cmdCopyForNewTroop->setText(Qs(services_.message(0)));
    gNewTroopPending = false;
    form_.cmdDelNewTroop->hide();
}

void TroopEditor::cmdDelNewTroop_Click() {
    if (!gNewTroopPending) return;
    dropPendingTroop();
    {
        const QSignalBlocker block(form_.tpslist);
        form_.tpslist->clearSelection();
        form_.tpslist->setCurrentRow(-1);
    }
    showTroopRows();
    {
        const QSignalBlocker block(form_.tpslist);
        form_.tpslist->clearSelection();
        form_.tpslist->setCurrentRow(-1);
    }
    shown_ = -1;
    tpslist_Click();
}

} // namespace ostrel
