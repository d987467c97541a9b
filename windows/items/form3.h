#pragma once
// Form3, the item editor: the type filter and the item list, and five tabs of the selected
// item's fields (base values, type flags, other properties with the meshes, attack actions,
// prefix limits).

#include <array>

#include "core/items/item_names.h"
#include "windows/kit/ostrel_window.h"

namespace ostrel {

class Form3 final : public OstrelWindow {
    Q_OBJECT
public:
    explicit Form3(QWidget* parent = nullptr);

    // Looks a caption up in the current language file: section, key, default.
    using CaptionLookup = ostrel::CaptionLookup;
    // The window's load: the type flag, attack action and prefix boxes get their captions
    // (prefix boxes from section "Form3_chkPrefix", by default their numbers).
    void Form_Load(const CaptionLookup& lookup);
    // Shows tab n (1..5) and its frame, without running the tab's click.
    void showEditFrame(int n);

    QTabBar* TabStrip1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QListWidget* itmTypeList = nullptr;
    QListWidget* itmlist = nullptr;
    // Narrows itmlist by number, id or name as one types (with the type choice).
    QLabel* labItemFilter = nullptr;
    QLineEdit* txtItemFilter = nullptr;
    QTabBar* TabStrip2 = nullptr;
    std::array<QGroupBox*, 5> edittabs{};
    std::array<QPushButton*, 5> cmdHelp{};
    // Base tab.
    QLineEdit* Tdbnm = nullptr;
    QLineEdit* Tdisnm = nullptr;
    QLineEdit* Ttexnm = nullptr;
    QLineEdit* Tprice = nullptr;
    QLineEdit* Tweight = nullptr;
    QLineEdit* Tabundance = nullptr;
    QLineEdit* THead = nullptr;
    QLineEdit* TBody = nullptr;
    QLineEdit* TLeg = nullptr;
    QLineEdit* Treq = nullptr;
    QLineEdit* Thp = nullptr;
    QLineEdit* TSPD = nullptr;
    QLineEdit* TMissle = nullptr;
    QLineEdit* TRange = nullptr;
    QLineEdit* Tammo = nullptr;
    QLineEdit* Tthrust = nullptr;
    QLineEdit* Tswing = nullptr;
    QLabel* LabThrustDamage = nullptr;
    QLabel* LabSwingDamage = nullptr;
    QLabel* Id_hex = nullptr;
    QLabel* labItemCsvName = nullptr;
    QLabel* labEdit = nullptr;
    QLineEdit* txtItemTxtID = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QPushButton*, 3> cmdCopyItem{};
    // Type tab.
    QLineEdit* Titmtype = nullptr;
    std::array<QCheckBox*, 64> TypChk{};
    std::array<QRadioButton*, 25> typeopt{};
    // Other tab.
    QLineEdit* T_mdl = nullptr;
    std::array<QLineEdit*, 16> Tmdlnm{};
    std::array<QLineEdit*, 16> Tmdlb{};
    // Action tab.
    QLineEdit* TAtt_act = nullptr;
    std::array<QCheckBox*, 64> AttChk{};
    // Prefix tab.
    QLineEdit* txtPrefix = nullptr;
    std::array<QCheckBox*, 65> chkPrefix{};
    QLabel* labPrefixNote = nullptr;

    // Window state.
    int edittabsFrame = 0;
};

}  // namespace ostrel
