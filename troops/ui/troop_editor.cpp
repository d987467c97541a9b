/*
 * Fills Form1's item picker and troop list from the session when a module opens, and marks the
 * caption when a troop first becomes edited. prepareOnLoad resets the window state; itemsLoaded
 * and troopsLoaded rebuild the lists from the loaded tables.
 */
#include "troops/ui/troop_editor.h"

#include <algorithm>

#include "troops/troop_names.h"
#include "troops/ui/form1.h"

namespace ostrel {

TroopEditor::TroopEditor(Form1& form, EditorServices& services) : form_(form), services_(services) {}

void TroopEditor::prepareOnLoad() {
    form_.enableEdit(false);
    form_.labEdit->clear();
    gNewTroopPending = false;
    form_.cmdDelNewTroop->hide();
    form_.edittabsFrame = 0;
    for (auto* b : form_.txtWP)
        b->setEnabled(false);
    gTroopsSortMode = 0;
}

void TroopEditor::itemsLoaded() {
    const EditorSession& s = services_.session();
    QStringList picker;
    // A negative count reserves nothing; the loop also stops at the vector's end.
    picker.reserve(std::max(0, s.items.gItemCount));
    for (int i = 0; i < s.items.gItemCount && i < static_cast<int>(s.items.gItems.size()); ++i)
        picker << Qs(ItemEntryText(s.items.gItems[static_cast<std::size_t>(i)], i));
    FillList(form_.itmpicker, picker); // InitItmPicker
}

QStringList TroopEditor::troopsLoaded() {
    QStringList lines;
    // Always number order; the checkbox chooses the name layout.
    const auto built = TroopListLines(services_.session().troops, 0, form_.CheckShowMode->isChecked());
    lines.reserve(static_cast<int>(built.size()));
    for (const auto& l : built)
        lines << Qs(l);
    FillList(form_.tpslist, lines);
    form_.showEditFrame(1);
    return lines;
}

void TroopEditor::edited(const Edit& edit) {
    if (edit.table != TableKind::Troops) return;
    // addTrpsEditFlag: only a troop that became edited changes the caption.
    const auto* before = std::get_if<TroopRecord>(&edit.before);
    const auto* after = std::get_if<TroopRecord>(&edit.after);
    // Appended troops, and edits that do not turn the edited flag from clear to set, leave the
    // caption alone.
    if (edit.appended || !before || !after || before->edited || !after->edited) return;
    const EditorSession& s = services_.session();
    // Example: with gTroopEditCount 3 the caption is message 9 followed by " *3".
    form_.setWindowTitle(Qs(services_.message(9) + " *" + std::to_string(s.gTroopEditCount)));
    form_.labEdit->setText(Qs(services_.message(36)));
}

} // namespace ostrel
