/*
 * Builds the module tester window from the kit's control helpers: each control is created with its
 * object name and caption, and arrays of controls take their index as the last argument. Separate
 * layout blocks then place every control into its frame, and a vertical layout stacks the frames.
 * Form_Load is kept apart from construction and fills the batch type list. The form only creates
 * and places controls; it connects no signals of its own.
 */
#include "windows/module_tester/mod_tester_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ostrel {

ModTesterForm::ModTesterForm(QWidget* parent) : OstrelWindow(QStringLiteral("ModTesterForm"), parent) {
    makeToolWindow();
    setWindowTitle(QStringLiteral("Mod Tester"));

    Frame2 = frame(QStringLiteral("Frame2"), QStringLiteral("Mod Tester"));
    cmdWeakeningFood = button(QStringLiteral("cmdWeakeningFood"), QStringLiteral("弱化食物"));
    cmdWeakeningFood->setToolTip(QStringLiteral("重量减轻到10分之1,数量增加10倍."));
    cmdMoreHorse = button(QStringLiteral("cmdMoreHorse"), QStringLiteral("更多骑兵"));
    cmdMoreHorse->setToolTip(QStringLiteral("尽可能让各个兵种都至少有一匹马."));
    cmdBT1 = button(QStringLiteral("cmdBT1"), QStringLiteral("更多箭矢弹药"));
    cmdBT1->setToolTip(QStringLiteral("让弓箭、弩箭和子弹的数量增加10倍."));
    cmdQuickCenterImprove = button(QStringLiteral("cmdQuickCenterImprove"), QStringLiteral("加快建设"));
    cmdQuickCenterImprove->setToolTip(QStringLiteral("将建设时间减到最短，建设成本降到最低。"));
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("更多步兵"));
    Command1->setToolTip(QStringLiteral("将各种马的骑乘难度+5."));
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("更多弓兵"));
    Command2->setToolTip(QStringLiteral("尽可能给所以兵种增加一把弓和一袋箭."));
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("大量女兵"));
    Command3->setToolTip(QStringLiteral("尽可能给各个部队增加随机数量的女兵或者女俘虏."));
    // These three buttons are created, captioned and laid out, but start disabled.
    for (auto* b : {Command1, Command2, Command3}) b->setEnabled(false);
    // Each frame gets its own HELP button, and its index 0 to 4 follows the order in which the
    // frames are built.
    cmdModTesterHelp[0] = button(QStringLiteral("cmdModTesterHelp"), QStringLiteral("HELP"), 0);

    FrameMerchantsPatch = frame(QStringLiteral("FrameMerchantsPatch"), QStringLiteral("Merchants Patch"));
    // Labels and default values are parallel arrays, so entry i of each becomes the i-th label and
    // box pair. The labels are UTF-8 text, while the values are plain digits read as Latin-1.
    const char* goldLabels[3] = {"资金下限", "资金增加幅度", "到"};
    const char* goldValues[3] = {"20000", "10000", "15000"};
    for (int i = 0; i < 3; ++i) {
        labGold[i] = label(QStringLiteral("labGold"), QString::fromUtf8(goldLabels[i]), i);
        txtGold[i] = text(QStringLiteral("txtGold"), QString::fromLatin1(goldValues[i]), 0, i);
    }
    cmdPatch = button(QStringLiteral("cmdPatch"), QStringLiteral("尝试增加商人的资金"));
    cmdModTesterHelp[1] = button(QStringLiteral("cmdModTesterHelp"), QStringLiteral("HELP"), 1);

    Frame4 = frame(QStringLiteral("Frame4"), QStringLiteral("Batch xxx"));
    ComboBatchType = combo(QStringLiteral("ComboBatchType"), QStringLiteral("--Select--"));
    labBatchVal = label(QStringLiteral("labBatchVal"), QStringLiteral("*"));
    txtBatchVal = text(QStringLiteral("txtBatchVal"), QStringLiteral("100"));
    txtBatchVal->setToolTip(QStringLiteral("提高的倍数"));
    labBatchLimit[0] = label(QStringLiteral("labBatchLimit"), QStringLiteral("Min"), 0);
    txtBatchLimit[0] = text(QStringLiteral("txtBatchLimit"), QStringLiteral("10"), 0, 0);
    labBatchLimit[1] = label(QStringLiteral("labBatchLimit"), QStringLiteral("Max"), 1);
    txtBatchLimit[1] = text(QStringLiteral("txtBatchLimit"), QStringLiteral("10000"), 0, 1);
    cmdBatchModify = button(QStringLiteral("cmdBatchModify"), QStringLiteral("批量修改"));
    cmdPowerNPC = button(QStringLiteral("cmdPowerNPC"), QStringLiteral("兵种批量强化换装"));
    cmdPowerNPC->setToolTip(QStringLiteral("对于符合条件的兵种的属性和装备进行加强"));
    chkOnlyNPC = check(QStringLiteral("chkOnlyNPC"), QStringLiteral("只对NPC"));
    Chk4PowerNPC[0] = check(QStringLiteral("Chk4PowerNPC"), QStringLiteral("+ 主角的物品"), 0);
    Chk4PowerNPC[1] = check(QStringLiteral("Chk4PowerNPC"), QStringLiteral("同时强化"), 1);
    labPowerNpcKey = label(QStringLiteral("labPowerNpcKey"), QStringLiteral("筛选条件"));
    txtPowerNpcKey = text(QStringLiteral("txtPowerNpcKey"), QStringLiteral("npc"));
    txtPowerNpcKey->setToolTip(QStringLiteral("Troop id或者Name中还有特定内容的"));
    cmdModTesterHelp[2] = button(QStringLiteral("cmdModTesterHelp"), QStringLiteral("HELP"), 2);

    Frame1 = frame(QStringLiteral("Frame1"), QStringLiteral("Frame X"));
    cmdMoreP = button(QStringLiteral("cmdMoreP"), QStringLiteral("部队人数倍增"));
    cmdMoreP->setToolTip(QStringLiteral("让各个部队的每个兵种人数增加到多少倍"));
    txtMoreP[0] = text(QStringLiteral("txtMoreP"), QStringLiteral("5"), 3, 0);
    txtMoreP[0]->setToolTip(QStringLiteral("Min 让各个部队的每个兵种人数的下限数加到多少倍"));
    txtMoreP[1] = text(QStringLiteral("txtMoreP"), QStringLiteral("10"), 3, 1);
    txtMoreP[1]->setToolTip(QStringLiteral("Max 让各个部队的每个兵种人数的上限增加到多少倍"));
    for (auto* t : txtMoreP) {
        t->setAlignment(Qt::AlignCenter);
        t->setMaximumWidth(48);
    }
    cmdModTesterHelp[3] = button(QStringLiteral("cmdModTesterHelp"), QStringLiteral("HELP"), 3);

    Frame3 = frame(QStringLiteral("Frame3"), QStringLiteral("主角部队上限"));
    // There are five labels but only four boxes. Labels 2 and 3 are trailing text placed to the
    // right of boxes 1 and 2 in the grid below, so the two loops use separate bounds.
    const char* limitLabels[5] = {"队伍的基础人数", "每级统御增加的部队上限", "人", "点声望增加部队上限1人",
                                  "每级俘虏管理增加的可带俘虏上限"};
    const char* limitValues[4] = {"20", "10", "5", "25"};
    for (int i = 0; i < 5; ++i)
        labPartyCompanionLimit[i] = label(QStringLiteral("labPartyCompanionLimit"), QString::fromUtf8(limitLabels[i]), i);
    for (int i = 0; i < 4; ++i)
        txtPartyCompanionLimit[i] =
            text(QStringLiteral("txtPartyCompanionLimit"), QString::fromLatin1(limitValues[i]), 0, i);
    cmdPartyCompanionLimit[0] =
        button(QStringLiteral("cmdPartyCompanionLimit"), QStringLiteral("尝试加大主角带[兵]的上限"), 0);
    cmdPartyCompanionLimit[1] =
        button(QStringLiteral("cmdPartyCompanionLimit"), QStringLiteral("尝试加大主角带[俘虏]的上限"), 1);
    cmdModTesterHelp[4] = button(QStringLiteral("cmdModTesterHelp"), QStringLiteral("HELP"), 4);

    // A two-column grid: the six one-click buttons fill rows 0 to 2, and row 3 holds the third
    // disabled button with the HELP button aligned right beside it.
    auto* f2 = new QGridLayout(Frame2);
    f2->addWidget(cmdWeakeningFood, 0, 0);
    f2->addWidget(cmdMoreHorse, 0, 1);
    f2->addWidget(cmdBT1, 1, 0);
    f2->addWidget(cmdQuickCenterImprove, 1, 1);
    f2->addWidget(Command1, 2, 0);
    f2->addWidget(Command2, 2, 1);
    f2->addWidget(Command3, 3, 0);
    f2->addWidget(cmdModTesterHelp[0], 3, 1, Qt::AlignRight);

    auto* merchants = new QGridLayout(FrameMerchantsPatch);
    for (int i = 0; i < 3; ++i) {
        // Pair i takes columns i*2 and i*2+1. For example, i = 2 puts the third label in column 4
        // and its box in column 5, which is the column the HELP button uses on the next row.
        merchants->addWidget(labGold[i], 0, i * 2);
        merchants->addWidget(txtGold[i], 0, i * 2 + 1);
    }
    // The patch button spans columns 0 to 3 of row 1.
    merchants->addWidget(cmdPatch, 1, 0, 1, 4);
    merchants->addWidget(cmdModTesterHelp[1], 1, 5, Qt::AlignRight);

    // Four columns: the type and factor on row 0, Min and Max on row 1, the batch button on row 2,
    // then the options, the filter key and the strengthen button, with HELP alone on row 6.
    auto* f4 = new QGridLayout(Frame4);
    f4->addWidget(ComboBatchType, 0, 0, 1, 2);
    f4->addWidget(labBatchVal, 0, 2, Qt::AlignRight);
    f4->addWidget(txtBatchVal, 0, 3);
    f4->addWidget(labBatchLimit[0], 1, 0, Qt::AlignRight);
    f4->addWidget(txtBatchLimit[0], 1, 1);
    f4->addWidget(labBatchLimit[1], 1, 2, Qt::AlignRight);
    f4->addWidget(txtBatchLimit[1], 1, 3);
    f4->addWidget(cmdBatchModify, 2, 0, 1, 4);
    f4->addWidget(chkOnlyNPC, 3, 0, 1, 2);
    f4->addWidget(Chk4PowerNPC[0], 3, 2, 1, 2);
    f4->addWidget(Chk4PowerNPC[1], 4, 0, 1, 2);
    f4->addWidget(labPowerNpcKey, 4, 2, Qt::AlignRight);
    f4->addWidget(txtPowerNpcKey, 4, 3);
    f4->addWidget(cmdPowerNPC, 5, 0, 1, 4);
    f4->addWidget(cmdModTesterHelp[2], 6, 3, Qt::AlignRight);

    auto* f1 = new QHBoxLayout(Frame1);
    // The button takes the free width, so a longer caption of another language still fits.
    f1->addWidget(cmdMoreP, 1);
    f1->addWidget(txtMoreP[0]);
    f1->addWidget(txtMoreP[1]);
    f1->addSpacing(24);
    f1->addWidget(cmdModTesterHelp[3]);

    // The window keeps its size across languages: long labels wrap instead of being cut.
    for (auto* l : labPartyCompanionLimit) l->setWordWrap(true);
    auto* f3 = new QGridLayout(Frame3);
    // Only column 0 stretches, so the wrapping labels take the spare width while the boxes and
    // unit labels stay narrow.
    f3->setColumnStretch(0, 1);
    f3->addWidget(labPartyCompanionLimit[0], 0, 0);
    f3->addWidget(txtPartyCompanionLimit[0], 0, 1);
    f3->addWidget(labPartyCompanionLimit[1], 1, 0);
    f3->addWidget(txtPartyCompanionLimit[1], 1, 1);
    f3->addWidget(labPartyCompanionLimit[2], 1, 2);
    // Boxes 1 and 2 sit on rows 1 and 2 with their unit labels in column 2, and box 3 follows the
    // fifth label on row 3.
    f3->addWidget(txtPartyCompanionLimit[2], 2, 1);
    f3->addWidget(labPartyCompanionLimit[3], 2, 2);
    f3->addWidget(labPartyCompanionLimit[4], 3, 0);
    f3->addWidget(txtPartyCompanionLimit[3], 3, 1);
    f3->addWidget(cmdPartyCompanionLimit[0], 4, 0);
    f3->addWidget(cmdPartyCompanionLimit[1], 4, 1, 1, 2);
    f3->addWidget(cmdModTesterHelp[4], 5, 2, Qt::AlignRight);

    // The frames are stacked in a different order than they were built, with Frame4 and Frame1
    // placed right after Frame2.
    auto* top = new QVBoxLayout(this);
    top->addWidget(Frame2);
    top->addWidget(Frame4);
    top->addWidget(Frame1);
    top->addWidget(FrameMerchantsPatch);
    top->addWidget(Frame3);
    // The merchants patch only ever wrote debug output and stays hidden; the party limit
    // patches are shown so that they can be used.
    FrameMerchantsPatch->hide();
    // fixSize is called last, once every frame has been laid out and the merchants frame has been
    // hidden.
    fixSize();
}

// The combo is cleared first, so a second load does not add the twelve types twice. The "----"
// entry is an ordinary item between the four attribute names and the skill names, and the edit
// text is set back to the "--Select--" caption.
void ModTesterForm::Form_Load() {
    ComboBatchType->clear();
    const char* types[12] = {"Str",      "Agi",      "Int",     "Cha",      "----",     "one_handed",
                             "two_handed", "polearm", "archery", "crossbow", "throwing", "firearm"};
    for (const char* t : types) ComboBatchType->addItem(QString::fromLatin1(t));
    ComboBatchType->setEditText(QStringLiteral("--Select--"));
}

}  // namespace ostrel
