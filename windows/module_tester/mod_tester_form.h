#pragma once
// ModTesterForm, the module tester: one-click changes for trying a module out (food,
// cavalry, ammunition, building, batch changes of troops, party sizes) and two hidden frames
// of script patches.

#include <array>

#include "windows/kit/ostrel_window.h"

namespace ostrel {

class ModTesterForm final : public OstrelWindow {
    Q_OBJECT
public:
    explicit ModTesterForm(QWidget* parent = nullptr);

    // The window's load: the batch types of ComboBatchType.
    void Form_Load();

    QGroupBox* Frame2 = nullptr;
    QPushButton* cmdWeakeningFood = nullptr;
    QPushButton* cmdMoreHorse = nullptr;
    QPushButton* cmdBT1 = nullptr;
    QPushButton* cmdQuickCenterImprove = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    std::array<QPushButton*, 5> cmdModTesterHelp{};
    QGroupBox* FrameMerchantsPatch = nullptr;
    std::array<QLabel*, 3> labGold{};
    std::array<QLineEdit*, 3> txtGold{};
    QPushButton* cmdPatch = nullptr;
    QGroupBox* Frame4 = nullptr;
    QComboBox* ComboBatchType = nullptr;
    QLabel* labBatchVal = nullptr;
    QLineEdit* txtBatchVal = nullptr;
    std::array<QLabel*, 2> labBatchLimit{};
    std::array<QLineEdit*, 2> txtBatchLimit{};
    QPushButton* cmdBatchModify = nullptr;
    QPushButton* cmdPowerNPC = nullptr;
    QCheckBox* chkOnlyNPC = nullptr;
    std::array<QCheckBox*, 2> Chk4PowerNPC{};
    QLabel* labPowerNpcKey = nullptr;
    QLineEdit* txtPowerNpcKey = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPushButton* cmdMoreP = nullptr;
    std::array<QLineEdit*, 2> txtMoreP{};
    QGroupBox* Frame3 = nullptr;
    std::array<QLabel*, 5> labPartyCompanionLimit{};
    std::array<QLineEdit*, 4> txtPartyCompanionLimit{};
    std::array<QPushButton*, 2> cmdPartyCompanionLimit{};
};

}  // namespace ostrel
