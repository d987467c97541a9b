// The party template editor after an undo or redo: what it shows comes again from the table.
#include "windows/party_templates/pt_editor.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "windows/party_templates/pt_form.h"

namespace ostrel {

void PTEditor::showAfterUndo() {
    EditorSession& s = services_.session();
    if (s.partyTemplates.gPTCount < 0) return;
    const int shown = s.partyTemplates.gPTIndex;
    partyTemplatesLoaded();
    if (shown >= 0 && shown < s.partyTemplates.gPTCount) {
        {
            const QSignalBlocker block(form_.ptlist);
            form_.ptlist->setCurrentRow(shown);
        }
        ptlist_Click();
    } else {
        s.partyTemplates.gPTIndex = -1;
        FillList(form_.troopsList, {});
    }
}

} // namespace ostrel
