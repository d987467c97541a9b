#include "windows/party_templates/pt_editor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/items/item_names.h"
#include "core/party_templates/dream_team_files.h"
#include "core/party_templates/pt_ops.h"
#include "core/party_templates/trigger_file.h"
#include "windows/party_templates/pt_form.h"
#include "windows/kit/pointer.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"

namespace ostrel {

PTEditor::PTEditor(PTForm& form, EditorServices& services) : form_(form), services_(services) {
    connect(form_.trpsMin, &QLineEdit::textChanged, this,
            [this] { memberCountChanged(form_.trpsMin, "MinMenberCount", "9"); });
    connect(form_.trpsMax, &QLineEdit::textChanged, this,
            [this] { memberCountChanged(form_.trpsMax, "MaxMenberCount", "99"); });
    connect(form_.ptlist, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ptlist_Click();
    });
    connect(form_.troopsList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) troopsList_Click();
    });
    connect(form_.txtID, &QLineEdit::textChanged, this, [this] { templateTextChanged(true); });
    connect(form_.txtName, &QLineEdit::textChanged, this, [this] { templateTextChanged(false); });
    for (int i = 0; i < 2; ++i) {
        connect(form_.cmdAddTroopAsMember[i], &QPushButton::clicked, this,
                [this, i] { cmdAddTroopAsMember_Click(i); });
        connect(form_.cmdFiltrate[i], &QPushButton::clicked, this, [this, i] { cmdFiltrate_Click(i); });
    }
    connect(form_.cmdRemoveTroop, &QPushButton::clicked, this, [this] { cmdRemoveTroop_Click(); });
    connect(form_.TabStrip1, &QTabBar::currentChanged, this, [this](int tab) { TabStrip1_Click(tab + 1); });
    connect(form_.cmdCopyForNewParty, &QPushButton::clicked, this, [this] { cmdCopyForNewParty_Click(); });
    connect(form_.cmdSaveNewParty, &QPushButton::clicked, this, [this] { cmdSaveNewParty_Click(); });
    connect(form_.cmdDelNewParty, &QPushButton::clicked, this, [this] { cmdDelNewParty_Click(); });
    connect(form_.cmdAddTrigger, &QPushButton::clicked, this, [this] { cmdAddTrigger_Click(); });
    connect(form_.cmdJoinX, &QPushButton::clicked, this, [this] { cmdJoinX_Click(); });
    connect(form_.Dream_del, &QPushButton::clicked, this, [this] { Dream_del_Click(); });
    connect(form_.cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(form_.cmdAddToGuardsman, &QPushButton::clicked, this, [this] { cmdAddToGuardsman_Click(); });
    connect(form_.cmdInsertToPartyTemplate, &QPushButton::clicked, this,
            [this] { cmdInsertToPartyTemplate_Click(); });
    connectSpawnBoxes();
}

void PTEditor::report(const char* procedure, const std::exception& e) {
    foundation::logErr(services_.reporter(), "PTForm", procedure, 51, e.what());
}

void PTEditor::formLoad() {
    gEditNewPartyFlag = false;
    gPartySortMode = 0;
    ptBusy = false;
    triggerBusy = false;
    form_.labEdit->clear();
}

void PTEditor::loadSettings() {
    EditorSession& s = services_.session();
    const std::string& settings = s.workspace.SettingsIniPath;
    form_.trpsMin->setText(Qs(s.ini.ReadString(settings, "EditorConfig", "MinMenberCount", 250)));
    form_.trpsMax->setText(Qs(s.ini.ReadString(settings, "EditorConfig", "MaxMenberCount", 250)));
}

void PTEditor::showDreamTeam() {
    const DreamTeamState& team = services_.session().dreamTeam;
    QStringList lines;
    lines.reserve(static_cast<int>(team.Dream_list.size()));
    for (const auto& l : team.Dream_list)
        lines << Qs(l);
    FillList(form_.Dream_list, lines);
    form_.labDreamTeamCount->setText(QString::number(team.gDreamTeamCount));
}

void PTEditor::troopsLoaded() {
    FillList(form_.ptlist, {});
    FillList(form_.troopsList, {});
    // A new template of the previous open is gone with its table.
    gEditNewPartyFlag = false;
    newPartyFrame(false);
}

void PTEditor::partyTemplatesLoaded() {
    const PartyTemplateTable& t = services_.session().partyTemplates;
    QStringList lines;
    lines.reserve(std::max(0, t.gPTCount));
    for (int i = 0; i < t.gPTCount && i < static_cast<int>(t.gPartyTemplates.size()); ++i)
        lines << Qs(PartyTemplateListLine(i, t.gPartyTemplates[static_cast<std::size_t>(i)]));
    const QSignalBlocker block(form_.ptlist);
    FillList(form_.ptlist, lines);
}

void PTEditor::fillTroopsPicker(const QStringList& troopLines) {
    FillList(form_.troopsPicker, troopLines); // initTroopsPicker
    gPartySortMode = 0;
    for (auto* b : form_.cmdFiltrate)
        b->setEnabled(true);
}

void PTEditor::memberCountChanged(QLineEdit* box, const char* key, const char* fallback) {
    const std::string current = Ss(box->text());
    const double value = foundation::LeadingNumber(current);
    if (value > 0) {
        const std::string shortest = foundation::NumberText(value);
        if (shortest != current) {
            box->setText(Qs(shortest)); // runs this handler again, which stores it
            return;
        }
        EditorSession& s = services_.session();
        s.ini.WriteString(s.workspace.SettingsIniPath, "EditorConfig", key, current);
        return;
    }
    services_.dialogs().messageBox(services_.message(21), services_.msgTitle());
    box->setText(QString::fromLatin1(fallback));
}

// ---- template selection ----------------------------------------------------------------------

void PTEditor::showTemplate(int i) {
    EditorSession& s = services_.session();
    const PartyTemplateRecord& t = s.partyTemplates.gPartyTemplates.at(static_cast<std::size_t>(i));
    filling_ = true;
    form_.txtID->setText(Qs(t.id));
    form_.txtName->setText(Qs(t.name));
    form_.txtMenu->setText(Qs(t.menu));
    form_.txtFaction->setText(Qs(t.faction));
    form_.txtPersonality->setText(Qs(t.personality));
    form_.txtFlags->setText(Qs(t.flags));
    filling_ = false;
    QStringList members;
    const std::string prisoner = services_.message(28);
    for (const auto& m : t.members)
        if (m.troop >= 0) members << Qs(MemberLine(m, s.troops, prisoner));
    {
        const QSignalBlocker block(form_.troopsList);
        FillList(form_.troopsList, members);
    }
    for (auto* b : {form_.txtLevel, form_.txtStr, form_.txtAgi, form_.txtInt, form_.txtCha})
        b->clear();
    form_.AttribFrame->setTitle(QStringLiteral("Troops"));
    const std::string number = std::to_string(i);
    services_.SetStatusText("Party:" + number + ":" + t.dispName);
    form_.edittabs[0]->setTitle(Qs("Party(" + number + "):" + std::string(foundation::TrimBlanks(t.dispName))));
    const std::string txtId = getTXTID(8, i);
    form_.txtItemTxtID->setText(Qs(txtId));
    services_.ShowHexId(number);
}

void PTEditor::ptlist_Click() {
    if (ptBusy) return;
    ptBusy = true;
    try {
        EditorSession& s = services_.session();
        const int row = form_.ptlist->currentRow();
        if (row >= 0 && row < static_cast<int>(s.partyTemplates.gPartyTemplates.size())) {
            s.partyTemplates.gPTIndex = row;
            showTemplate(row);
            // Only the waiting new template's id and name can be typed; selecting its line
            // again brings back its frame, so it can still be kept, dropped or given a trigger.
            newPartyFrame(gEditNewPartyFlag && row == s.partyTemplates.gPTCount);
        }
    } catch (const std::exception& e) {
        report("ptlist_Click", e);
    }
    ptBusy = false;
}

void PTEditor::troopsList_Click() {
    try {
        EditorSession& s = services_.session();
        const int pt = s.partyTemplates.gPTIndex;
        const int k = form_.troopsList->currentRow();
        if (pt < 0 || k < 0 || k >= 6) return;
        const PartyTemplateMember& m =
            s.partyTemplates.gPartyTemplates.at(static_cast<std::size_t>(pt)).members[static_cast<std::size_t>(k)];
        form_.troopMin->setText(QString::number(m.minCount));
        form_.troopMax->setText(QString::number(m.maxCount));
        form_.troopFlags->setText(Qs(m.flags));
        if (m.troop < 0 || m.troop >= s.troops.gTroopCount) return;
        const TroopRecord& r = s.troops.gTroops.at(static_cast<std::size_t>(m.troop));
        form_.txtLevel->setText(QString::number(r.level));
        form_.txtStr->setText(QString::number(r.strength));
        form_.txtAgi->setText(QString::number(r.agility));
        form_.txtInt->setText(QString::number(r.intelligence));
        form_.txtCha->setText(QString::number(r.charisma));
        form_.AttribFrame->setTitle(
            Qs("Troops(" + std::to_string(m.troop) + "):" + std::string(foundation::TrimBlanks(r.dispName))));
    } catch (const std::exception& e) {
        report("troopsList_Click", e);
    }
}

void PTEditor::templateTextChanged(bool id) {
    if (filling_) return;
    EditorSession& s = services_.session();
    const int pt = s.partyTemplates.gPTIndex;
    if (pt < 0) return;
    const std::string text = Ss((id ? form_.txtID : form_.txtName)->text());
    s.editPartyTemplate(pt, id ? "id" : "name", [&](PartyTemplateRecord& r) {
        std::string& field = id ? r.id : r.name;
        if (field == text) return false;
        field = text;
        return true;
    });
}

// ---- members ---------------------------------------------------------------------------------

int PTEditor::pickedTroop(int row) const {
    if (row < 0) return -1;
    if (gPartySortMode == 0) return row;
    const QListWidgetItem* item = form_.troopsPicker->item(row);
    return item ? TroopNumberOfLine(Ss(item->text())) : -1;
}

std::vector<int> PTEditor::pickedTroops() const {
    std::vector<int> rows;
    for (const QListWidgetItem* item : form_.troopsPicker->selectedItems())
        rows.push_back(form_.troopsPicker->row(item));
    std::sort(rows.begin(), rows.end());
    std::vector<int> troops;
    troops.reserve(rows.size());
    for (int row : rows)
        troops.push_back(pickedTroop(row));
    return troops;
}

void PTEditor::cmdAddTroopAsMember_Click(int index) {
    try {
        EditorSession& s = services_.session();
        const int pt = s.partyTemplates.gPTIndex;
        if (pt < 0) return;
        const std::vector<int> picked = pickedTroops();
        if (picked.empty()) return;
        const int r = picked.front();
        if (r <= 0) return; // troop 0 is the player
        if (form_.troopsList->count() >= 6) {
            services_.dialogs().messageBox(services_.message(25), services_.msgTitle());
            return;
        }
        const std::string minText = Ss(form_.trpsMin->text());
        const std::string maxText = Ss(form_.trpsMax->text());
        const auto minCount = foundation::IntegerToken(minText);
        const auto maxCount = foundation::IntegerToken(maxText);
        if (!minCount || *minCount == 0) {
            services_.dialogs().messageBox(services_.message(26), services_.msgTitle());
            return;
        }
        if (!maxCount || *maxCount == 0) {
            services_.dialogs().messageBox(services_.message(27), services_.msgTitle());
            return;
        }
        int slot = -1;
        s.editPartyTemplate(pt, index == 1 ? "prisoner" : "member", [&](PartyTemplateRecord& t) {
            slot = AddMember(t, r, *minCount, *maxCount, index == 1);
            return slot >= 0;
        });
        if (slot < 0) return;
        form_.troopsList->addItem(Qs(MemberLineText(r, TroopNameForLists(s.troops, r), minText, maxText, index == 1,
                                                    services_.message(28))));
    } catch (const std::exception& e) {
        report("cmdAddTroopAsMember_Click", e);
    }
}

void PTEditor::cmdRemoveTroop_Click() {
    try {
        EditorSession& s = services_.session();
        const int k = form_.troopsList->currentRow();
        const int pt = s.partyTemplates.gPTIndex;
        if (k < 0 || pt < 0) return;
        if (form_.troopsList->count() == 1) {
            services_.dialogs().messageBox(services_.message(29), services_.msgTitle());
            return;
        }
        if (!s.editPartyTemplate(pt, "remove member", [&](PartyTemplateRecord& t) { return RemoveMember(t, k); }))
            return;
        const QSignalBlocker block(form_.troopsList);
        delete form_.troopsList->takeItem(k);
        form_.troopsList->setCurrentRow(-1);
    } catch (const std::exception& e) {
        report("cmdRemoveTroop_Click", e);
    }
}

void PTEditor::cmdFiltrate_Click(int index) {
    const BusyPointer pointer;
    try {
        for (auto* b : form_.cmdFiltrate)
            b->setEnabled(false);
        // Button 0 ("等级排序") orders by level, button 1 ("默认顺序") by number, as their captions say.
        gPartySortMode = index == 0 ? 1 : 0;
        QStringList lines;
        for (const auto& l : TroopListLines(services_.session().troops, gPartySortMode, services_.troopShowMode()))
            lines << Qs(l);
        FillList(form_.troopsPicker, lines);
        for (auto* b : form_.cmdFiltrate)
            b->setEnabled(true);
        form_.cmdFiltrate[static_cast<std::size_t>(index)]->setEnabled(false);
    } catch (const std::exception& e) {
        report("cmdFiltrate_Click", e);
    }
}

void PTEditor::TabStrip1_Click(int tab) {
    if (tab < 1 || tab > 2 || tab == form_.edittabsFrame) return;
    form_.edittabs[static_cast<std::size_t>(tab - 1)]->show();
    form_.edittabs[static_cast<std::size_t>(2 - tab)]->hide();
    form_.edittabsFrame = tab;
}

bool PTEditor::showField(int i, const std::string& field) {
    if (i < 0 || i >= form_.ptlist->count()) return false;
    form_.TabStrip1->setCurrentIndex(0);
    if (form_.ptlist->currentRow() == i)
        ptlist_Click();
    else
        form_.ptlist->setCurrentRow(i);
    QWidget* box = form_.txtID;
    if (field.rfind("members(", 0) == 0) {
        // The member list shows the used slots in order: slot k is the line after the used
        // slots before it.
        const std::size_t k = static_cast<std::size_t>(std::max(0, std::atoi(field.c_str() + 8)));
        const auto& members = services_.session().partyTemplates.gPartyTemplates.at(static_cast<std::size_t>(i)).members;
        int line = 0;
        for (std::size_t j = 0; j < k && j < members.size(); ++j) line += members[j].troop >= 0 ? 1 : 0;
        if (line < form_.troopsList->count()) form_.troopsList->setCurrentRow(line);
        // The member's counts show beside it in boxes that only display.
        box = form_.troopsList;
    }
    FocusControl(box);
    return true;
}

} // namespace ostrel
