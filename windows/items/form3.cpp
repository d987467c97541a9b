/*
 * Builds the item editor window's widgets and layouts, and gives its bit check boxes their
 * captions. The constructor creates every control through the OstrelWindow helpers. It puts the
 * type list and item list on the left and stacks five edit pages in one grid cell on the right. It
 * leaves Frame1 disabled with only the first page shown. Form_Load later captions the 64 type
 * flag, attack action and prefix boxes, disabling any bit without a known caption, and
 * showEditFrame switches pages while keeping TabStrip2 silent. The helpers in the anonymous
 * namespace map a bit number to its caption and to its grid cell.
 */
#include "windows/items/form3.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Caption of attack action bit k. Bits 0..27 come from kLow and bits 40..51 from kParries (k=43
// gives kParries[3]). Every other bit gets an empty string, which Form_Load turns into a disabled
// box. Entries 15 and 25 of kLow are empty, so those two bits are disabled as well.
const char* attackActionCaption(int k) {
    static const char* const kLow[28] = {
        "单手插", "单手上劈", "单手右劈", "单手左劈", "双手插", "双手上劈", "双手右", "双手左",
        "双手矛插", "双手杆劈", "双手杆右", "双手杆左", "弓射", "标枪标", "弩射", "",
        "石扔", "刀扔", "标枪扔", "枪崩", "马上单手插", "马上右手上劈", "马上左手上劈", "马上右砍",
        "马上左砍", "", "单手配盾矛插", "马上单手矛插"};
    static const char* const kParries[12] = {"单手前挡", "单手上挡", "单手右档", "单手左档", "双手前挡", "双手上档",
                                             "双手右档", "双手左档", "杆前挡", "杆上档", "杆右档", "杆左档"};
    if (k < 28) return kLow[k];
    if (k >= 40 && k <= 51) return kParries[k - 40];
    return "";
}

// Caption of type flag bit k. Bits 0..11 are numbered "=1" to "=12" (k=4 gives "=5"), and named
// bits come from the switch. Bits 17, 18, 20, 25..27 and 32..63 fall to the default, get an empty
// caption, and so their boxes are disabled in Form_Load.
std::string typeFlagCaption(int k) {
    if (k < 12) {
        std::string caption("=");
        caption += std::to_string(k + 1);
        return caption;
    }
    switch (k) {
    case 12: return "唯一";
    case 13: return "近战";
    case 14: return "无力格挡";
    case 15: return "矛类？";
    case 16: return "有卖";
    case 19: return "好吃";
    case 21: return "双手";
    case 22: return "主要？？";
    case 23: return "辅助？？";
    case 24: return "覆盖腿";
    case 28: return "消耗品";
    case 29: return "破盾";
    case 30: return "配盾时削弱";
    case 31: return "马背上能用";
    default: return "";
    }
}

// Captions of typeopt 0..24 by index. The empty entries, 0 and 21..24, belong to options the
// constructor hides. Option 0 is the one showItem checks when the type code is past the last
// option, so no visible option is chosen.
const std::array<const char*, 25> kTypeOptionCaptions = {
    "", "马", "单手武器", "双手武器", "长杆", "箭", "弩箭", "盾", "弓", "十字弓", "投掷", "商品", "头盔",
    "甲", "鞋", "手套", "手枪", "步枪", "子弹", "动物", "书籍", "", "", "", ""};

// Bit box k of a grid of four columns of sixteen, bits counting downwards: four columns of
// the longest bit names of every language fit beside the lists.
constexpr int kBitColumns = 4;
// Column k/16, row firstRow + k%16. With firstRow 1, bit 37 lands in column 2, row 6, and the 64
// bits fill rows 1..16, which is why each page puts its next item at row 17.
void placeGrid(QGridLayout* grid, QWidget* w, int k, int firstRow = 0) { grid->addWidget(w, firstRow + k % 16, k / 16); }

}  // namespace

Form3::Form3(QWidget* parent) : OstrelWindow(QStringLiteral("Form3"), parent) {
    makeToolWindow();
    setWindowTitle(QStringLiteral("Tarvo物品编辑器"));

    TabStrip1 = tabStrip(QStringLiteral("TabStrip1"), {QStringLiteral("Item")});
    Frame1 = frame(QStringLiteral("Frame1"), QStringLiteral("装备编辑"));
    // Stays disabled until ItemEditor::openDone enables it once opening is done.
    Frame1->setEnabled(false);
    Frame3 = frame(QStringLiteral("Frame3"), QString());
    itmTypeList = list(QStringLiteral("itmTypeList"));
    itmlist = list(QStringLiteral("itmlist"));
    labItemFilter = label(QStringLiteral("labItemFilter"), QStringLiteral("筛选"));
    txtItemFilter = text(QStringLiteral("txtItemFilter"));
    txtItemFilter->setClearButtonEnabled(true);
    TabStrip2 = tabStrip(QStringLiteral("TabStrip2"),
                         {QStringLiteral("Base"), QStringLiteral("Type"), QStringLiteral("Other"),
                          QStringLiteral("Action Flags"), QStringLiteral("Prefix Limit")});
    const char* frames[5] = {"基本信息", "物品类别", "其它属性", "攻击动作", "前缀限制"};
    // All five pages share one object name and differ only by the trailing index i, as do the help
    // buttons on the next line.
    for (int i = 0; i < 5; ++i) edittabs[i] = frame(QStringLiteral("edittabs"), QString::fromUtf8(frames[i]), i);
    for (int i = 0; i < 5; ++i) cmdHelp[i] = button(QStringLiteral("cmdHelp"), QStringLiteral("HELP"), i);

    // Base tab: text boxes with their labels, two columns.
    struct Field {
        QLineEdit** box;
        const char* name;
        const char* labelName;
        const char* caption;
    };
    // Base tab boxes in display order; the loop below derives each grid cell from the position in
    // this array, so reordering entries moves the boxes on the page.
    const Field fields[] = {
        {&Tdbnm, "Tdbnm", "labTdbnm", "物品在数据库中名"}, {&Tdisnm, "Tdisnm", "labTdisnm", "物品在游戏中名"},
        {&Ttexnm, "Ttexnm", "labTtexnm", "物品贴图名"},    {&Tprice, "Tprice", "labTprice", "价格"},
        {&Tweight, "Tweight", "labTweight", "重量"},        {&Tabundance, "Tabundance", "labTabundance", "充裕度"},
        {&THead, "THead", "labTHead", "头防"},              {&TBody, "TBody", "labTBody", "身防"},
        {&TLeg, "TLeg", "labTLeg", "脚防"},                 {&Treq, "Treq", "labTreq", "需求"},
        {&Thp, "Thp", "labThp", "盾的生命"},                {&TSPD, "TSPD", "labTSPD", "speed_rating"},
        {&TMissle, "TMissle", "labTMissle", "missile_speed"}, {&TRange, "TRange", "labTRange", "距离"},
        {&Tammo, "Tammo", "labTammo", "弹药"},              {&Tthrust, "Tthrust", "LabThrustDamage", "刺伤害"},
        {&Tswing, "Tswing", "LabSwingDamage", "挥伤害"}};
    auto* baseGrid = new QGridLayout(edittabs[0]);
    int n = 0;
    for (const auto& f : fields) {
        QLabel* l = label(QString::fromLatin1(f.labelName), QString::fromUtf8(f.caption));
        *f.box = text(QString::fromLatin1(f.name));
        // The first three fields take a full row each, with the box spanning columns 1..3. The
        // rest go two to a row, with the label at column 0 or 2. Example: n=4 gives row 3, column
        // 2; n=16 gives row 3+13/2=9, column 0.
        const int row = n < 3 ? n : 3 + (n - 3) / 2;
        const int col = n < 3 ? 0 : ((n - 3) % 2) * 2;
        baseGrid->addWidget(l, row, col);
        baseGrid->addWidget(*f.box, row, col + 1, 1, n < 3 ? 3 : 1);
        // Keeps pointers to the two damage labels, which showItem rewrites per item with the
        // damage kind.
        if (QString::fromLatin1(f.labelName) == QLatin1String("LabThrustDamage")) LabThrustDamage = l;
        if (QString::fromLatin1(f.labelName) == QLatin1String("LabSwingDamage")) LabSwingDamage = l;
        ++n;
    }
    // First free row after the fields, rounding up for an odd count of paired fields: with 17
    // fields, 3 + (17-3+1)/2 = 10.
    int row = 3 + (n - 3 + 1) / 2;
    Id_hex = label(QStringLiteral("Id_hex"), QStringLiteral("id:"));
    labItemCsvName = label(QStringLiteral("labItemCsvName"), QString());
    labEdit = label(QStringLiteral("labEdit"), QString());
    labEdit->setStyleSheet(QStringLiteral("color: #c00000;"));
    for (QLabel* l : {Id_hex, labItemCsvName, labEdit}) IgnoreTextWidth(l);
    QLabel* labTxtID = label(QStringLiteral("labTxtID"), QStringLiteral("TXT_ID"));
    txtItemTxtID = text(QStringLiteral("txtItemTxtID"));
    // Only ItemEditor::showItem fills it; the user cannot type in it.
    txtItemTxtID->setReadOnly(true);
    baseGrid->addWidget(Id_hex, row, 0);
    baseGrid->addWidget(labItemCsvName, row, 1, 1, 2);
    baseGrid->addWidget(labEdit, row++, 3);
    baseGrid->addWidget(labTxtID, row, 0);
    baseGrid->addWidget(txtItemTxtID, row++, 1, 1, 3);
    Frame2 = frame(QStringLiteral("Frame2"), QString());
    const char* copyCaptions[3] = {"复制成新物品", "复制到剪贴板", "复制成新物品x32"};
    auto* copyRow = new QHBoxLayout(Frame2);
    for (int i = 0; i < 3; ++i) {
        cmdCopyItem[i] = button(QStringLiteral("cmdCopyItem"), QString::fromUtf8(copyCaptions[i]), i);
        copyRow->addWidget(cmdCopyItem[i]);
    }
    baseGrid->addWidget(Frame2, row++, 0, 1, 4);
    // The stretch row takes the spare height, so the help button sits at the page's bottom.
    baseGrid->setRowStretch(row, 1);
    baseGrid->addWidget(cmdHelp[0], row + 1, 3, Qt::AlignRight);

    // Type tab: the flag word, its 64 bit boxes and the type option buttons.
    QLabel* labTitmtype = label(QStringLiteral("labTitmtype"), QStringLiteral("物品类别代码"));
    Titmtype = text(QStringLiteral("Titmtype"));
    auto* typeGrid = new QGridLayout(edittabs[1]);
    typeGrid->addWidget(labTitmtype, 0, 0);
    typeGrid->addWidget(Titmtype, 0, 1, 1, kBitColumns - 1);
    for (int k = 0; k < 64; ++k) {
        TypChk[k] = check(QStringLiteral("TypChk"), QString(), k);
        placeGrid(typeGrid, TypChk[k], k, 1);
    }
    // The type options in columns of their own: their names are longer than the bits' ones.
    auto* typeOptions = new QGridLayout;
    // Option i>0 goes to cell ((i-1)/5, (i-1)%5), so option 20 sits at row 3, column 4. Hidden
    // option 0 shares option 1's cell.
    for (int i = 0; i < 25; ++i) {
        typeopt[i] = option(QStringLiteral("typeopt"), QString::fromUtf8(kTypeOptionCaptions[i]), i);
        const int k = i < 1 ? 0 : i - 1;
        typeOptions->addWidget(typeopt[i], k / 5, k % 5);
        if (i == 0 || i > 20) typeopt[i]->hide();
    }
    // Row 17 is the first row below the sixteen bit rows placed from row 1.
    typeGrid->addLayout(typeOptions, 17, 0, 1, kBitColumns);
    // Rows of bit boxes stand close: with sixteen to a column the page is the window's tallest,
    // and the window has to fit beside the control panel on a 1000 px high screen.
    typeGrid->setVerticalSpacing(1);
    typeOptions->setVerticalSpacing(1);
    typeGrid->addWidget(cmdHelp[1], 18, kBitColumns - 1, Qt::AlignRight);

    // Other tab: mesh count and the mesh name and position boxes.
    QLabel* labT_mdl = label(QStringLiteral("labT_mdl"), QStringLiteral("物品的模型     数量"));
    T_mdl = text(QStringLiteral("T_mdl"));
    QLabel* labTmdlb = label(QStringLiteral("labTmdlb"), QStringLiteral("鞘/箭囊的位置代码"));
    auto* meshGrid = new QGridLayout(edittabs[2]);
    meshGrid->addWidget(labT_mdl, 0, 0);
    meshGrid->addWidget(T_mdl, 0, 1);
    meshGrid->addWidget(labTmdlb, 0, 2);
    // Slot 0 is created but hidden and never laid out, so rows 1..15 hold the visible mesh boxes.
    // ItemEditor connects and fills only boxes 1..15, with box i showing record slot i-1.
    for (int i = 0; i < 16; ++i) {
        Tmdlnm[i] = text(QStringLiteral("Tmdlnm"), {}, 0, i);
        Tmdlb[i] = text(QStringLiteral("Tmdlb"), {}, 0, i);
        if (i == 0) {
            Tmdlnm[i]->hide();
            Tmdlb[i]->hide();
            continue;
        }
        meshGrid->addWidget(Tmdlnm[i], i, 0, 1, 2);
        meshGrid->addWidget(Tmdlb[i], i, 2);
    }
    meshGrid->addWidget(cmdHelp[2], 16, 2, Qt::AlignRight);
    meshGrid->setVerticalSpacing(2);

    // Action tab.
    QLabel* labTAtt_act = label(QStringLiteral("labTAtt_act"), QStringLiteral("攻击动作"));
    TAtt_act = text(QStringLiteral("TAtt_act"));
    auto* attGrid = new QGridLayout(edittabs[3]);
    attGrid->addWidget(labTAtt_act, 0, 0);
    attGrid->addWidget(TAtt_act, 0, 1, 1, kBitColumns - 1);
    for (int k = 0; k < 64; ++k) {
        AttChk[k] = check(QStringLiteral("AttChk"), QString(), k);
        placeGrid(attGrid, AttChk[k], k, 1);
    }
    attGrid->setRowStretch(17, 1);
    attGrid->setVerticalSpacing(1);
    attGrid->addWidget(cmdHelp[3], 18, kBitColumns - 1, Qt::AlignRight);

    // Prefix tab.
    txtPrefix = text(QStringLiteral("txtPrefix"));
    auto* prefixGrid = new QGridLayout(edittabs[4]);
    prefixGrid->addWidget(txtPrefix, 0, 0, 1, 2);
    // 65 prefix boxes are created. Box 64 is hidden and gets no grid cell, and Form_Load only
    // captions and shows boxes 0..63.
    for (int k = 0; k < 65; ++k) {
        chkPrefix[k] = check(QStringLiteral("chkPrefix"), QString::number(k), k);
        if (k < 64)
            placeGrid(prefixGrid, chkPrefix[k], k, 1);
        else
            chkPrefix[k]->hide();
    }
    labPrefixNote = label(QStringLiteral("labPrefixNote"), QStringLiteral("【注意】：该部分未经测试"));
    labPrefixNote->setStyleSheet(QStringLiteral("color: #c00000;"));
    prefixGrid->addWidget(labPrefixNote, 0, 2, 1, 2);
    prefixGrid->setRowStretch(17, 1);
    prefixGrid->setVerticalSpacing(1);
    prefixGrid->addWidget(cmdHelp[4], 18, kBitColumns - 1, Qt::AlignRight);

    // Window layout.
    auto* typeCol = new QVBoxLayout(Frame3);
    typeCol->addWidget(itmTypeList);
    FitWidthToLines(itmTypeList); // "3 Two-handed weapon" and its kin, uncut in any language
    itmlist->setMinimumWidth(300);
    auto* tabs = new QVBoxLayout;
    tabs->addWidget(TabStrip2);
    auto* stack = new QGridLayout;
    // The five pages overlap in cell (0,0) of one grid; showEditFrame makes exactly one of them
    // visible.
    for (auto* f : edittabs) {
        stack->addWidget(f, 0, 0);
        KeepRoomWhenHidden(f);
    }
    tabs->addLayout(stack, 1);
    auto* inner = new QHBoxLayout(Frame1);
    inner->addWidget(Frame3);
    auto* listCol = new QVBoxLayout;
    listCol->addLayout(LabelledRow(labItemFilter, txtItemFilter));
    listCol->addWidget(itmlist, 1);
    inner->addLayout(listCol);
    inner->addLayout(tabs, 1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(TabStrip1);
    top->addWidget(Frame1, 1);
    // Runs while every page is still shown; only afterwards are pages 2..5 hidden, leaving the
    // Base page on top.
    fixSize();
    for (int i = 1; i < 5; ++i) edittabs[i]->hide();
}

// Runs after construction, once captions can be looked up. lookup may be empty, and then each
// prefix box is captioned with its own number.
void Form3::Form_Load(const CaptionLookup& lookup) {
    for (int k = 0; k < 64; ++k) {
        const std::string att = attackActionCaption(k);
        // A bit with no caption gets a fixed placeholder caption and a disabled box, so it cannot
        // be clicked.
        AttChk[k]->setText(att.empty() ? QStringLiteral("未知锁定") : Qs(att));
        AttChk[k]->setEnabled(!att.empty());
        const std::string typ = typeFlagCaption(k);
        TypChk[k]->setText(typ.empty() ? QStringLiteral("未知锁定") : Qs(typ));
        TypChk[k]->setEnabled(!typ.empty());
        const std::string number = std::to_string(k);
        chkPrefix[k]->setText(Qs(lookup ? lookup("Form3_chkPrefix", number, number) : number));
        // Only boxes 0..63 are shown here; box 64 keeps the hidden state the constructor gave it.
        chkPrefix[k]->show();
    }
    refit();
}

void Form3::showEditFrame(int n) {
    // Tab numbers outside 1..5 do nothing. Tabs are numbered from 1, while edittabs and
    // TabStrip2's index count from 0.
    if (n < 1 || n > 5) return;
    {
        // Blocking TabStrip2 keeps its currentChanged from reaching ItemEditor::TabStrip2_Click,
        // which would call back here.
        const QSignalBlocker block(TabStrip2);
        TabStrip2->setCurrentIndex(n - 1);
    }
    for (int i = 0; i < 5; ++i) edittabs[i]->setVisible(i == n - 1);
    // TabStrip2_Click compares against this so it can skip reselecting the page already shown.
    edittabsFrame = n;
}

}  // namespace ostrel
