#pragma once
// Form1, the troop editor: the troop list with its order buttons, the five editing frames
// chosen by a tab strip (base fields and inventory, flags, skills, weapon proficiencies,
// tools) and the two author pictures. The window is the first one loaded at start; its load
// work that concerns the whole program is run by the control panel's start-up.

#include <array>
#include <string>

#include "windows/kit/ostrel_window.h"
#include "core/troops/troop_names.h"

namespace ostrel {

class Form1 final : public OstrelWindow {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    // --- the program's steps of the window's load -------------------------------------
    // Skill rows: names from kSkillNames ("Reserved Skill" where empty), two columns of 21.
    void buildSkillRows();
    // Flag boxes: all 64 hidden, the first 32 shown with their names ("未知" and disabled
    // where there is none).
    void buildFlagBoxes();
    void enableEdit(bool on);
    // Shows editing frame t (1..5) as the current tab, without running the tab's click.
    void showEditFrame(int t);

    // --- controls -----------------------------------------------------------------------
    QTabBar* TabStrip1 = nullptr;
    QGroupBox* frmTrps = nullptr;
    QListWidget* tpslist = nullptr;
    std::array<QPushButton*, 2> cmdSortTroopsList{};
    QCheckBox* CheckShowMode = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QTabBar* TabStrip2 = nullptr;
    std::array<QGroupBox*, 5> edittabs{};
    std::array<QPushButton*, 6> cmdHelp{};  // 0, 1, 2, 3 and 5 exist; 4 stays nullptr
    QLineEdit* tpsID = nullptr;
    QLineEdit* tpsName = nullptr;
    QLineEdit* tpsPName = nullptr;
    QLineEdit* txtItemTxtID = nullptr;
    QGroupBox* AttribFrame = nullptr;
    QLineEdit* txtLevel = nullptr;
    QLineEdit* txtStr = nullptr;
    QLineEdit* txtAgi = nullptr;
    QLineEdit* txtInt = nullptr;
    QLineEdit* txtCha = nullptr;
    QLineEdit* upgrade1Text = nullptr;
    QLineEdit* upgrade2Text = nullptr;
    QLabel* labEdit = nullptr;
    QPushButton* cmdTXT2Clipboard = nullptr;
    QPushButton* cmdCopyForNewTroop = nullptr;
    QPushButton* cmdDelNewTroop = nullptr;
    QGroupBox* frmAbout = nullptr;
    QGroupBox* Frame1 = nullptr;
    QListWidget* TrpItmlst = nullptr;
    QListWidget* itmpicker = nullptr;
    QListWidget* itmTypeList = nullptr;
    QPushButton* itmadd = nullptr;
    QPushButton* itmdel = nullptr;
    std::array<QPushButton*, 2> cmdCopyTroopItems{};
    QPushButton* cmdClearTrpsAllItem = nullptr;
    std::array<QWidget*, 42> S_skl_frm{};
    std::array<QLabel*, 42> Nm_skl{};
    std::array<QLabel*, 42> LV_skl{};
    std::array<QSlider*, 42> Sld_skl{};
    QPushButton* cmdSkillBT = nullptr;
    std::array<QPushButton*, 3> cmdSetSkillTo10{};
    std::array<QLabel*, 7> labWP{};
    std::array<QLineEdit*, 7> txtWP{};
    std::array<QSlider*, 7> Sldwp{};
    std::array<QPushButton*, 7> cmdWP1{};
    std::array<QPushButton*, 7> cmdWPAdd{};
    QPushButton* cmdSaveSkillWP = nullptr;  // control array of one: cmdSaveSkillWP (0)
    std::array<QCheckBox*, 64> troopsFlagChkBox{};
    QPushButton* cmdBuildTroopsTree = nullptr;
    // Beyond the classic window: filter boxes above the troop list and the item picker, and
    // the display names of the upgrade targets beside their boxes.
    QLineEdit* txtTroopFilter = nullptr;
    QLineEdit* txtItemFilter = nullptr;
    QLabel* labUpgrade1Name = nullptr;
    QLabel* labUpgrade2Name = nullptr;

    // --- window state -------------------------------------------------------------------
    int edittabsFrame = 0;       // frame 1..5 shown; 0 when the window loads
    std::array<std::string, 42> gSkillNames;

private:
    void buildBaseFrame();
    void buildSkillFrame();
    void buildWpFrame();
};

}  // namespace ostrel
