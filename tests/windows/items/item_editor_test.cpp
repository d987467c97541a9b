// The item editor (Form3) on the demo module: the type and text filters, the selection, the
// change handlers with their marks, the bit tabs, the meshes, new items, the clipboard, and a
// chain of edits saved byte for byte in both file editions.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/items/item_ops.h"
#include "core/items/item_txt.h"
#include "windows/items/form3.h"
#include "windows/items/item_editor.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

using foundation_test::readBytes;

class ItemEditorTest : public ShellTest {
  protected:
    ostrel::Form3& f() { return shell->form3(); }
    ostrel::ItemEditor& ed() { return shell->itemEditor(); }
    ostrel::ItemTable& items() { return shell->session().items; }
    const ostrel::ItemRecord& item(int i) { return items().gItems[static_cast<std::size_t>(i)]; }
    std::string red() { return caption(shell->form2().labDebugMsg); }

    // Opens the demo and shows the item editor.
    void openDemo() {
        startDemoAndOpen();
        shell->form2().cmdChangeForm[2]->click();
    }
    // Selects the list line that leads with item number n, by a mouse click on it.
    void selectItem(int n) {
        for (int row = 0; row < f().itmlist->count(); ++row)
            if (ostrel::ItemNumberOfLine(text(f().itmlist->item(row)->text())) == n) {
                if (ostrel::SelectedRow(f().itmlist) == row) f().itmlist->clearSelection();
                clickLine(f().itmlist, row);
                return;
            }
        FAIL() << "no line for item " << n;
    }
    // Typed through the keys, then Return: as a user fills a box and leaves it.
    void type(QLineEdit* box, const std::string& t) { typeInto(box, QString::fromStdString(t)); }
    static std::vector<int> checkedBits(const std::array<QCheckBox*, 64>& boxes) {
        std::vector<int> out;
        for (int k = 0; k < 64; ++k)
            if (boxes[static_cast<std::size_t>(k)]->isChecked()) out.push_back(k);
        return out;
    }
};

TEST_F(ItemEditorTest, EveryControlExistsWithItsNameAndState) {
    start();
    ostrel::Form3& w = f();
    for (const char* name : {"TabStrip1", "Frame1", "Frame3", "itmTypeList", "itmlist", "TabStrip2", "Tdbnm", "Tdisnm",
                             "Ttexnm", "Tprice", "Tweight", "Tabundance", "THead", "TBody", "TLeg", "Treq", "Thp",
                             "TSPD", "TMissle", "TRange", "Tammo", "Tthrust", "Tswing", "LabThrustDamage",
                             "LabSwingDamage", "Id_hex", "labItemCsvName", "labEdit", "txtItemTxtID", "Frame2",
                             "Titmtype", "T_mdl", "TAtt_act", "txtPrefix", "labPrefixNote", "txtItemFilter"})
        EXPECT_NE(w.control(name), nullptr) << name;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(w.control("edittabs", i), nullptr);
        EXPECT_NE(w.control("cmdHelp", i), nullptr);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(w.control("cmdCopyItem", i), nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NE(w.control("Tmdlnm", i), nullptr);
        EXPECT_NE(w.control("Tmdlb", i), nullptr);
    }
    EXPECT_TRUE(w.Tmdlnm[0]->isHidden());
    EXPECT_TRUE(w.Tmdlb[0]->isHidden());
    EXPECT_NE(w.control("chkPrefix", 64), nullptr);
    EXPECT_TRUE(w.chkPrefix[64]->isHidden());
    for (int i : {0, 21, 22, 23, 24})
        EXPECT_TRUE(w.typeopt[static_cast<std::size_t>(i)]->isHidden()) << i;
    EXPECT_EQ(caption(w.typeopt[7]), "盾");
    // Unnamed bits are locked; named ones carry their table's caption.
    EXPECT_EQ(caption(w.AttChk[15]), "未知锁定");
    EXPECT_FALSE(w.AttChk[15]->isEnabledTo(w.Frame1));
    EXPECT_EQ(caption(w.AttChk[14]), "弩射");
    EXPECT_TRUE(w.AttChk[14]->isEnabledTo(w.Frame1));
    EXPECT_EQ(caption(w.TypChk[0]), "=1");
    EXPECT_EQ(caption(w.TypChk[31]), "马背上能用");
    EXPECT_FALSE(w.TypChk[17]->isEnabledTo(w.Frame1));
    EXPECT_FALSE(w.TypChk[40]->isEnabledTo(w.Frame1));
    EXPECT_TRUE(w.TypChk[16]->isEnabledTo(w.Frame1));
    EXPECT_EQ(w.itmTypeList->count(), 21);
    EXPECT_EQ(text(w.itmTypeList->item(1)->text()), "1 马匹");
    EXPECT_FALSE(w.Frame1->isEnabled());
}

TEST_F(ItemEditorTest, EnglishNamesTypesBoxesAndDamageKinds) {
    copyDemo();
    writeSettings();
    start();
    shell->form2().cmdLanguage[1]->click();
    shell->form2().Cmd_Open->click();
    EXPECT_EQ(text(f().itmTypeList->item(7)->text()), "7 Shield");
    EXPECT_EQ(caption(f().typeopt[7]), "Shield");
    EXPECT_EQ(caption(f().TypChk[12]), "Unique");
    EXPECT_EQ(caption(f().chkPrefix[1]), "1 cracked");
    EXPECT_EQ(caption(f().labItemFilter), "Filter");
    shell->session().items.gItems[4].thrustDamage = 600;
    selectItem(4);
    EXPECT_EQ(caption(f().LabThrustDamage), "Thrust damage (88blunt)");
}

TEST_F(ItemEditorTest, SelectingAnItemFillsEveryBoxAndLabel) {
    openDemo();
    const ostrel::ItemRecord& it = item(4);
    EXPECT_EQ(ed().gItemIndex(), -1);
    // Typing before any selection changes nothing.
    type(f().Tprice, "999");
    EXPECT_EQ(it.price, 240);
    selectItem(4);
    EXPECT_EQ(ed().gItemIndex(), 4);
    EXPECT_EQ(text(f().Tdbnm->text()), "itm_arming_sword");
    EXPECT_EQ(text(f().Tdisnm->text()), "Arming_Sword");
    EXPECT_EQ(text(f().Ttexnm->text()), "Arming_Swords");
    EXPECT_EQ(text(f().Tprice->text()), "240");
    EXPECT_EQ(text(f().Tweight->text()), "1.250000");
    EXPECT_EQ(text(f().Tswing->text()), "285");
    EXPECT_EQ(caption(f().LabSwingDamage), "挥伤害 (29)");
    EXPECT_EQ(caption(f().LabThrustDamage), "刺伤害");
    EXPECT_EQ(caption(f().Id_hex), "id:4");
    EXPECT_EQ(caption(f().labItemCsvName), "4 武装剑");
    EXPECT_EQ(caption(f().labEdit), "");
    EXPECT_EQ(text(f().txtItemTxtID->text()), "288230376151711748");
    EXPECT_EQ(caption(shell->form2().labStatusBar), "Item:4 武装剑");
    EXPECT_EQ(caption(shell->form2().LabCurrent), "Hex ID:4");
    EXPECT_EQ(text(f().T_mdl->text()), "2");
    EXPECT_EQ(text(f().Tmdlnm[2]->text()), "sword_medieval_b_scabbard");
    EXPECT_EQ(text(f().Tmdlb[2]->text()), "1261007895663738880");
    EXPECT_EQ(checkedBits(f().TypChk), (std::vector<int>{1, 17, 18, 22}));
    EXPECT_TRUE(f().typeopt[2]->isChecked());
    // Selecting it again marks nothing.
    f().itmlist->setCurrentRow(-1);
    selectItem(4);
    EXPECT_FALSE(it.edited);
    EXPECT_EQ(shell->session().gItemEditCount, 0);
    EXPECT_TRUE(shell->session().edits.empty());

    // Damage labels at the kind borders; item 26 shows "id:1A".
    struct Case {
        std::int32_t value;
        const char* label;
    } cases[] = {{255, "刺伤害"}, {256, "刺伤害 (0)"}, {511, "刺伤害 (255)"}, {512, "刺伤害 (0钝)"}};
    for (const auto& c : cases) {
        items().gItems[26].thrustDamage = c.value;
        selectItem(26);
        EXPECT_EQ(caption(f().LabThrustDamage), c.label);
        EXPECT_EQ(caption(f().Id_hex), "id:1A");
        selectItem(4);
    }
}

TEST_F(ItemEditorTest, TypeAndTextFiltersMapBackToTheRightItem) {
    openDemo();
    f().itmTypeList->setCurrentRow(2);
    EXPECT_EQ(ed().gItemTypeShowMode, 1);
    const std::vector<std::int32_t> expected = ostrel::ItemsOfType(items(), 2);
    ASSERT_EQ(f().itmlist->count(), static_cast<int>(expected.size()));
    ASSERT_GE(expected.size(), 2u);
    for (int row = 0; row < f().itmlist->count(); ++row) {
        const int n = expected[static_cast<std::size_t>(row)];
        EXPECT_EQ(text(f().itmlist->item(row)->text()), ostrel::ItemEntryText(item(n), n));
        f().itmlist->setCurrentRow(row);
        EXPECT_EQ(ed().gItemIndex(), n) << row;
        EXPECT_EQ(text(f().Tdbnm->text()), item(n).id);
    }
    // The text filter narrows the type's list.
    type(f().txtItemFilter, "falchion");
    ASSERT_EQ(f().itmlist->count(), 1);
    f().itmlist->setCurrentRow(0);
    EXPECT_EQ(item(ed().gItemIndex()).id, "itm_falchion");
    // With all items and a filter, positions are no longer numbers.
    f().itmTypeList->setCurrentRow(0);
    type(f().txtItemFilter, "武装");
    ASSERT_EQ(f().itmlist->count(), 1);
    f().itmlist->setCurrentRow(0);
    EXPECT_EQ(ed().gItemIndex(), 4);
    type(f().txtItemFilter, "");
    EXPECT_EQ(f().itmlist->count(), items().gItemCount);
    // Filtering the item editor's list leaves the troop editor's picker as it is.
    EXPECT_EQ(shell->form1().itmpicker->count(), items().gItemCount);
    EXPECT_EQ(text(shell->form1().itmpicker->item(4)->text()), "4 武装剑 Arming_Sword");
}

TEST_F(ItemEditorTest, ChangesMarkItemsAndCountThemOnce) {
    openDemo();
    selectItem(4);
    type(f().Tprice, "250");
    selectItem(5);
    const std::int32_t price5 = item(5).price;
    type(f().Tprice, "12.7"); // not a whole number: refused, the box shows the price again
    EXPECT_EQ(item(5).price, price5);
    EXPECT_EQ(text(f().Tprice->text()), std::to_string(price5));
    type(f().Tprice, "13");
    selectItem(4);
    EXPECT_EQ(caption(f().labEdit), shell->message(36));
    type(f().Tprice, "260");
    type(f().Tprice, "0260"); // the same number: nothing stored
    EXPECT_EQ(item(4).price, 260);
    EXPECT_EQ(shell->session().gItemEditCount, 2);
    EXPECT_EQ(title(f()), shell->message(9) + " *2");
    type(f().Tdbnm, "itm_arming_sword_x");
    EXPECT_EQ(item(4).id, "itm_arming_sword_x");
    type(f().Tweight, "2.5");
    EXPECT_EQ(item(4).weight, "2.5");
    EXPECT_EQ(shell->session().gItemEditCount, 2);
}

TEST_F(ItemEditorTest, OutOfRangeNumbersAndWeightsAreRefusedWithAReport) {
    openDemo();
    selectItem(4);
    type(f().Tprice, "2147483648");
    EXPECT_EQ(item(4).price, 240);
    EXPECT_NE(red().find("Tprice"), std::string::npos) << red();
    EXPECT_FALSE(item(4).edited);
    type(f().THead, "-2147483649");
    EXPECT_EQ(item(4).headArmor, 0);
    EXPECT_TRUE(ostrel::IsMarkedRefused(f().THead));
    EXPECT_EQ(text(f().THead->text()), "0");
    EXPECT_NE(red().find("THead"), std::string::npos) << red();
    type(f().THead, "-2147483648");
    EXPECT_EQ(item(4).headArmor, std::numeric_limits<std::int32_t>::min());

    type(f().Tweight, "heavy");
    EXPECT_EQ(item(4).weight, "1.250000");
    EXPECT_NE(red().find("weight"), std::string::npos) << red();
    // The mesh count: 16 slots at most, never below 0; the count stays.
    for (const char* bad : {"17", "-1", "99999"}) {
        type(f().T_mdl, bad);
        EXPECT_EQ(item(4).meshCount, 2) << bad;
        EXPECT_NE(red().find("itm_arming_sword"), std::string::npos) << red();
    }
}

TEST_F(ItemEditorTest, BoxesRefuseWhatTheFileCannotHoldAndListsFollow) {
    openDemo();
    f().show();
    const fs::path file = moduleDir() / "item_kinds1.txt";
    const std::string saved = readBytes(file);
    selectItem(4);
    const ostrel::ItemRecord before = item(4);
    struct Case {
        QLineEdit* box;
        const char* typed;
    } refused[] = {{f().Titmtype, "12x"}, {f().TAtt_act, "9x"}, {f().Titmtype, "18446744073709551616"},
                   {f().Tprice, "99999999999"}, {f().Tprice, "ab"}, {f().Tabundance, ""},
                   {f().Tdbnm, "itm a"}, {f().Tdisnm, ""}};
    for (const auto& c : refused) {
        const std::string shown = text(c.box->text());
        type(c.box, c.typed);
        EXPECT_TRUE(ostrel::IsMarkedRefused(c.box)) << c.typed;
        EXPECT_EQ(text(c.box->text()), shown) << c.typed;
        EXPECT_NE(red().find(std::string(c.typed).substr(0, static_cast<std::size_t>(c.box->maxLength()))), std::string::npos) << red();
        EXPECT_NE(red().find(text(c.box->objectName())), std::string::npos) << red();
    }
    EXPECT_EQ(item(4).flags, before.flags);
    EXPECT_EQ(item(4).attackActions, before.attackActions);
    EXPECT_EQ(item(4).price, before.price);
    EXPECT_EQ(item(4).id, before.id);
    EXPECT_FALSE(item(4).edited);
    shell->form2().cmdSave->click();
    EXPECT_EQ(readBytes(file), saved);
    // A name typed shows in its list line at once.
    type(f().Tdisnm, "Renamed_Sword");
    EXPECT_NE(text(f().itmlist->item(ostrel::SelectedRow(f().itmlist))->text()).find("Renamed_Sword"),
              std::string::npos);
    // A re-open: nothing shown in enabled fields, no edit mark.
    reopenDiscarding();
    EXPECT_EQ(ed().gItemIndex(), -1);
    EXPECT_TRUE(f().Tdbnm->text().isEmpty());
    EXPECT_FALSE(f().edittabs[0]->isEnabled());
    EXPECT_TRUE(f().labEdit->text().isEmpty());
    // A filter that leaves one line: a click selects it.
    QTest::keyClicks(f().txtItemFilter, "itm_arming_sword");
    ASSERT_EQ(f().itmlist->count(), 1);
    clickLine(f().itmlist, 0);
    EXPECT_EQ(ed().gItemIndex(), 4);
    EXPECT_TRUE(f().edittabs[0]->isEnabled());
}

TEST_F(ItemEditorTest, TypeAndActionBoxesFollowAndWriteTheirWords) {
    openDemo();
    items().gItems[5].flags = "2";
    items().gItems[5].attackActions = "18446744073709551615";
    items().gItems[6].attackActions = "4194305";
    selectItem(5);
    EXPECT_EQ(checkedBits(f().AttChk).size(), 64u); // the locked boxes too
    f().AttChk[5]->click();
    EXPECT_EQ(text(f().TAtt_act->text()), "18446744073709551583");
    EXPECT_EQ(item(5).attackActions, "18446744073709551583");
    f().TypChk[12]->click();
    EXPECT_EQ(text(f().Titmtype->text()), "4098");
    EXPECT_EQ(item(5).flags, "4098");
    EXPECT_TRUE(item(5).edited);
    // Another item's bits replace the first one's.
    selectItem(6);
    EXPECT_EQ(checkedBits(f().AttChk), (std::vector<int>{0, 22}));
    // High bits and a type code above the last option: no visible option is chosen.
    items().gItems[7].flags = "9223372036854775935"; // bit 63 and code 127
    selectItem(7);
    EXPECT_EQ(checkedBits(f().TypChk), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 63}));
    for (int i = 1; i <= 20; ++i)
        EXPECT_FALSE(f().typeopt[static_cast<std::size_t>(i)]->isChecked()) << i;
}

TEST_F(ItemEditorTest, PrefixBoxesFlipOneBitWithoutMarking) {
    openDemo();
    selectItem(4);
    type(f().txtPrefix, "0");
    f().chkPrefix[3]->click();
    EXPECT_EQ(text(f().txtPrefix->text()), "8");
    EXPECT_EQ(item(4).prefixMask, "8");
    EXPECT_EQ(red(), "edit ok.");
    f().chkPrefix[3]->click();
    EXPECT_EQ(item(4).prefixMask, "0");
    f().chkPrefix[63]->click();
    EXPECT_EQ(item(4).prefixMask, "9223372036854775808");
    EXPECT_FALSE(item(4).edited);
    // After a type choice no line is selected: nothing changes.
    f().itmTypeList->setCurrentRow(2);
    f().chkPrefix[1]->click();
    EXPECT_EQ(red(), "Please Select Item First!");
    EXPECT_EQ(item(4).prefixMask, "9223372036854775808");
}

// A code box and its check boxes are one value: a code typed and left re-ticks the boxes, a
// click on a box changes one bit of the stored code (never the stale ticks of another), the
// prefix box stores what is typed, and a code that its boxes would write otherwise ("007") is
// kept as typed and said so. Through keys, Tab and clicks on the boxes' rectangles.
TEST_F(ItemEditorTest, CodeBoxesAndTheirCheckBoxesAreOneValue) {
    openDemo();
    f().show();
    f().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f())); // Tab moves the focus only in the active window
    selectItem(5); // Falchion, type code 4587522
    auto tab = [this](int i) {
        QTest::mouseClick(f().TabStrip2, Qt::LeftButton, Qt::NoModifier, f().TabStrip2->tabRect(i).center());
        QApplication::processEvents(); // the page laid out, as a user sees it before clicking
    };
    // On the tick mark: a short caption leaves the middle of a wide box outside what a click hits.
    auto tick = [](QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
    };
    auto ticked = [](QCheckBox* const* boxes) {
        std::vector<int> out;
        for (int k = 0; k < 64; ++k)
            if (boxes[k]->isChecked()) out.push_back(k);
        return out;
    };
    struct Case {
        int tab;
        QLineEdit* code;
        QCheckBox* const* boxes;
        std::string ostrel::ItemRecord::*field;
        const char* typed;
        std::vector<int> ticked; // after the code is left
    };
    const std::vector<Case> cases = {
        {1, f().Titmtype, f().TypChk.data(), &ostrel::ItemRecord::flags, "4587523", {0, 1, 17, 18, 22}},
        {3, f().TAtt_act, f().AttChk.data(), &ostrel::ItemRecord::attackActions, "4194305", {0, 22}},
        {4, f().txtPrefix, f().chkPrefix.data(), &ostrel::ItemRecord::prefixMask, "262173", {0, 2, 3, 4, 18}},
    };
    for (const Case& c : cases) {
        tab(c.tab);
        typeInto(c.code, QString::fromLatin1(c.typed), Qt::Key_Tab);
        EXPECT_EQ(item(5).*c.field, c.typed) << c.typed;
        EXPECT_EQ(ticked(c.boxes), c.ticked) << c.typed;
        // The first box with a name whose bit is clear.
        int k = 0;
        while (k < 63 && (!c.boxes[k]->isEnabled() || c.boxes[k]->isChecked())) ++k;
        std::array<bool, 64> bits = ostrel::WordBits(c.typed);
        bits[static_cast<std::size_t>(k)] = true;
        const std::string after = ostrel::WordFromBits(bits);
        tick(c.boxes[k]);
        EXPECT_EQ(item(5).*c.field, after) << c.typed << " box " << k;
        EXPECT_EQ(text(c.code->text()), after) << c.typed;
        // A refused code shows the stored one again, and the boxes its bits.
        typeInto(c.code, QStringLiteral("12x"), Qt::Key_Tab);
        EXPECT_EQ(text(c.code->text()), after);
        std::vector<int> afterBits;
        for (int b = 0; b < 64; ++b)
            if (bits[static_cast<std::size_t>(b)]) afterBits.push_back(b);
        EXPECT_EQ(ticked(c.boxes), afterBits) << c.typed;
    }
    // The type option follows the typed code.
    tab(1);
    typeInto(f().Titmtype, QStringLiteral("4587523"), Qt::Key_Tab);
    EXPECT_TRUE(f().typeopt[3]->isChecked());
    // Leading zeros: stored as typed, said so; the boxes show its value.
    typeInto(f().Titmtype, QStringLiteral("007"), Qt::Key_Tab);
    EXPECT_EQ(item(5).flags, "007");
    EXPECT_EQ(checkedBits(f().TypChk), (std::vector<int>{0, 1, 2}));
    EXPECT_NE(red().find("007"), std::string::npos) << red();
    EXPECT_NE(red().find(" 7"), std::string::npos) << red();
}

// Values the old boxes took and the file or the game could not hold: a weight beyond a float
// (written as 40 digits), a negative weight or price, a mesh count that takes in a mesh
// without a name (every later save then refused all three files). Each is refused at the box,
// on the red label, with the stored value shown again; a save writes the file unchanged.
TEST_F(ItemEditorTest, BoxesRefuseValuesTheGameCannotHold) {
    openDemo();
    f().show();
    const fs::path file = moduleDir() / "item_kinds1.txt";
    const std::string saved = readBytes(file);
    selectItem(5); // Falchion: one mesh, price 105, weight 2.5
    const ostrel::ItemRecord before = item(5);
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{f().Tweight, "1e39", "2.500000"}, Case{f().Tweight, "-1", "2.500000"},
                          Case{f().Tprice, "-5", "105"}, Case{f().T_mdl, "2", "1"}}) {
        typeInto(c.box, QString::fromLatin1(c.typed));
        EXPECT_EQ(text(c.box->text()), c.shown) << c.typed;
        EXPECT_TRUE(ostrel::IsMarkedRefused(c.box)) << c.typed;
        EXPECT_NE(red().find(c.typed), std::string::npos) << c.typed << ": " << red();
    }
    EXPECT_EQ(item(5).weight, before.weight);
    EXPECT_EQ(item(5).price, before.price);
    EXPECT_EQ(item(5).meshCount, before.meshCount);
    shell->form2().cmdSave->click();
    EXPECT_EQ(readBytes(file), saved);
    // What the game holds is taken: a weight of 3.4e38, a price of 0, a second mesh once named.
    typeInto(f().Tweight, "3.4e38");
    EXPECT_EQ(item(5).weight, "3.4e38");
    typeInto(f().Tprice, "0");
    EXPECT_EQ(item(5).price, 0);
    typeInto(f().Tmdlnm[2], "falchion_b");
    typeInto(f().T_mdl, "2");
    EXPECT_EQ(item(5).meshCount, 2);
    EXPECT_FALSE(ostrel::IsMarkedRefused(f().T_mdl));
}

TEST_F(ItemEditorTest, MeshBoxesShowTheItemsOwnSlotsAndTheCountIsTakenOnClick) {
    openDemo();
    items().gItems[8].meshCount = 3;
    items().gItems[8].meshNames[1] = "m_b";
    items().gItems[8].meshFlags[1] = "5";
    items().gItems[8].meshNames[2] = "m_c";
    items().gItems[8].meshFlags[2] = "6";
    selectItem(8);
    selectItem(5); // one mesh: the slots of the item before are not shown
    EXPECT_EQ(text(f().Tmdlnm[2]->text()), "");
    EXPECT_EQ(text(f().Tmdlnm[3]->text()), "");
    EXPECT_EQ(item(5).meshCount, 1);
    EXPECT_EQ(item(5).meshNames[1], "");
    // A slot typed into is the item's, used once counted.
    type(f().Tmdlnm[2], "m_new");
    EXPECT_EQ(item(5).meshNames[1], "m_new");
    EXPECT_TRUE(item(5).edited);
    // Every mesh the count takes in needs a name first.
    type(f().Tmdlnm[3], "m_third");
    f().T_mdl->setFocus();
    f().T_mdl->selectAll();
    QTest::keyClicks(f().T_mdl, "3"); // typed: not taken yet
    EXPECT_EQ(item(5).meshCount, 1);
    QTest::keyClick(f().T_mdl, Qt::Key_Return); // Return takes it, as leaving or clicking the box does
    EXPECT_EQ(item(5).meshCount, 3);
    EXPECT_EQ(shell->session().gItemEditCount, 1);
    // A count the file held outside 0..16 is only refused when the user changes it.
    items().gItems[9].meshCount = -1;
    selectItem(9);
    shell->form2().labDebugMsg->clear();
    ed().T_mdl_Click();
    EXPECT_EQ(red(), "");
}

TEST_F(ItemEditorTest, CopiesAppendNewItemsThatThePickerShowsAtOnce) {
    openDemo();
    const int count = items().gItemCount;
    // Nothing is shown yet: the buttons do nothing.
    f().cmdCopyItem[0]->click();
    EXPECT_EQ(items().gItemCount, count);
    f().itmTypeList->setCurrentRow(2);
    selectItem(4);
    f().cmdCopyItem[0]->click();
    ASSERT_EQ(items().gItemCount, count + 1);
    EXPECT_EQ(red(), "别忘记保存");
    const ostrel::ItemEdition ed_ = ostrel::ItemEditionOf(items().gItemHeader);
    EXPECT_EQ(ostrel::ItemEntryText(item(count), ed_), ostrel::ItemEntryText(item(4), ed_));
    EXPECT_EQ(item(count).index, count);
    // The list is refilled by the type choice and holds the copy.
    EXPECT_EQ(ostrel::ItemNumberOfLine(text(f().itmlist->item(f().itmlist->count() - 1)->text())), count);
    EXPECT_EQ(shell->form1().itmpicker->count(), count + 1);

    selectItem(4);
    f().cmdCopyItem[2]->click();
    ASSERT_EQ(items().gItemCount, count + 33);
    for (int n = 1; n <= 32; ++n) {
        const ostrel::ItemRecord& c = item(count + n);
        EXPECT_EQ(c.id, "itm_arming_sword" + std::to_string(n));
        EXPECT_EQ(c.name, "Arming_Sword" + std::to_string(n));
        EXPECT_EQ(c.textureName, "Arming_Swords" + std::to_string(n));
        EXPECT_EQ(c.index, count + n);
        EXPECT_TRUE(c.dispName.empty());
    }
    EXPECT_EQ(f().itmTypeList->currentRow(), 0);
    EXPECT_EQ(f().itmlist->count(), count + 33);
    // The picker lists every item in number order, so a new item can be given to a troop.
    ASSERT_EQ(shell->form1().itmpicker->count(), count + 33);
    for (int i = 0; i < count + 33; ++i)
        EXPECT_EQ(ostrel::ItemNumberOfLine(text(shell->form1().itmpicker->item(i)->text())), i);
    EXPECT_EQ(text(shell->form1().itmpicker->item(count + 32)->text()),
              std::to_string(count + 32) + " Arming_Sword32 ");

    // The clipboard holds the item as the writer writes it.
    selectItem(4);
    f().cmdCopyItem[1]->click();
    EXPECT_EQ(text(QGuiApplication::clipboard()->text()), ostrel::ItemEntryText(item(4), ed_));
}

// The real modules beside the project (OSTREL_SHARED_DATA names another folder).
fs::path sharedModules() {
    if (const char* d = std::getenv("OSTREL_SHARED_DATA")) return fs::path(d) / "modules";
    return fs::path(OSTREL_SOURCE_DIR).parent_path() / "shared" / "data" / "modules";
}

// A chain of edits through the window, saved: the file holds exactly those changes and the
// appended item, the rest byte for byte. Both editions of item_kinds1.txt: the fixtures, and
// the real modules when they are present.
class ItemEditorSaveTest : public ItemEditorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ItemEditorSaveTest, AChainOfEditsSavesExactlyThoseChanges) {
    const std::string source = GetParam();
    const fs::path file = moduleDir() / "item_kinds1.txt";
    bool newer = source == "newer";
    if (source == "classic" || source == "newer") {
        copyDemo();
        if (newer)
            fs::copy_file(fs::path(OSTREL_FIXTURES_DIR) / "modules/game/Modules/newer/item_kinds1.txt", file,
                          fs::copy_options::overwrite_existing);
    } else {
        const fs::path real = sharedModules() / source;
        if (!fs::exists(real / "item_kinds1.txt")) GTEST_SKIP() << "no real module at " << real.string();
        fs::create_directories(moduleDir());
        for (const char* name : {"item_kinds1.txt", "troops.txt", "party_templates.txt"})
            foundation_test::copyAsOwn(real / name, moduleDir() / name);
        newer = readBytes(file).rfind("itemsfile version 3", 0) == 0;
    }
    const std::string original = readBytes(file);
    writeSettings();
    start();
    shell->form2().Cmd_Open->click();
    ASSERT_GE(items().gItemCount, 3);
    ASSERT_FALSE(items().incomplete);
    shell->form2().cmdChangeForm[2]->click();
    const int n = 2;
    const ostrel::ItemRecord before = item(n);
    ostrel::ItemRecord expected = before;
    selectItem(n);
    type(f().Tprice, std::to_string(before.price + 7));
    expected.price = before.price + 7;
    f().TypChk[13]->click();
    expected.flags = ostrel::FlipWordBit(before.flags, 13);
    f().AttChk[0]->click();
    expected.attackActions = ostrel::FlipWordBit(before.attackActions, 0);
    f().chkPrefix[2]->click();
    expected.prefixMask = ostrel::FlipWordBit(before.prefixMask, 2);
    type(f().Tmdlnm[1], "mesh_changed");
    expected.meshNames[0] = "mesh_changed";
    if (expected.meshCount < 1) {
        type(f().Tmdlb[1], "3");
        type(f().T_mdl, "1");
        ed().T_mdl_Click();
        expected.meshCount = 1;
        expected.meshFlags[0] = "3";
    }
    f().cmdCopyItem[0]->click();
    const int count = items().gItemCount;
    shell->form2().cmdSave->click();

    const ostrel::ItemEdition edition = ostrel::ItemEditionOf(items().gItemHeader);
    EXPECT_EQ(edition, newer ? ostrel::ItemEdition::WithFactions : ostrel::ItemEdition::Classic);
    std::string want = original;
    const std::string oldEntry = ostrel::ItemEntryText(before, edition);
    const auto at = want.find(oldEntry);
    ASSERT_NE(at, std::string::npos);
    want.replace(at, oldEntry.size(), ostrel::ItemEntryText(expected, edition));
    const std::string oldCount = "\r\n" + std::to_string(count - 1) + "\r\n";
    const auto countAt = want.find(oldCount);
    ASSERT_NE(countAt, std::string::npos);
    want.replace(countAt, oldCount.size(), "\r\n" + std::to_string(count) + "\r\n");
    want += ostrel::ItemEntryText(expected, edition);
    EXPECT_TRUE(readBytes(file) == want) << "item_kinds1.txt differs from the expected bytes";
    if (newer) {
        EXPECT_EQ(item(count - 1).factions, before.factions);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ItemEditorSaveTest,
                         ::testing::Values("classic", "newer", "beggars", "beggars-edition1"));

// The view after each kind of step shows the stored record, and only it.

TEST_F(ItemEditorTest, TheMeshTabShowsOnlyTheSelectedItemsMeshes) {
    openDemo();
    selectItem(4); // two meshes
    ASSERT_EQ(text(f().Tmdlnm[2]->text()), item(4).meshNames[1]);
    ASSERT_FALSE(f().Tmdlnm[2]->text().isEmpty());
    selectItem(5); // one mesh
    EXPECT_TRUE(f().Tmdlnm[2]->text().isEmpty());
    EXPECT_TRUE(f().Tmdlb[2]->text().isEmpty());
    EXPECT_EQ(text(f().Tmdlnm[1]->text()), item(5).meshNames[0]);
}

TEST_F(ItemEditorTest, ACopyIsListedAtOnceAndItsUndoLeavesNoFieldShowingIt) {
    openDemo();
    const int count = items().gItemCount;
    selectItem(5);
    QTest::mouseClick(f().cmdCopyItem[0], Qt::LeftButton);
    ASSERT_EQ(items().gItemCount, count + 1);
    // Listed without a type being clicked, and the item shown stays selected.
    ASSERT_EQ(f().itmlist->count(), count + 1);
    EXPECT_EQ(ostrel::ItemNumberOfLine(text(f().itmlist->item(count)->text())), count);
    EXPECT_EQ(ostrel::SelectedRow(f().itmlist), 5);
    selectItem(count);
    ASSERT_EQ(ed().gItemIndex(), count);
    f().activateWindow();
    QApplication::setActiveWindow(&f());
    QTest::keyClick(&f(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(items().gItemCount, count);
    EXPECT_EQ(f().itmlist->count(), count);
    EXPECT_EQ(ed().gItemIndex(), -1);
    EXPECT_TRUE(f().Tdbnm->text().isEmpty());
    EXPECT_TRUE(f().labItemCsvName->text().isEmpty());
    EXPECT_TRUE(f().Tmdlnm[1]->text().isEmpty());
    for (auto* page : f().edittabs) EXPECT_FALSE(page->isEnabled());
}

} // namespace
} // namespace ostrel_test
