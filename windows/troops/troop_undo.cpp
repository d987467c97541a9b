// The troop editor after an undo or redo: what it shows comes again from the table.
#include "windows/troops/troop_editor.h"

#include <QSignalBlocker>

#include "windows/troops/form1.h"

namespace ostrel {

void TroopEditor::showAfterUndo(bool itemsToo) {
    EditorSession& s = services_.session();
    if (s.troops.gTroopCount < 0) return;
    if (itemsToo) itemsLoaded();
    const int shown = s.troops.gTroopIndex;
    rebuildTroopList();
    showTroopRows();
    if (shown < 0 || shown >= s.troops.gTroopCount || !selectTroop(shown)) {
        {
            const QSignalBlocker block(form_.tpslist);
            form_.tpslist->clearSelection();
            form_.tpslist->setCurrentRow(-1);
        }
        tpslist_Click();
    }
    // The caption's count follows the troops marked edited.
    const int count = s.gTroopEditCount;
    form_.setWindowTitle(Qs(services_.message(9) + (count > 0 ? " *" + std::to_string(count) : std::string())));
    if (count == 0) form_.labEdit->clear();
}

} // namespace ostrel
