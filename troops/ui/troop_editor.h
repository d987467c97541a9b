#pragma once
// The troop editor's controller: connects Form1's controls to the troop table through the
// session's edit path, and keeps the window's state (list order, fill guards, the pending new
// troop). Form1 only creates and holds the controls.

#include <QObject>
#include <QStringList>

#include "session/edits.h"
#include "shell/ui/editor_services.h"

namespace ostrel {

class Form1;

class TroopEditor final : public QObject {
    Q_OBJECT
  public:
    TroopEditor(Form1& form, EditorServices& services);

    // The window's own part of its load: editing frames disabled, labEdit empty, no new troop
    // pending, no frame shown, proficiency boxes disabled, list by number.
    void prepareOnLoad();
    // Open steps: the item picker after the items (a line's position is the item number), the
    // troop list after the troops (returned, for the party template editor's picker).
    void itemsLoaded();
    QStringList troopsLoaded();
    // After a change through the edit path: the edit mark and the caption's count.
    void edited(const Edit& edit);

    // --- window state -----------------------------------------------------------------
    int gTroopsSortMode = 0; // 0 by number, 1 by level
    bool troopsFlagInChk = false;
    bool fillingTroop = false;
    bool gNewTroopPending = false;

  private:
    Form1& form_;
    EditorServices& services_;
};

} // namespace ostrel
