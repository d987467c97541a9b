#pragma once
// The item editor's controller: connects Form3's controls to the item table through the
// session's edit path and keeps the window's state (type filter, refresh guards). Form3 only
// creates and holds the controls.

#include <QObject>

#include "session/edits.h"
#include "shell/ui/editor_services.h"

namespace ostrel {

class Form3;

class ItemEditor final : public QObject {
    Q_OBJECT
  public:
    ItemEditor(Form3& form, EditorServices& services);

    // The window's load: the captions of the check box tabs.
    void formLoad();
    // Open step after the troops: itmlist holds every item (line i is item i), tab 1 shown.
    void troopsLoaded();
    // After a change through the edit path: the edit mark and the caption's count.
    void edited(const Edit& edit);

    // --- window state -----------------------------------------------------------------
    int gItemTypeShowMode = 0; // 0: every item, line i is item i
    bool typChkInRef = false;
    bool attChkInRef = false;
    bool prefixChkInRef = false;

  private:
    Form3& form_;
    EditorServices& services_;
};

} // namespace ostrel
