/*
 * Declares the party template editor's window as a final OstrelWindow whose widgets are public
 * pointers, each null until set, so the editor code reaches them directly through its form
 * (form_.ptlist, form_.PartyFrame and the spawn boxes). Controls that come in pairs sit in
 * two-element arrays, told apart by index.
 */
#pragma once
// PTForm, the party template editor: the template list, the selected template's fields and
// members, the new-template frame, the troop picker, and the dream team tab.

#include <array>
#include <string>

#include "windows/kit/ostrel_window.h"

namespace ostrel {

class PTForm final : public OstrelWindow {
    Q_OBJECT
public:
    explicit PTForm(QWidget* parent = nullptr);

    QGroupBox* framePT = nullptr;
    // One line per template; a new template's line sits at row gPTCount, just past the stored
    // ones, and is removed again when the new template is dropped.
    QListWidget* ptlist = nullptr;
    QTabBar* TabStrip1 = nullptr;
    std::array<QGroupBox*, 2> edittabs{};
    QLineEdit* txtID = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtMenu = nullptr;
    QLineEdit* txtFaction = nullptr;
    QLineEdit* txtPersonality = nullptr;
    QLineEdit* txtFlags = nullptr;
    QLabel* labEdit = nullptr;
    std::array<QPushButton*, 2> cmdHELP{};
    // Index 0 shows while no new template is being built and index 1 while one is; newPartyFrame
    // switches both in one call.
    std::array<QGroupBox*, 2> PartyFrame{};
    QListWidget* troopsList = nullptr;
    QLineEdit* trpsMin = nullptr;
    QLineEdit* trpsMax = nullptr;
    std::array<QPushButton*, 2> cmdAddTroopAsMember{};
    QPushButton* cmdRemoveTroop = nullptr;
    QGroupBox* AttribFrame = nullptr;
    QLineEdit* txtLevel = nullptr;
    QLineEdit* txtStr = nullptr;
    QLineEdit* txtAgi = nullptr;
    QLineEdit* txtInt = nullptr;
    QLineEdit* txtCha = nullptr;
    QLineEdit* troopMin = nullptr;
    QLineEdit* troopMax = nullptr;
    QLineEdit* troopFlags = nullptr;
    QPushButton* cmdCopyForNewParty = nullptr;
    QLineEdit* txtItemTxtID = nullptr;
    // The three spawn boxes are reached through member pointers in kSpawnBoxes, so renaming one of
    // them means changing that table too.
    QLineEdit* NPT_spawn_radius = nullptr;
    QLineEdit* NPT_num_parties_of_template = nullptr;
    QLineEdit* NPT_spawn_time = nullptr;
    QPushButton* cmdAddTrigger = nullptr;
    QPushButton* cmdSaveNewParty = nullptr;
    QPushButton* cmdDelNewParty = nullptr;
    QLineEdit* NPT_conf = nullptr;
    std::array<QPushButton*, 2> cmdFiltrate{};
    QListWidget* troopsPicker = nullptr;
    QListWidget* Dream_list = nullptr;
    QPushButton* cmdJoinX = nullptr;
    QPushButton* Dream_del = nullptr;
    QPushButton* cmdClear = nullptr;
    QLabel* labDreamTeamCount = nullptr;
    QPushButton* cmdAddToGuardsman = nullptr;
    QPushButton* cmdInsertToPartyTemplate = nullptr;
    QPushButton* cmdUpdateGuardsman = nullptr;

    int edittabsFrame = 1; // the tab shown

};

}  // namespace ostrel
