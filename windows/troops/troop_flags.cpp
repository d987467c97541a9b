// The troop editor's flags tab: the 64 flag boxes over the troop's flag word.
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

// Sets all 64 boxes from the shown troop's flag word, read as a decimal number. With no troop
// shown every box is cleared. While troopsFlagInChk is set, troopsFlagChkBox_Click returns at
// once, so checking boxes here stores nothing.
void TroopEditor::updateTroopsFlag() {
    if (troopsFlagInChk) return;
    troopsFlagInChk = true;
    const TroopRecord* r = current();
    const foundation::U64 v = r ? foundation::U64FromDecimal(r->flags) : 0;
    for (int i = 0; i < 64; ++i)
        form_.troopsFlagChkBox[static_cast<std::size_t>(i)]->setChecked(foundation::U64TestBit(v, i));
    troopsFlagInChk = false;
}

void TroopEditor::troopsFlagChkBox_Click(int i) {
    // Only bits 0–31 can be changed from here; a click on a higher box is ignored. The guard also
    // drops clicks that arrive while the boxes are being filled.
    if (i >= 32 || troopsFlagInChk) return;
    troopsFlagInChk = true;
    auto& s = services_.session();
    if (shown_ == -1 || !current()) {
        troopsFlagInChk = false;
        return;
    }
    const bool was = TroopFlagBit(current()->flags, i);
    // The box is set from the stored bit, inverted, not from the widget's own state, so it always
    // matches the value the edit below stores.
    form_.troopsFlagChkBox[static_cast<std::size_t>(i)]->setChecked(!was);
    s.editTroop(shown_, "flags",
                [&](TroopRecord& r) {
                    r.flags = SwitchTroopFlag(r.flags, i);
                    return true;
                },
                EditorSession::Mark::No);
    // The list's "[NPC]" mark follows the hero bit.
    if (i == 4) refreshTroopLine(shown_);
    troopsFlagInChk = false;
}

} // namespace ostrel
