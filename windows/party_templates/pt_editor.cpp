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
    try {
        SetBusyPointer();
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
        SetNormalPointer();
    } catch (const std::exception& e) {
        report("cmdFiltrate_Click", e);
        SetNormalPointer();
    }
}

void PTEditor::TabStrip1_Click(int tab) {
    if (tab < 1 || tab > 2 || tab == form_.edittabsFrame) return;
    form_.edittabs[static_cast<std::size_t>(tab - 1)]->show();
    form_.edittabs[static_cast<std::size_t>(2 - tab)]->hide();
    form_.edittabsFrame = tab;
}

// ---- new template ---------------------------------------------------------------------------

void PTEditor::newPartyFrame(bool editing) {
    form_.PartyFrame[0]->setVisible(!editing);
    form_.PartyFrame[1]->setVisible(editing);
    form_.txtID->setEnabled(editing);
    form_.txtName->setEnabled(editing);
}

void PTEditor::cmdCopyForNewParty_Click() {
    if (ptBusy) {
        services_.SetStatusText("ON EDIT");
        return;
    }
    EditorSession& s = services_.session();
    PartyTemplateTable& table = s.partyTemplates;
    if (table.gPTIndex < 0 || table.gPTCount < 0) return;
    ptBusy = true;
    try {
        const int a = table.gPTIndex;
        const int b = table.gPTCount;
        const PartyTemplateRecord copy =
            CopyForNewParty(table.gPartyTemplates.at(static_cast<std::size_t>(a)), a, b);
        s.editPartyTemplate(b, "copy for new party", [&](PartyTemplateRecord& r) {
            r = copy;
            return true;
        });
        // A second copy before keep or drop reuses the new template's line.
        const QString line = Qs(PartyTemplateListLine(b, copy));
        if (form_.ptlist->count() > b) form_.ptlist->item(b)->setText(line);
        else form_.ptlist->addItem(line);
        form_.ptlist->setCurrentRow(b); // ptlist_Click does nothing while ptBusy is set
        table.gPTIndex = b;
        showTemplate(b);
        newPartyFrame(true);
        gEditNewPartyFlag = true;
    } catch (const std::exception& e) {
        report("cmdCopyForNewParty_Click", e);
    }
    ptBusy = false;
}

void PTEditor::cmdSaveNewParty_Click() {
    if (!gEditNewPartyFlag) {
        services_.SetInformText("save new party ,but flag =false");
        return;
    }
    EditorSession& s = services_.session();
    const std::int32_t index = s.acceptNewPartyTemplate("new party template");
    gEditNewPartyFlag = false;
    newPartyFrame(false);
    if (index < 0) return;
    RecordNewParty(s.ini, s.workspace.RegistryIniPath, s.partyTemplates.gPTCount);
}

void PTEditor::cmdDelNewParty_Click() {
    EditorSession& s = services_.session();
    {
        const QSignalBlocker block(form_.ptlist);
        if (form_.ptlist->count() > s.partyTemplates.gPTCount && s.partyTemplates.gPTCount >= 0)
            delete form_.ptlist->takeItem(s.partyTemplates.gPTCount);
        form_.ptlist->setCurrentRow(-1);
        form_.ptlist->clearSelection();
    }
    // No line is selected: no template is (the scratch entry is no template to edit).
    if (s.partyTemplates.gPTIndex == s.partyTemplates.gPTCount) s.partyTemplates.gPTIndex = -1;
    gEditNewPartyFlag = false;
    newPartyFrame(false);
}

bool PTEditor::acceptSpawnBox(QLineEdit* box, const char* key, const char* fallback) {
    const double value = foundation::LeadingNumber(Ss(box->text()));
    if (!(value > 0)) {
        services_.dialogs().messageBox(services_.message(21), services_.msgTitle());
        box->setText(QString::fromLatin1(fallback));
        return false;
    }
    box->setText(Qs(foundation::NumberText(value)));
    EditorSession& s = services_.session();
    s.ini.WriteString(s.workspace.SettingsIniPath, "EditorConfig", key, Ss(box->text()));
    return true;
}

void PTEditor::cmdAddTrigger_Click() {
    if (!gEditNewPartyFlag) return;
    if (!acceptSpawnBox(form_.NPT_spawn_radius, "NPT_spawn_radius", "64")) return;
    if (triggerBusy) return;
    triggerBusy = true;
    const bool accepted = acceptSpawnBox(form_.NPT_spawn_time, "NPT_spawn_time", "24") &&
                          acceptSpawnBox(form_.NPT_num_parties_of_template, "NPT_num_parties_of_template", "20");
    triggerBusy = false;
    if (!accepted) return;
    try {
        if (!services_.dialogs().askOkCancel(
                services_.message(22) + "\r\n" + services_.message(23) + "\r\n" + services_.message(24),
                services_.msgTitle()))
            return;
        EditorSession& s = services_.session();
        const std::string path = s.workspace.ModPath + "triggers.txt";
        if (!FileExists(path)) {
            services_.dialogs().messageBox("Miss file: " + path, services_.msgTitle());
            return;
        }
        const BusyPointer busy;
        const int n = s.partyTemplates.gPTCount;
        const std::string line = SpawnTriggerLine(n, Ss(form_.NPT_spawn_time->text()),
                                                  Ss(form_.NPT_num_parties_of_template->text()),
                                                  Ss(form_.NPT_spawn_radius->text()));
        if (updateTriggersFile(PathFromUtf8(path), PathFromUtf8(s.workspace.ModPath), 0, line, s.clock,
                               services_.reporter(), "PTForm", "cmdAddTrigger_Click") < 0)
            return; // reported; triggers.txt is as it was and the new template still waits
        RecordNewTrigger(s.ini, s.workspace.RegistryIniPath, n);
        cmdSaveNewParty_Click();
    } catch (const std::exception& e) {
        triggerBusy = false;
        report("cmdAddTrigger_Click", e);
    }
}

// ---- dream team -----------------------------------------------------------------------------

void PTEditor::cmdJoinX_Click() {
    try {
        EditorSession& s = services_.session();
        const std::vector<int> picked = pickedTroops();
        if (picked.empty() || s.dreamTeam.gDreamTeamCount >= kDreamTeamSlots) return;
        JoinDreamTeam(s.dreamTeam, picked, s.troops, services_.reporter());
        showDreamTeam();
    } catch (const std::exception& e) {
        report("cmdJoinX_Click", e);
    }
}

void PTEditor::Dream_del_Click() {
    try {
        EditorSession& s = services_.session();
        const int k = form_.Dream_list->currentRow();
        if (k < 0 || !form_.Dream_list->item(k)->isSelected()) return;
        if (s.dreamTeam.gDreamTeamCount == 0) {
            services_.dialogs().messageBox(
                services_.languageText("PTForm_Messages", "nothingToRemove", "已经没了,还删..."),
                services_.msgTitle());
            return;
        }
        RemoveDreamTeamLine(s.dreamTeam, k);
        showDreamTeam();
    } catch (const std::exception& e) {
        report("Dream_del_Click", e);
    }
}

void PTEditor::cmdClear_Click() {
    services_.session().dreamTeam.reset();
    showDreamTeam();
}

void PTEditor::cmdAddToGuardsman_Click() {
    try {
        EditorSession& s = services_.session();
        if (s.dreamTeam.gDreamTeamCount == 0) return;
        if (!services_.dialogs().askOkCancel(services_.message(18) + "\r\n" + services_.message(19),
                                             services_.msgTitle()))
            return;
        const std::string path = s.workspace.ModPath + "triggers.txt";
        if (!FileExists(path)) {
            services_.dialogs().messageBox("Miss file: " + path, services_.msgTitle());
            return;
        }
        const BusyPointer busy;
        WriteGuardsmen(s.dreamTeam, s.ini, s.workspace.RegistryIniPath, PathFromUtf8(path),
                       PathFromUtf8(s.workspace.ModPath), s.clock, services_.reporter());
    } catch (const std::exception& e) {
        report("cmdAddToGuardsman_Click", e);
    }
}

void PTEditor::cmdInsertToPartyTemplate_Click() {
    try {
        EditorSession& s = services_.session();
        const std::string path = s.workspace.ModPath + "mission_templates.txt";
        if (!FileExists(path)) {
            services_.dialogs().messageBox("Miss file: " + path, services_.msgTitle());
            return;
        }
        if (s.dreamTeam.gDreamTeamCount == 0) {
            services_.dialogs().messageBox(services_.message(20), services_.msgTitle());
            return;
        }
        const BusyPointer busy;
        const SummonedTeamResult r = WriteSummonedTeam(PathFromUtf8(path), PathFromUtf8(s.workspace.ModPath),
                                                       SummonedTeamLine(s.dreamTeam), s.clock, services_.reporter());
        if (r.written) s.labels.SetDebugMessage("Total:" + std::to_string(r.replaced));
    } catch (const std::exception& e) {
        report("cmdInsertToPartyTemplate_Click", e);
    }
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
