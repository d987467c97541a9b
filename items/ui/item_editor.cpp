/*
 * Drives the item window on Form3. formLoad hands the form a lookup that fetches captions through
 * the services' language texts. troopsLoaded rebuilds itmlist from the session's item table and
 * shows edit frame 1. edited updates the window title and edit label only when an item change
 * first marks that item as edited.
 */
#include "items/ui/item_editor.h"

#include <algorithm>

#include "items/item_names.h"
#include "items/ui/form3.h"

namespace ostrel {

ItemEditor::ItemEditor(Form3& form, EditorServices& services) : form_(form), services_(services) {}

void ItemEditor::formLoad() {
    form_.Form_Load([this](const std::string& section, const std::string& key, const std::string& dflt) {
        return services_.languageText(section, key, dflt);
    });
}

void ItemEditor::troopsLoaded() {
    const EditorSession& s = services_.session();
    // itmlist is first filled with an empty list, then with the new lines.
    FillList(form_.itmlist, {});
    QStringList lines;
    lines.reserve(std::max(0, s.items.gItemCount));
    // Stops at the smaller of gItemCount and the vector's size, so a count above the vector never
    // indexes past it. The reserve above clamps a negative count to 0.
    for (int i = 0; i < s.items.gItemCount && i < static_cast<int>(s.items.gItems.size()); ++i)
        lines << Qs(ItemListLine(s.items.gItems[static_cast<std::size_t>(i)], i));
    FillList(form_.itmlist, lines);
    // The type filter goes back to 0, so line i of itmlist is again item i.
    gItemTypeShowMode = 0;
    form_.showEditFrame(1);
}

void ItemEditor::edited(const Edit& edit) {
    if (edit.table != TableKind::Items) return;
    // addEditFlag: only an item that became edited changes the caption.
    const auto* before = std::get_if<ItemRecord>(&edit.before);
    const auto* after = std::get_if<ItemRecord>(&edit.after);
    // Appended records, non-item records, items already edited before and items still unedited
    // after all leave the caption as it is. The title becomes message 9, then " *" and the
    // session's item edit count, such as " *3".
    if (edit.appended || !before || !after || before->edited || !after->edited) return;
    form_.setWindowTitle(Qs(services_.message(9) + " *" + std::to_string(services_.session().gItemEditCount)));
    form_.labEdit->setText(Qs(services_.message(36)));
}

} // namespace ostrel
