#pragma once
// The party template editor's controller: connects PTForm's controls to the party template
// table, the dream team and the settings INI, and keeps the window's state. PTForm only
// creates and holds the controls.

#include <QObject>
#include <QStringList>

#include "session/edits.h"
#include "shell/ui/editor_services.h"

class QLineEdit;

namespace ostrel {

class PTForm;

class PTEditor final : public QObject {
    Q_OBJECT
  public:
    PTEditor(PTForm& form, EditorServices& services);

    // The window's load: flags cleared, labEdit empty.
    void formLoad();
    // The member count boxes from the settings INI (start-up).
    void loadSettings();
    // Shows the session's dream team: its lines and count.
    void showDreamTeam();
    // Open steps: the template list emptied after the troops, filled after the templates; the
    // troop picker filled with the troop list's lines.
    void troopsLoaded();
    void partyTemplatesLoaded();
    void fillTroopsPicker(const QStringList& troopLines);

    // --- window state -----------------------------------------------------------------
    bool gEditNewPartyFlag = false;
    int gPartySortMode = 0;
    bool ptBusy = false;
    bool triggerBusy = false;

  private:
    // Change of trpsMin / trpsMax: a positive value is written back in shortest form and
    // stored in the settings INI; anything else is refused with message 21 and the default.
    void memberCountChanged(QLineEdit* box, const char* key, const char* fallback);

    PTForm& form_;
    EditorServices& services_;
};

} // namespace ostrel
