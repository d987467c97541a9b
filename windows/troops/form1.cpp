/*
 * Builds the troop editor window. A top tab strip sits above the troop frame and an about frame,
 * which share one grid cell. Inside the troop frame are a list column and five edit frames stacked
 * in one cell, only one of which shows. The constructor creates every widget and layout and calls
 * the base, skill and proficiency builders. It then sizes the window to its largest frame with
 * fixSize, and only after that hides frames 1 to 4. showEditFrame later switches frames by a
 * 1-based number kept in edittabsFrame, while buildSkillRows and buildFlagBoxes refill captions
 * and refit.
 */
#include "windows/troops/form1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ostrel {



namespace {

// Captions for the seven proficiency rows of buildWpFrame, one per row in order; the count matches
// that loop's bound of 7.
const char* const kWpNames[7] = {"单手", "双手", "长杆", "弓箭", "弩箭", "投掷", "火器"};

// The author pictures: a small shield drawn in code, so no image file has to ship.
QPixmap authorPicture(QColor field, QColor charge) {
    // A 56 by 64 pixmap filled transparent, so only the painted shield shows against the window.
    QPixmap pm(56, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    // Straight top and sides down to y 30, then two quadratic curves meeting at (28, 62), the
    // shield's point at the bottom centre.
    shield.moveTo(4, 4);
    shield.lineTo(52, 4);
    shield.lineTo(52, 30);
    shield.quadTo(52, 52, 28, 62);
    shield.quadTo(4, 52, 4, 30);
    shield.closeSubpath();
    p.fillPath(shield, field);
    // The outline is drawn after the fill so the 2-pixel pen lies on top of the field colour's
    // edge.
    p.setPen(QPen(QColor(60, 50, 30), 2));
    p.drawPath(shield);
    // No pen, so the two bars carry no outline: the vertical bar spans x 24 to 32 and the
    // horizontal one x 12 to 44, both centred on x 28, the shield's axis.
    p.setPen(Qt::NoPen);
    p.setBrush(charge);
    p.drawRect(24, 10, 8, 44);
    p.drawRect(12, 22, 32, 8);
    return pm;
}

} // namespace

Form1::Form1(QWidget* parent) : OstrelWindow(QStringLiteral("Form1"), parent) {
    makeToolWindow();
    setWindowTitle(QStringLiteral("Tarvo兵种编辑器"));

    TabStrip1 = tabStrip(QStringLiteral("TabStrip1"), {QStringLiteral("Basic"), QStringLiteral("About")});
    frmTrps = frame(QStringLiteral("frmTrps"), QStringLiteral("Troops List"));
    frmTrps->setEnabled(false);
    txtTroopFilter = text(QStringLiteral("txtTroopFilter"));
    txtTroopFilter->setToolTip(QStringLiteral("按编号、ID或名称筛选"));
    txtTroopFilter->setClearButtonEnabled(true);
    tpslist = list(QStringLiteral("tpslist"));
    tpslist->setMinimumWidth(260);
    cmdSortTroopsList[0] = button(QStringLiteral("cmdSortTroopsList"), QStringLiteral("ID"), 0);
    cmdSortTroopsList[1] = button(QStringLiteral("cmdSortTroopsList"), QStringLiteral("Level"), 1);
    for (auto* b : cmdSortTroopsList)
        b->setToolTip(QStringLiteral("Troops List Sort"));
    cmdSortTroopsList[0]->setEnabled(false); // the list starts in number order
    // Starts checked.
    CheckShowMode = check(QStringLiteral("CheckShowMode"), QStringLiteral("只显示名称"));
    CheckShowMode->setChecked(true);
    Image1 = picture(QStringLiteral("Image1"));
    Image1->setPixmap(authorPicture(QColor(170, 40, 40), QColor(235, 200, 80)));
    Image2 = picture(QStringLiteral("Image2"));
    Image2->setPixmap(authorPicture(QColor(40, 80, 150), QColor(230, 230, 230)));
    TabStrip2 = tabStrip(QStringLiteral("TabStrip2"),
                         {QStringLiteral("Base"), QStringLiteral("Attribute"), QStringLiteral("Skill"),
                          QStringLiteral("Weapon Proficiencies"), QStringLiteral("Tools")});
    // Captions by position: frame i belongs to tab i of TabStrip2, which is why showEditFrame
    // pairs tab t - 1 with frame t - 1.
    const char* frameCaptions[5] = {"Base Info", "Flag Info", "技能", "WP", "tools"};
    for (int i = 0; i < 5; ++i)
        edittabs[i] = frame(QStringLiteral("edittabs"), QString::fromUtf8(frameCaptions[i]), i);

    // Frame 0: base fields and inventory.
    buildBaseFrame();
    // Frame 1: flags.
    // Two columns of sixteen, bits counting downwards: room for the longest flag names of
    // every language beside each other.
    auto* flagGrid = new QGridLayout(edittabs[1]);
    // Box i goes to row i mod 16, column (i mod 32) div 16. For example, box 5 lands at row 5,
    // column 0 and box 37 at the same cell, so boxes 32 to 63 share cells with 0 to 31;
    // buildFlagBoxes shows only the first 32.
    for (int i = 0; i < 64; ++i) {
        troopsFlagChkBox[i] = check(QStringLiteral("troopsFlagChkBox"), QString(), i);
        flagGrid->addWidget(troopsFlagChkBox[i], i % 16, (i % 32) / 16);
    }
    // The HELP button takes row 16, just below the sixteen flag rows, and the stretch on row 17
    // keeps the flags packed at the top.
    cmdHelp[1] = button(QStringLiteral("cmdHelp"), QStringLiteral("HELP"), 1);
    flagGrid->addWidget(cmdHelp[1], 16, 1, Qt::AlignRight);
    flagGrid->setRowStretch(17, 1);
    flagGrid->setColumnStretch(2, 1); // the two columns as wide as their captions
    // Frames 2 and 3: skills and proficiencies.
    buildSkillFrame();
    buildWpFrame();
    // Frame 4: tools.
    cmdBuildTroopsTree = button(QStringLiteral("cmdBuildTroopsTree"), QStringLiteral("生成兵种树"));
    cmdHelp[5] = button(QStringLiteral("cmdHelp"), QStringLiteral("HELP"), 5);
    auto* tools = new QVBoxLayout(edittabs[4]);
    tools->addWidget(cmdBuildTroopsTree, 0, Qt::AlignLeft);
    tools->addStretch(1);
    tools->addWidget(cmdHelp[5], 0, Qt::AlignRight);

    // Starts hidden; it takes the same grid cell as frmTrps, so only one of the two shows at a
    // time.
    frmAbout = frame(QStringLiteral("frmAbout"), QStringLiteral("About"));
    frmAbout->hide();
    // The about frame takes the place of the troop frame while it shows; the troop frame
    // keeps its room, and so do the edit frames behind the one shown.
    KeepRoomWhenHidden(frmTrps);
    for (auto* f : edittabs)
        KeepRoomWhenHidden(f);

    // Layout: the list column and the editing area inside frmTrps.
    auto* listCol = new QVBoxLayout;
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(cmdSortTroopsList[0]);
    sortRow->addWidget(cmdSortTroopsList[1]);
    sortRow->addWidget(CheckShowMode);
    listCol->addLayout(sortRow);
    listCol->addWidget(txtTroopFilter);
    listCol->addWidget(tpslist, 1);
    auto* pics = new QHBoxLayout;
    pics->addWidget(Image1);
    pics->addWidget(Image2);
    pics->addStretch(1);
    listCol->addLayout(pics);
    auto* editCol = new QVBoxLayout;
    editCol->addWidget(TabStrip2);
    auto* stack = new QGridLayout;
    // All five frames go into cell (0, 0) of one grid, so they overlap and the cell is as large as
    // the largest; visibility alone picks the one seen.
    for (auto* f : edittabs)
        stack->addWidget(f, 0, 0);
    editCol->addLayout(stack, 1);
    auto* trps = new QHBoxLayout(frmTrps);
    trps->addLayout(listCol);
    trps->addLayout(editCol, 1);

    // Row 0 holds the tab strip, and row 1 holds frmTrps and frmAbout in the same cell; the
    // stretch on row 1 gives them all extra height.
    auto* top = new QGridLayout(this);
    top->addWidget(TabStrip1, 0, 0);
    top->addWidget(frmTrps, 1, 0);
    top->addWidget(frmAbout, 1, 0);
    top->setRowStretch(1, 1);

    // The window is as large as its largest frame; only the first one shows.
    fixSize();
    // Hidden only after fixSize, so the size already covers every frame; frame 0 stays as the
    // first one shown.
    for (int i = 1; i < 5; ++i)
        edittabs[i]->hide();
}

// Lays out frame 0. The left block holds the id fields, the attribute frame with the upgrade and
// new-troop rows, and the edit label with the clipboard button. The item type list stands to its
// right, the item inspector spans the row below, and HELP sits at the bottom right.
void Form1::buildBaseFrame() {
    QGroupBox* f = edittabs[0];
    auto* labTpsID = label(QStringLiteral("labTpsID"), QStringLiteral("Troop id"));
    tpsID = text(QStringLiteral("tpsID"));
    auto* labTpsName = label(QStringLiteral("labTpsName"), QStringLiteral("Troop name"));
    tpsName = text(QStringLiteral("tpsName"));
    auto* labTpsPName = label(QStringLiteral("labTpsPName"), QStringLiteral("Plural troop name"));
    tpsPName = text(QStringLiteral("tpsPName"));
    auto* labTxtID = label(QStringLiteral("labTxtID"), QStringLiteral("TXT_ID"));
    txtItemTxtID = text(QStringLiteral("txtItemTxtID"));
    // Read-only: it shows a value and cannot be typed into.
    txtItemTxtID->setReadOnly(true);

    AttribFrame = frame(QStringLiteral("AttribFrame"), QStringLiteral("Attrib"));
    IgnoreTextWidth(AttribFrame); // the selected troop's number and name
    auto* labLevel = label(QStringLiteral("labLevel"), QStringLiteral("Level"));
    txtLevel = text(QStringLiteral("txtLevel"), {}, 2);
    auto* labStr = label(QStringLiteral("labStr"), QStringLiteral("Str"));
    txtStr = text(QStringLiteral("txtStr"), {}, 5);
    auto* labAgi = label(QStringLiteral("labAgi"), QStringLiteral("Agi"));
    txtAgi = text(QStringLiteral("txtAgi"), {}, 3);
    auto* labInt = label(QStringLiteral("labInt"), QStringLiteral("Int"));
    txtInt = text(QStringLiteral("txtInt"), {}, 3);
    auto* labCha = label(QStringLiteral("labCha"), QStringLiteral("Cha"));
    txtCha = text(QStringLiteral("txtCha"), {}, 3);
    auto* labUp1 = label(QStringLiteral("labUpgrade1"), QStringLiteral("upgrade to"));
    upgrade1Text = text(QStringLiteral("upgrade1Text"));
    auto* labUp2 = label(QStringLiteral("labUpgrade2"), QStringLiteral("upgrade to"));
    upgrade2Text = text(QStringLiteral("upgrade2Text"));
    labUpgrade1Name = label(QStringLiteral("labUpgrade1Name"), QString());
    labUpgrade2Name = label(QStringLiteral("labUpgrade2Name"), QString());
    // Both upgrade name labels get the same treatment: their text does not set the width, they are
    // at least 110 wide, and they are coloured to stand apart from the boxes.
    for (auto* l : {labUpgrade1Name, labUpgrade2Name}) {
        IgnoreTextWidth(l);
        l->setMinimumWidth(110);
        l->setStyleSheet(QStringLiteral("color: #404080;"));
    }
    cmdCopyForNewTroop = button(QStringLiteral("cmdCopyForNewTroop"), QStringLiteral("复制成新兵种"));
    cmdCopyForNewTroop->setToolTip(QStringLiteral("用当前兵种(troops)的信息作为基本数据创建新兵种"));
    cmdDelNewTroop = button(QStringLiteral("cmdDelNewTroop"), QStringLiteral("不保存新兵种"));
    // Starts hidden, beside the copy button in the new-troop row.
    cmdDelNewTroop->hide();
    labEdit = label(QStringLiteral("labEdit"), QString());
    labEdit->setStyleSheet(QStringLiteral("color: #c00000;"));
    IgnoreTextWidth(labEdit);
    cmdTXT2Clipboard = button(QStringLiteral("cmdTXT2Clipboard"), QStringLiteral("复制到剪贴板"));

    Frame1 = frame(QStringLiteral("Frame1"), QStringLiteral("item inspector"));
    TrpItmlst = list(QStringLiteral("TrpItmlst"));
    itmpicker = list(QStringLiteral("itmpicker"));
    itmadd = button(QStringLiteral("itmadd"), QStringLiteral("<"));
    itmadd->setToolTip(QStringLiteral("添加该物品"));
    itmdel = button(QStringLiteral("itmdel"), QStringLiteral("X"));
    itmdel->setToolTip(QStringLiteral("删除该物品"));
    cmdCopyTroopItems[0] = button(QStringLiteral("cmdCopyTroopItems"), QStringLiteral("复制"), 0);
    cmdCopyTroopItems[0]->setToolTip(QStringLiteral("将该兵种的全部装备复制到临时变量"));
    cmdCopyTroopItems[1] = button(QStringLiteral("cmdCopyTroopItems"), QStringLiteral("粘贴"), 1);
    cmdCopyTroopItems[1]->setToolTip(QStringLiteral("用之前复制到临时变量的装备替换该兵种的全部装备"));
    cmdClearTrpsAllItem = button(QStringLiteral("cmdClearTrpsAllItem"), QStringLiteral("全删"));
    itmTypeList = list(QStringLiteral("itmTypeList"));
    txtItemFilter = text(QStringLiteral("txtItemFilter"));
    txtItemFilter->setToolTip(QStringLiteral("按编号、ID或名称筛选"));
    txtItemFilter->setClearButtonEnabled(true);
    cmdHelp[0] = button(QStringLiteral("cmdHelp"), QStringLiteral("HELP"), 0);

    auto* ids = new QGridLayout;
    ids->addWidget(labTpsID, 0, 0);
    ids->addWidget(tpsID, 0, 1);
    ids->addWidget(labTpsName, 1, 0);
    ids->addWidget(tpsName, 1, 1);
    ids->addWidget(labTpsPName, 2, 0);
    ids->addWidget(tpsPName, 2, 1);
    ids->addWidget(labTxtID, 3, 0);
    ids->addWidget(txtItemTxtID, 3, 1);

    auto* attrib = new QGridLayout(AttribFrame);
    // Labels and boxes are paired by index: label i goes to row 0 and box i to row 1, both in
    // column i, so the five attributes read as columns.
    QLabel* attrLabels[5] = {labLevel, labStr, labAgi, labInt, labCha};
    QLineEdit* attrBoxes[5] = {txtLevel, txtStr, txtAgi, txtInt, txtCha};
    for (int i = 0; i < 5; ++i) {
        attrBoxes[i]->setMaximumWidth(56);
        attrib->addWidget(attrLabels[i], 0, i);
        attrib->addWidget(attrBoxes[i], 1, i);
    }
    // A troop number is short: the target's name gets the rest of the row, inside the frame.
    for (QLineEdit* box : {upgrade1Text, upgrade2Text}) box->setMaximumWidth(80);
    auto* up1 = new QHBoxLayout;
    up1->addWidget(labUp1);
    up1->addWidget(upgrade1Text);
    up1->addWidget(labUpgrade1Name, 1);
    auto* up2 = new QHBoxLayout;
    up2->addWidget(labUp2);
    up2->addWidget(upgrade2Text);
    up2->addWidget(labUpgrade2Name, 1);
    // The two upgrade rows and the new-troop row span all five attribute columns, at rows 2, 3 and
    // 4.
    attrib->addLayout(up1, 2, 0, 1, 5);
    attrib->addLayout(up2, 3, 0, 1, 5);
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(cmdCopyForNewTroop);
    newRow->addWidget(cmdDelNewTroop);
    attrib->addLayout(newRow, 4, 0, 1, 5);

    auto* inv = new QGridLayout(Frame1);
    // The troop's item list spans rows 0 to 3 of column 0, with add and delete beside it in column
    // 1. The filter sits above the picker in column 2, and the copy, paste and clear buttons span
    // row 4.
    inv->addWidget(TrpItmlst, 0, 0, 4, 1);
    inv->addWidget(itmadd, 0, 1);
    inv->addWidget(itmdel, 1, 1);
    inv->addWidget(txtItemFilter, 0, 2);
    inv->addWidget(itmpicker, 1, 2, 3, 1);
    auto* invButtons = new QHBoxLayout;
    invButtons->addWidget(cmdCopyTroopItems[0]);
    invButtons->addWidget(cmdCopyTroopItems[1]);
    invButtons->addWidget(cmdClearTrpsAllItem);
    invButtons->addStretch(1);
    inv->addLayout(invButtons, 4, 0, 1, 3);
    for (auto* b : {itmadd, itmdel})
        b->setFixedWidth(36);
    TrpItmlst->setMinimumSize(200, 200);
    itmpicker->setMinimumSize(220, 200);

    auto* left = new QVBoxLayout;
    left->addLayout(ids);
    left->addWidget(AttribFrame);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(labEdit, 1);
    editRow->addWidget(cmdTXT2Clipboard);
    left->addLayout(editRow);
    left->addStretch(1);

    FitWidthToLines(itmTypeList); // "3 Two-handed weapon" and its kin in full, in any language
    // Left block at (0, 0), type list at (0, 1), and the inspector across both columns in row 1.
    auto* grid = new QGridLayout(f);
    grid->addLayout(left, 0, 0);
    grid->addWidget(itmTypeList, 0, 1);
    grid->addWidget(Frame1, 1, 0, 1, 2);
    grid->addWidget(cmdHelp[0], 2, 1, Qt::AlignRight);
}

// Lays out frame 2: forty-two skill rows, each with a name, a level label and a slider, in two
// columns of 21, plus a row of bulk buttons below.
void Form1::buildSkillFrame() {
    QGroupBox* f = edittabs[2];
    auto* grid = new QGridLayout(f);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < 42; ++i) {
        S_skl_frm[i] = add(new QWidget(this), QStringLiteral("S_skl_frm"), i);
        Nm_skl[i] = label(QStringLiteral("Nm_skl"), QStringLiteral("技能"), i);
        LV_skl[i] = label(QStringLiteral("LV_skl"), QStringLiteral("0"), i);
        // Levels 0 to 15; the arrow keys move by 1 and a page step by 5.
        Sld_skl[i] = slider(QStringLiteral("Sld_skl"), 0, 15, i);
        Sld_skl[i]->setSingleStep(1);
        Sld_skl[i]->setPageStep(5);
        auto* row = new QHBoxLayout(S_skl_frm[i]);
        row->setContentsMargins(2, 0, 2, 0);
        Nm_skl[i]->setMinimumWidth(92);
        LV_skl[i]->setFixedWidth(22);
        LV_skl[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(Nm_skl[i]);
        row->addWidget(LV_skl[i]);
        row->addWidget(Sld_skl[i], 1);
        grid->addWidget(S_skl_frm[i], i % 21, i / 21);
    }
    cmdSkillBT = button(QStringLiteral("cmdSkillBT"), QStringLiteral("All +1"));
    const char* allCaptions[3] = {"All 10", "All 6", "All 3"};
    for (int i = 0; i < 3; ++i)
        cmdSetSkillTo10[i] = button(QStringLiteral("cmdSetSkillTo10"), QString::fromUtf8(allCaptions[i]), i);
    cmdHelp[2] = button(QStringLiteral("cmdHelp"), QStringLiteral("HELP"), 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSkillBT);
    for (auto* b : cmdSetSkillTo10)
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp[2]);
    // Row 21, the first below the 21 skill lines, spanning both columns.
    grid->addLayout(buttons, 21, 0, 1, 2);
    // Captions are set only once every row exists, since buildSkillRows writes into all 42 name
    // labels.
    buildSkillRows();
}

// Lays out frame 3: seven proficiency rows, each with a caption, a box, a minus button, a slider
// and a plus button, followed by save and HELP.
void Form1::buildWpFrame() {
    QGroupBox* f = edittabs[3];
    auto* grid = new QGridLayout(f);
    for (int i = 0; i < 7; ++i) {
        labWP[i] = label(QStringLiteral("labWP"), QString::fromUtf8(kWpNames[i]), i);
        txtWP[i] = text(QStringLiteral("txtWP"), QStringLiteral("0"), 3, i);
        txtWP[i]->setMaximumWidth(56);
        Sldwp[i] = slider(QStringLiteral("Sldwp"), 0, 999, i); // the proficiency boxes' range
        Sldwp[i]->setSingleStep(1);
        Sldwp[i]->setPageStep(5);
        cmdWP1[i] = button(QStringLiteral("cmdWP1"), QStringLiteral("-"), i);
        cmdWPAdd[i] = button(QStringLiteral("cmdWPAdd"), QStringLiteral("+"), i);
        cmdWP1[i]->setFixedWidth(32);
        cmdWPAdd[i]->setFixedWidth(32);
        grid->addWidget(labWP[i], i, 0);
        grid->addWidget(txtWP[i], i, 1);
        grid->addWidget(cmdWP1[i], i, 2);
        grid->addWidget(Sldwp[i], i, 3);
        grid->addWidget(cmdWPAdd[i], i, 4);
    }
    // Only the slider column stretches, so the buttons and boxes keep their fixed widths.
    grid->setColumnStretch(3, 1);
    cmdSaveSkillWP = button(QStringLiteral("cmdSaveSkillWP"), QStringLiteral("保存"), 0);
    cmdHelp[3] = button(QStringLiteral("cmdHelp"), QStringLiteral("HELP"), 3);
    // Save sits in row 7 under the box and minus columns; the stretch on row 8 pushes HELP, in row
    // 9, to the bottom.
    grid->addWidget(cmdSaveSkillWP, 7, 1, 1, 2);
    grid->setRowStretch(8, 1);
    grid->addWidget(cmdHelp[3], 9, 4, Qt::AlignRight);
}

void Form1::buildSkillRows() {
    // Row i sits in column i div 21, line i mod 21 (placed when the frame was built).
    for (int i = 0; i < 42; ++i) {
        // An empty skill name gets the "Reserved Skill" caption rather than a blank label.
        gSkillNames[i] = kSkillNames[i];
        Nm_skl[i]->setText(gSkillNames[i].empty() ? QStringLiteral("Reserved Skill") : Qs(gSkillNames[i]));
    }
    // Refits once, after all 42 captions are set.
    refit();
}

// Hides all 64 boxes and then shows only the first 32, so the upper 32, which share grid cells
// with them, stay out of sight.
void Form1::buildFlagBoxes() {
    for (auto* b : troopsFlagChkBox)
        b->hide();
    for (int i = 0; i < 32; ++i) {
        // A flag counts as named when its name string is not empty; an unnamed one shows a
        // placeholder caption and is disabled so it cannot be ticked.
        const bool named = *kTroopFlagNames[i] != '\0';
        troopsFlagChkBox[i]->setText(named ? QString::fromUtf8(kTroopFlagNames[i]) : QStringLiteral("未知"));
        troopsFlagChkBox[i]->setEnabled(named);
        troopsFlagChkBox[i]->show();
    }
    // Refits once, after every caption has changed.
    refit();
}

// Enables or disables all five edit frames together, whichever one is showing.
void Form1::enableEdit(bool on) {
    for (auto* f : edittabs)
        f->setEnabled(on);
}

// t is 1-based (1 to 5) and selects tab and frame t - 1; any other value returns with nothing
// changed, edittabsFrame included.
void Form1::showEditFrame(int t) {
    if (t < 1 || t > 5) return;
    {
        // Signals are blocked so handlers on the tab strip do not run for this change made in
        // code.
        const QSignalBlocker block(TabStrip2);
        TabStrip2->setCurrentIndex(t - 1);
    }
    // For example, t = 3 shows frame 2, the skills, and hides the other four.
    for (int i = 0; i < 5; ++i)
        edittabs[i]->setVisible(i == t - 1);
    // Recorded only after the tab and the frames have both been switched.
    edittabsFrame = t;
}

} // namespace ostrel
