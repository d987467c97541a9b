// The troop editor after an undo or redo: what it shows comes again from the table.
#include "windows/troops/troop_editor.h"

#include <QSignalBlocker>

#include "windows/troops/form1.h"

namespace ostrel {

void TroopEditor::showAfterUndo(bool itemsToo) {
    EditorSession& s = services_.session();
    if (s.troops.gTroopCount < 0) return;
    if (itemsToo) itemsLoaded();
    const int shown = shown_;
    rebuildTroopList();
    showTroopRows();
    // A shown troop that is gone (an accepted troop undone) leaves its fields empty; with no
    // troop shown there is nothing to clear, and the red label keeps its report.
    if (shown >= 0) {
        if (shown < s.troops.gTroopCount && selectedTroop() == shown) {
            showSelectedTroop(); // the same line stays selected: the fields show the table again
        } else if (shown >= s.troops.gTroopCount || !selectTroop(shown)) {
            {
                const QSignalBlocker block(form_.tpslist);
                form_.tpslist->clearSelection();
                form_.tpslist->setCurrentRow(-1);
            }
            showSelectedTroop(); // nothing selected: empty and disabled
        } // else the selection's own handler filled the fields
    }
    // The caption's count follows the troops marked edited.
    const int count = s.gTroopEditCount;
    form_.setWindowTitle(Qs(services_.message(9) + (count > 0 ? " *" + std::to_string(count) : std::string())));
    if (count == 0) form_.labEdit->clear();
}

} // namespace ostrel
