// The item editor after an undo or redo: what it shows comes again from the table.
#include "windows/items/item_editor.h"

#include <QSignalBlocker>

#include "core/items/item_names.h"
#include "windows/items/form3.h"

namespace ostrel {

void ItemEditor::showAfterUndo(bool) {
    EditorSession& s = services_.session();
    if (s.items.gItemCount < 0) return;
    const std::int32_t shown = shown_;
    // Items added or removed: the list again (the line of item i is item i, or the type's).
    const int lines = form_.itmlist->count();
    if (listFiltered_) {
        const QSignalBlocker block(form_.itmlist);
        showItemListByType();
    } else if (lines != s.items.gItemCount) {
        const QSignalBlocker block(form_.itmlist);
        showEveryItem();
    } else {
        for (int i = 0; i < lines; ++i)
            form_.itmlist->item(i)->setText(Qs(ItemListLine(s.items.gItems[static_cast<std::size_t>(i)], i)));
    }
    // An item undone away (a copy taken back) leaves no field showing it.
    shown_ = shown;
    render();
    const int count = s.gItemEditCount;
    form_.setWindowTitle(Qs(services_.message(9) + (count > 0 ? " *" + std::to_string(count) : std::string())));
    if (count == 0) form_.labEdit->clear();
}

} // namespace ostrel
