#pragma once
// FactionForm, the factions window: the faction list with its filter; the selected faction's
// id, name, display name, flags and colour; its relations with every other faction, the box
// that sets one (both sides at once unless unticked); the pairs whose two sides differ; and
// the save of factions.txt. The window holds the controls; FactionEditor runs their events.

#include <QTreeWidget>

#include "windows/kit/ostrel_window.h"

namespace ostrel {

class FactionForm final : public OstrelWindow {
    Q_OBJECT
  public:
    explicit FactionForm(QWidget* parent = nullptr);

    // Columns of lstRelations and lstMismatches.
    enum RelationColumn { RelNumber, RelFaction, RelValue, RelationColumns };
    enum MismatchColumn { MisFaction, MisOther, MisThisSide, MisOtherSide, MismatchColumns };

    QGroupBox* frmFactions = nullptr;
    QLabel* labFilter = nullptr;
    QLineEdit* txtFilter = nullptr;
    QListWidget* lstFactions = nullptr;

    QGroupBox* frmFaction = nullptr;
    QLineEdit* txtId = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* labDispNameValue = nullptr;
    QLineEdit* txtFlags = nullptr;
    QLabel* labColourSwatch = nullptr;
    QLabel* labColourValue = nullptr;
    QPushButton* cmdColour = nullptr;

    QGroupBox* frmRelations = nullptr;
    QTreeWidget* lstRelations = nullptr;
    QLabel* labRelation = nullptr;
    QLineEdit* txtRelation = nullptr;
    QCheckBox* chkBothSides = nullptr;

    QGroupBox* frmMismatches = nullptr;
    QLabel* labMismatches = nullptr;
    QTreeWidget* lstMismatches = nullptr;

    QPushButton* cmdSave = nullptr;
    QLabel* labStatus = nullptr;
};

} // namespace ostrel
