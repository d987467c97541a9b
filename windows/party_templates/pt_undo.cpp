// The party template editor after an undo or redo: what it shows comes again from the table.
#include "windows/party_templates/pt_editor.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "core/troops/troop_names.h"
#include "windows/party_templates/pt_form.h"

namespace ostrel {

namespace {
QStringList troopPickerLines(const TroopTable& troops, bool showMode) {
    // The troop picker shows the troop list's lines in number order.
    const auto lines = TroopListLines(troops, 0, showMode);
    QStringList picker;
    picker.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& l : lines) picker << Qs(l);
    return picker;
}
} // namespace

OstrelWindow& PTEditor::window() {
    return form_;
}

void PTEditor::openStepDone(OpenStep step) {
    if (step == OpenStep::TroopsLoaded) {
        troopsLoaded();
        fillTroopsPicker(troopPickerLines(services_.session().troops, services_.troopShowMode()));
    }
    if (step == OpenStep::PartyTemplatesLoaded) partyTemplatesLoaded();
}

std::optional<PendingRecord> PTEditor::pendingNewRecord() const {
    if (!gEditNewPartyFlag) return std::nullopt;
    const PartyTemplateTable& t = services_.session().partyTemplates;
    return PendingRecord{t.gPartyTemplates[static_cast<std::size_t>(t.gPTCount)].id, "newTemplate",
                         "a new party template not yet accepted", "pendingTemplate",
                         "The new party template is not accepted yet:"};
}

void PTEditor::settleNewRecord(bool accept) {
    if (accept) cmdSaveNewParty_Click();
    else cmdDelNewParty_Click();
}

void PTEditor::showAfterUndo(bool) {
    EditorSession& s = services_.session();
    if (s.troops.gTroopCount < 0 || s.partyTemplates.gPTCount < 0) return;
    fillTroopsPicker(troopPickerLines(s.troops, services_.troopShowMode()));
    const int shown = shown_;
    partyTemplatesLoaded();
    if (shown >= 0 && shown < s.partyTemplates.gPTCount) {
        {
            const QSignalBlocker block(form_.ptlist);
            form_.ptlist->setCurrentRow(shown);
        }
        ptlist_Click();
    } else {
        // A template undone away leaves no field showing it.
        shown_ = -1;
        clearTemplateFields();
    }
}

} // namespace ostrel
