// The troop editor after an undo or redo: what it shows comes again from the table.
#include "windows/troops/troop_editor.h"

#include <QSignalBlocker>

#include "windows/troops/form1.h"

namespace ostrel {

void TroopEditor::showAfterUndo(bool itemsToo) {
    EditorSession& s = services_.session();
    if (s.troops.gTroopCount < 0) return;
    if (itemsToo) itemsLoaded();
    // A shown troop that is gone (an accepted troop undone) is no longer shown: its line is
    // gone and its fields empty. Otherwise its line stays selected and the fields show the
    // table again; the red label keeps its report.
    if (!current()) shown_ = -1;
    rebuildTroopList();
    {
        const QSignalBlocker block(form_.tpslist);
        form_.tpslist->clearSelection();
        form_.tpslist->setCurrentRow(-1);
    }
    showTroopRows();
    render();
    // The caption's count follows the troops marked edited.
    const int count = s.gTroopEditCount;
    form_.setWindowTitle(Qs(services_.message(9) + (count > 0 ? " *" + std::to_string(count) : std::string())));
    if (count == 0) form_.labEdit->clear();
}

} // namespace ostrel
