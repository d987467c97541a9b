/*
 * Builds the party template window's controls and layout: one frame holding the template list, a
 * two-tab editing area, and the troop picker. Each control is made by the OstrelWindow helpers
 * with an object name, where some share a name and are told apart by an index. Each is kept in a
 * public member that PTEditor connects and fills. The two tab frames share one grid cell, as do
 * the two party frames, with room kept while hidden, so showing one and hiding the other keeps the
 * size fixed by fixSize.
 */
#include "windows/party_templates/pt_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/token_stream.h"

namespace ostrel {

PTForm::PTForm(QWidget* parent) : OstrelWindow(QStringLiteral("PTForm"), parent) {
    makeToolWindow();
    // The window's title differs from the OstrelWindow name "PTForm" given above.
    setWindowTitle(QStringLiteral("Tarvo部队编辑器"));

    framePT = frame(QStringLiteral("framePT"), QStringLiteral("Party template List"));
    ptlist = list(QStringLiteral("ptlist"));
    TabStrip1 = tabStrip(QStringLiteral("TabStrip1"), {QStringLiteral("Base"), QStringLiteral("Dream Team")});
    // Both tab frames share the object name "edittabs" and are told apart by index 0 and 1.
    edittabs[0] = frame(QStringLiteral("edittabs"), QStringLiteral("Base Info"), 0);
    edittabs[1] = frame(QStringLiteral("edittabs"), QStringLiteral("梦之队/近卫兵"), 1);

    QLabel* labPTID = label(QStringLiteral("labPTID"), QStringLiteral("PT ID"));
    txtID = text(QStringLiteral("txtID"));
    QLabel* labPTName = label(QStringLiteral("labPTName"), QStringLiteral("PT Name"));
    txtName = text(QStringLiteral("txtName"));
    QLabel* labMenu = label(QStringLiteral("labMenu"), QStringLiteral("Menu"));
    txtMenu = text(QStringLiteral("txtMenu"));
    QLabel* labFaction = label(QStringLiteral("labFaction"), QStringLiteral("Faction"));
    txtFaction = text(QStringLiteral("txtFaction"));
    QLabel* labPersonality = label(QStringLiteral("labPersonality"), QStringLiteral("Personality"));
    txtPersonality = text(QStringLiteral("txtPersonality"));
    QLabel* labFlags = label(QStringLiteral("labFlags"), QStringLiteral("Flags"));
    txtFlags = text(QStringLiteral("txtFlags"));
    // All six template fields start disabled.
    for (auto* b : {txtID, txtName, txtMenu, txtFaction, txtPersonality, txtFlags})
        b->setEnabled(false);
    labEdit = label(QStringLiteral("labEdit"), QString());
    // The label's text width is ignored, so a long text does not widen the window.
    IgnoreTextWidth(labEdit);
    cmdHELP[0] = button(QStringLiteral("cmdHELP"), QStringLiteral("HELP"), 0);

    PartyFrame[0] = frame(QStringLiteral("PartyFrame"), QStringLiteral("Party Troops"), 0);
    troopsList = list(QStringLiteral("troopsList"));
    QLabel* labTrpsMin = label(QStringLiteral("labTrpsMin"), QStringLiteral("至少"));
    trpsMin = text(QStringLiteral("trpsMin"), {}, 6);
    QLabel* labTrpsMax = label(QStringLiteral("labTrpsMax"), QStringLiteral("最多"));
    trpsMax = text(QStringLiteral("trpsMax"), {}, 6);
    cmdAddTroopAsMember[0] = button(QStringLiteral("cmdAddTroopAsMember"), QStringLiteral("< +为成员"), 0);
    cmdAddTroopAsMember[1] = button(QStringLiteral("cmdAddTroopAsMember"), QStringLiteral("< +为俘虏"), 1);
    cmdRemoveTroop = button(QStringLiteral("cmdRemoveTroop"), QStringLiteral("Remove"));
    AttribFrame = frame(QStringLiteral("AttribFrame"), QStringLiteral("Attrib"));
    // Both show the selected template's or member's number and name.
    IgnoreTextWidth(AttribFrame);
    // The Base tab's title also takes a template's number and name.
    IgnoreTextWidth(edittabs[0]);
    // Each entry pairs the member to fill with the names and caption, so one loop can create,
    // store and place every attribute box.
    struct Box {
        QLineEdit** box;
        const char* name;
        const char* labelName;
        const char* caption;
    };
    const Box attrib[] = {
        {&txtLevel, "txtLevel", "labLevel", "Level"},  {&txtStr, "txtStr", "labStr", "Str"},
        {&txtAgi, "txtAgi", "labAgi", "Agi"},          {&txtInt, "txtInt", "labInt", "Int"},
        {&txtCha, "txtCha", "labCha", "Cha"},          {&troopMin, "troopMin", "labTroopMin", "Min"},
        {&troopMax, "troopMax", "labTroopMax", "Max"}, {&troopFlags, "troopFlags", "labTroopFlags", "Flags"}};
    auto* attribGrid = new QGridLayout(AttribFrame);
    int n = 0;
    for (const auto& a : attrib) {
        QLabel* l = label(QString::fromLatin1(a.labelName), QString::fromLatin1(a.caption));
        *a.box = text(QString::fromLatin1(a.name));
        (*a.box)->setEnabled(false);
        (*a.box)->setMaximumWidth(64);
        // Five boxes per row, each label above its box. n 0–4 fill rows 0 and 1, and n 5–7 fill
        // rows 2 and 3, so troopMax (n 6) has its label at row 2, column 1 and its box at row 3,
        // column 1.
        attribGrid->addWidget(l, (n / 5) * 2, n % 5);
        attribGrid->addWidget(*a.box, (n / 5) * 2 + 1, n % 5);
        ++n;
    }
    cmdCopyForNewParty = button(QStringLiteral("cmdCopyForNewParty"), QStringLiteral("复制成新部队"));
    cmdCopyForNewParty->setToolTip(QStringLiteral("用当前部队的信息作为基本数据创建新部队"));
    QLabel* labTxtID = label(QStringLiteral("labTxtID"), QStringLiteral("TXT_ID"));
    txtItemTxtID = text(QStringLiteral("txtItemTxtID"));
    // Shows the template's TXT_ID, which is not typed.
    txtItemTxtID->setReadOnly(true);

    PartyFrame[1] = frame(QStringLiteral("PartyFrame"), QStringLiteral("New Party Template Config"), 1);
    QLabel* labSpawnRadius = label(QStringLiteral("labSpawnRadius"), QStringLiteral("产生半径"));
    // The three spawn boxes start with these texts until PTEditor's spawn box handling checks
    // them.
    NPT_spawn_radius = text(QStringLiteral("NPT_spawn_radius"), QStringLiteral("64"), 3);
    QLabel* labNumParties = label(QStringLiteral("labNumParties"), QStringLiteral("最大实例数量"));
    NPT_num_parties_of_template =
        text(QStringLiteral("NPT_num_parties_of_template"), QStringLiteral("20"), 3);
    QLabel* labSpawnTime = label(QStringLiteral("labSpawnTime"), QStringLiteral("产生的时间间隔"));
    NPT_spawn_time = text(QStringLiteral("NPT_spawn_time"), QStringLiteral("24"), 3);
    cmdAddTrigger = button(QStringLiteral("cmdAddTrigger"), QStringLiteral("添加触发器"));
    cmdSaveNewParty = button(QStringLiteral("cmdSaveNewParty"), QStringLiteral("保存新部队"));
    cmdDelNewParty = button(QStringLiteral("cmdDelNewParty"), QStringLiteral("不保存新部队"));
    NPT_conf = text(QStringLiteral("NPT_conf"), QStringLiteral("New Party Template Config"));
    // Only a caption box inside the new template frame; it is not typed.
    NPT_conf->setEnabled(false);

    cmdFiltrate[0] = button(QStringLiteral("cmdFiltrate"), QStringLiteral("等级排序"), 0);
    cmdFiltrate[0]->setToolTip(
        QStringLiteral("设置下面的兵种列表，按照兵种的等级排序显示。主要用于筛选高等级且非NPC的兵种。"));
    cmdFiltrate[1] = button(QStringLiteral("cmdFiltrate"), QStringLiteral("默认顺序"), 1);
    cmdFiltrate[1]->setToolTip(QStringLiteral("设置下面的兵种列表，按照默认顺序显示"));
    troopsPicker = list(QStringLiteral("troopsPicker"));
    // Extended selection lets several troop lines be picked at once; pickedTroops reads all of
    // them in row order.
    troopsPicker->setSelectionMode(QAbstractItemView::ExtendedSelection);

    Dream_list = list(QStringLiteral("Dream_list"));
    cmdJoinX = button(QStringLiteral("cmdJoinX"), QStringLiteral("加入"));
    cmdJoinX->setToolTip(QStringLiteral("将在右侧列表中选中的兵种加入到左侧的列表中"));
    Dream_del = button(QStringLiteral("Dream_del"), QStringLiteral("退散"));
    Dream_del->setToolTip(QStringLiteral("从左侧的列表中移除选中的兵种"));
    cmdClear = button(QStringLiteral("cmdClear"), QStringLiteral("清空"));
    cmdClear->setToolTip(QStringLiteral("将左侧的列表清空"));
    labDreamTeamCount = label(QStringLiteral("labDreamTeamCount"), QStringLiteral("-"));
    IgnoreTextWidth(labDreamTeamCount);
    cmdAddToGuardsman =
        button(QStringLiteral("cmdAddToGuardsman"), QStringLiteral("加为主角的近卫兵（一开档就跟着主角）"));
    cmdAddToGuardsman->setToolTip(QStringLiteral("注意不要超过主角所能统御的最大部队人数，否则将报错！"));
    cmdInsertToPartyTemplate = button(QStringLiteral("cmdInsertToPartyTemplate"),
                                      QStringLiteral("召唤梦之队（战场上按i键召唤梦之队作为友军帮你战斗）"));
    cmdUpdateGuardsman = button(QStringLiteral("cmdUpdateGuardsman"), QStringLiteral("-"));
    cmdUpdateGuardsman->setToolTip(QStringLiteral("Update Guardsman/更新近卫兵"));
    // Stays disabled, and the constructor connects no handler to it.
    cmdUpdateGuardsman->setEnabled(false);
    cmdHELP[1] = button(QStringLiteral("cmdHELP"), QStringLiteral("HELP"), 1);

    // Base tab.
    auto* fields = new QGridLayout;
    fields->addLayout(LabelledRow(labPTID, txtID), 0, 0);
    fields->addLayout(LabelledRow(labPTName, txtName), 0, 1);
    fields->addLayout(LabelledRow(labMenu, txtMenu), 1, 0);
    fields->addLayout(LabelledRow(labFaction, txtFaction), 1, 1);
    fields->addLayout(LabelledRow(labPersonality, txtPersonality), 2, 0);
    fields->addLayout(LabelledRow(labFlags, txtFlags), 2, 1);
    auto* members = new QGridLayout(PartyFrame[0]);
    // The member list spans four rows beside the two add buttons and the two count boxes, with
    // Remove below it in row 4.
    members->addWidget(troopsList, 0, 0, 4, 1);
    members->addWidget(cmdAddTroopAsMember[0], 0, 1);
    members->addWidget(cmdAddTroopAsMember[1], 1, 1);
    members->addLayout(LabelledRow(labTrpsMin, trpsMin), 2, 1);
    members->addLayout(LabelledRow(labTrpsMax, trpsMax), 3, 1);
    members->addWidget(cmdRemoveTroop, 4, 0, Qt::AlignLeft);
    troopsList->setMinimumHeight(120);
    auto* newParty = new QGridLayout(PartyFrame[1]);
    newParty->addWidget(NPT_conf, 0, 0, 1, 2);
    newParty->addLayout(LabelledRow(labSpawnRadius, NPT_spawn_radius), 1, 0);
    newParty->addLayout(LabelledRow(labNumParties, NPT_num_parties_of_template), 2, 0);
    newParty->addLayout(LabelledRow(labSpawnTime, NPT_spawn_time), 3, 0);
    newParty->addWidget(cmdAddTrigger, 1, 1);
    newParty->addWidget(cmdSaveNewParty, 2, 1);
    newParty->addWidget(cmdDelNewParty, 3, 1);
    auto* partyStack = new QGridLayout;
    partyStack->addWidget(PartyFrame[0], 0, 0);
    // Both party frames share one cell. PartyFrame[1] is hidden at the end, and with room kept
    // while hidden the space stays the same.
    partyStack->addWidget(PartyFrame[1], 0, 0);
    KeepRoomWhenHidden(PartyFrame[0]);
    KeepRoomWhenHidden(PartyFrame[1]);
    auto* base = new QVBoxLayout(edittabs[0]);
    base->addLayout(fields);
    base->addLayout(partyStack);
    base->addWidget(AttribFrame);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdCopyForNewParty);
    bottom->addWidget(labTxtID);
    bottom->addWidget(txtItemTxtID, 1);
    base->addLayout(bottom);
    auto* helpRow = new QHBoxLayout;
    helpRow->addWidget(labEdit, 1);
    helpRow->addWidget(cmdHELP[0]);
    base->addLayout(helpRow);

    // Dream team tab.
    auto* dream = new QGridLayout(edittabs[1]);
    dream->addWidget(Dream_list, 0, 0, 5, 1);
    dream->addWidget(cmdJoinX, 0, 1);
    dream->addWidget(Dream_del, 1, 1);
    dream->addWidget(cmdClear, 2, 1);
    dream->addWidget(labDreamTeamCount, 3, 1);
    // The two guardsman and dream team buttons span both columns below the list and its buttons.
    dream->addWidget(cmdAddToGuardsman, 5, 0, 1, 2);
    dream->addWidget(cmdInsertToPartyTemplate, 6, 0, 1, 2);
    dream->addWidget(cmdUpdateGuardsman, 7, 0, Qt::AlignLeft);
    dream->addWidget(cmdHELP[1], 7, 1, Qt::AlignRight);

    // Window: template list | tabs | troop picker, all inside framePT.
    ptlist->setMinimumWidth(230);
    troopsPicker->setMinimumWidth(250);
    auto* tabs = new QVBoxLayout;
    tabs->addWidget(TabStrip1);
    auto* stack = new QGridLayout;
    stack->addWidget(edittabs[0], 0, 0);
    stack->addWidget(edittabs[1], 0, 0);
    KeepRoomWhenHidden(edittabs[0]);
    // Like the party frames, the tab frames share one cell, and TabStrip1_Click switches between
    // them.
    KeepRoomWhenHidden(edittabs[1]);
    // The tab stack takes the stretch, so extra width goes to the editing area.
    tabs->addLayout(stack, 1);
    auto* picker = new QVBoxLayout;
    auto* filt = new QHBoxLayout;
    filt->addWidget(cmdFiltrate[0]);
    filt->addWidget(cmdFiltrate[1]);
    picker->addLayout(filt);
    picker->addWidget(troopsPicker, 1);
    auto* inner = new QHBoxLayout(framePT);
    inner->addWidget(ptlist);
    inner->addLayout(tabs, 1);
    inner->addLayout(picker);
    auto* top = new QVBoxLayout(this);
    top->addWidget(framePT);
    // Called only after every layout is set up, so it sizes the whole window.
    fixSize();
    // The Base tab and the members frame are shown first; edittabsFrame then names the shown tab
    // for TabStrip1_Click.
    edittabs[1]->hide();
    PartyFrame[1]->hide();
}

} // namespace ostrel
