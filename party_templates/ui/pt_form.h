#pragma once
// PTForm, the party template editor: the template list, the selected template's fields and
// members, the new-template frame, the troop picker, and the dream team tab.

#include <array>
#include <functional>
#include <string>

#include "foundation/ini.h"
#include "foundation/seams.h"
#include "party_templates/dream_team.h"
#include "module/messages.h"
#include "shell/ui/ostrel_window.h"

namespace ostrel {

class PTForm final : public OstrelWindow {
    Q_OBJECT
public:
    explicit PTForm(QWidget* parent = nullptr);

    // What the member count boxes need: the settings INI, the message catalogue and the
    // message boxes. Until attached, their change handlers store and ask nothing.
    struct Services {
        foundation::IniLayer* ini = nullptr;
        std::function<std::string()> settingsIniPath;
        foundation::Dialogs* dialogs = nullptr;
        std::function<std::string(int)> message;  // numbered message
        std::function<std::string()> msgTitle;    // title of message boxes
    };
    void attach(Services services) { services_ = std::move(services); }

    // The window's load: flags cleared, labEdit empty.
    void Form_Load();
    // Shows the dream team's lines and count.
    void showDreamTeam(const DreamTeamState& team);

    QGroupBox* framePT = nullptr;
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

    // Window state.
    bool gEditNewPartyFlag = false;
    int gPartySortMode = 0;
    bool ptBusy = false;
    int edittabsFrame = 1;
    bool triggerBusy = false;

private:
    // Change of trpsMin / trpsMax: a positive value is written back in shortest form and
    // stored in the settings INI; anything else is refused with message 21 and the default.
    void memberCountChanged(QLineEdit* box, const char* key, const char* fallback);

    Services services_;
};

}  // namespace ostrel
