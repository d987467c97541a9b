/*
 * Runs the party template window: it routes the form's lists, boxes and buttons to handlers, fills
 * the template list from the session's party template table, and shows the selected template's
 * fields, members and troop attributes. Selecting a ptlist line sets shown_, and later id, name
 * and member edits all use it as their target. Those edits go through the session's
 * editPartyTemplate with a field label, and the list lines are then changed to match. filling_ is
 * raised while boxes are filled from a template so their change signals write nothing back, and
 * ptBusy keeps ptlist_Click from running inside itself. The member count boxes are checked against
 * each other as typed and stored in the settings INI only when the box is left.
 */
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
#include "windows/kit/box_checks.h"
#include "windows/kit/pointer.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"

namespace ostrel {

PTEditor::PTEditor(PTForm& form, EditorServices& services) : form_(form), services_(services) {
    // The member counts are checked as typed and stored when the box is left.
    for (QLineEdit* box : {form_.trpsMin, form_.trpsMax}) {
        connect(box, &QLineEdit::textChanged, this, [this, box] { memberCountChanged(box, BoxStep::Typing); });
        connect(box, &QLineEdit::editingFinished, this, [this, box] { memberCountChanged(box, BoxStep::Leaving); });
    }
    // The lists react to their selection, which a click, the keys and code all set.
    connect(form_.ptlist, &QListWidget::itemSelectionChanged, this, [this] {
        // A selection change that leaves no row, such as when the list is emptied, is ignored, so
        // the handler only runs with a real row.
        if (SelectedRow(form_.ptlist) >= 0) ptlist_Click();
    });
    connect(form_.troopsList, &QListWidget::itemSelectionChanged, this, [this] {
        if (SelectedRow(form_.troopsList) >= 0) troopsList_Click();
    });
    connect(form_.txtID, &QLineEdit::textChanged, this, [this] { templateTextChanged(true, BoxStep::Typing); });
    connect(form_.txtName, &QLineEdit::textChanged, this, [this] { templateTextChanged(false, BoxStep::Typing); });
    connect(form_.txtID, &QLineEdit::editingFinished, this, [this] { templateTextChanged(true, BoxStep::Leaving); });
    connect(form_.txtName, &QLineEdit::editingFinished, this, [this] { templateTextChanged(false, BoxStep::Leaving); });
    // Index 0 and 1 tell the two add buttons (member, prisoner) and the two picker sort buttons
    // apart, and the index is passed on to the handler.
    for (int i = 0; i < 2; ++i) {
        connect(form_.cmdAddTroopAsMember[i], &QPushButton::clicked, this,
                [this, i] { cmdAddTroopAsMember_Click(i); });
        connect(form_.cmdFiltrate[i], &QPushButton::clicked, this, [this, i] { cmdFiltrate_Click(i); });
    }
    connect(form_.cmdRemoveTroop, &QPushButton::clicked, this, [this] { cmdRemoveTroop_Click(); });
    // QTabBar counts tabs from 0, while TabStrip1_Click takes 1 for Base and 2 for Dream Team,
    // hence tab + 1.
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
    // Logs through the services' reporter under the form name PTForm and the failing handler's
    // name, with the exception's text.
    foundation::logErr(services_.reporter(), "PTForm", procedure, 51, e.what());
}

void PTEditor::formLoad() {
    // Resets the window state: no waiting new template, the picker in number order (mode 0), and
    // neither busy guard held.
    gEditNewPartyFlag = false;
    gPartySortMode = 0;
    ptBusy = false;
    triggerBusy = false;
    form_.labEdit->clear();
}

void PTEditor::loadSettings() {
    EditorSession& s = services_.session();
    const std::string& settings = s.workspace.SettingsIniPath;
    // Setting the text fires textChanged, so memberCountChanged runs its Typing check on each
    // loaded value.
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
    // The count label shows gDreamTeamCount as stored, not the number of lines listed.
    form_.labDreamTeamCount->setText(QString::number(team.gDreamTeamCount));
}

void PTEditor::troopsLoaded() {
    // Both lists are emptied. The now empty ptlist reports no selected row, which the
    // constructor's lambda ignores.
    FillList(form_.ptlist, {});
    FillList(form_.troopsList, {});
    // A new template of the previous open is gone with its table.
    gEditNewPartyFlag = false;
    // Hides the new template frame, since gEditNewPartyFlag has just been cleared.
    newPartyFrame(false);
}

void PTEditor::partyTemplatesLoaded() {
    const PartyTemplateTable& t = services_.session().partyTemplates;
    QStringList lines;
    lines.reserve(std::max(0, t.gPTCount));
    // Stops at gPTCount or the vector's size, whichever is smaller. A waiting new template sits at
    // index gPTCount and is not listed here.
    for (int i = 0; i < t.gPTCount && i < static_cast<int>(t.gPartyTemplates.size()); ++i)
        lines << Qs(PartyTemplateListLine(i, t.gPartyTemplates[static_cast<std::size_t>(i)]));
    // Blocked so that refilling fires no itemSelectionChanged, which would run ptlist_Click
    // against the new table before shown_ is reset.
    const QSignalBlocker block(form_.ptlist);
    FillList(form_.ptlist, lines);
    // A new table: no field shows a template of the old one until one is selected.
    shown_ = -1;
    clearTemplateFields();
    form_.labEdit->clear();
}

void PTEditor::clearTemplateFields() {
    // Raised so that clearing txtID and txtName does not run templateTextChanged, which would
    // write empty text into a template.
    filling_ = true;
    for (QLineEdit* b : {form_.txtID, form_.txtName, form_.txtMenu, form_.txtFaction, form_.txtPersonality,
                         form_.txtFlags, form_.txtItemTxtID}) {
        b->clear();
        MarkAccepted(b);
    }
    filling_ = false;
    FillList(form_.troopsList, {});
    clearMemberFields();
    // The Base tab's title loses the old template's number and name.
    form_.edittabs[0]->setTitle(QStringLiteral("Party"));
}

void PTEditor::clearMemberFields() {
    for (QLineEdit* b : {form_.troopMin, form_.troopMax, form_.troopFlags, form_.txtLevel, form_.txtStr, form_.txtAgi,
                         form_.txtInt, form_.txtCha})
        b->clear();
    form_.AttribFrame->setTitle(QStringLiteral("Troops"));
}

QString PTEditor::templateLine(int i) const {
    const PartyTemplateTable& t = services_.session().partyTemplates;
    const PartyTemplateRecord& r = t.gPartyTemplates.at(static_cast<std::size_t>(i));
    // The waiting new template carries its source's display name: its line shows its own name.
    if (gEditNewPartyFlag && i == t.gPTCount) return Qs(" " + std::to_string(i) + " " + r.name);
    return Qs(PartyTemplateListLine(i, r));
}

void PTEditor::fillTroopsPicker(const QStringList& troopLines) {
    FillList(form_.troopsPicker, troopLines); // initTroopsPicker
    // A freshly filled picker is in number order, so the mode goes back to 0 and both sort buttons
    // are enabled.
    gPartySortMode = 0;
    for (auto* b : form_.cmdFiltrate)
        b->setEnabled(true);
}

void PTEditor::memberCountChanged(QLineEdit* box, BoxStep step) {
    EditorSession& s = services_.session();
    // isMin picks both the INI key and the direction of the comparison with the other box.
    const bool isMin = box == form_.trpsMin;
    const char* key = isMin ? "MinMenberCount" : "MaxMenberCount";
    const std::string& settings = s.workspace.SettingsIniPath;
    // The stored value is what a refused box shows again, and it is compared with the new text
    // before any write.
    const std::string stored = s.ini.ReadString(settings, "EditorConfig", key, 250);
    const auto value = CheckNumberBox(services_, box, kMemberCountRange, stored, step);
    // No value means the text was not accepted, and nothing more is done.
    if (!value) return;
    // The other box's value as it stands (typed, or stored when it holds none).
    QLineEdit* other = isMin ? form_.trpsMax : form_.trpsMin;
    const auto otherValue = MemberCountValue(Ss(other->text()));
    // The minimum may not exceed the maximum. Typing 30 into trpsMin while trpsMax holds 20 gives
    // lo 30 and hi 20, and the box is refused. Equal values pass.
    if (otherValue && (isMin ? *value > *otherValue : *value < *otherValue)) {
        const std::int64_t lo = isMin ? *value : *otherValue;
        const std::int64_t hi = isMin ? *otherValue : *value;
        RefuseBox(services_, box,
                  BoxMessage(services_, "minAboveMax", "%1: the minimum %2 is above the maximum %3; the box shows the stored value %4.",
                             {Ss(box->objectName()), std::to_string(lo), std::to_string(hi), stored}),
                  stored, step);
        return;
    }
    // While typing, only the checks run. Rewriting the text and storing it wait until the box is
    // left.
    if (step != BoxStep::Leaving) return;
    const std::string text = std::to_string(*value);
    if (Ss(box->text()) != text) {
        // Blocked so that rewriting the text does not run this handler again.
        const QSignalBlocker block(box);
        box->setText(Qs(text)); // "007" shows 7
    }
    // The INI is written only when the value differs from what it already holds.
    if (stored != text) s.ini.WriteString(settings, "EditorConfig", key, text);
}

// ---- template selection ----------------------------------------------------------------------

void PTEditor::showTemplate(int i) {
    EditorSession& s = services_.session();
    const PartyTemplateRecord& t = s.partyTemplates.gPartyTemplates.at(static_cast<std::size_t>(i));
    // Raised so that filling txtID and txtName does not run templateTextChanged and write the same
    // text back into the template.
    filling_ = true;
    for (QLineEdit* b : {form_.txtID, form_.txtName})
        MarkAccepted(b);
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
        // Blocked so that refilling the member list does not run troopsList_Click for the previous
        // template's selection.
        const QSignalBlocker block(form_.troopsList);
        FillList(form_.troopsList, members);
    }
    clearMemberFields();
    const std::string number = std::to_string(i);
    // A waiting new template at index gPTCount shows its name as stored, without
    // PartyTemplateShownName.
    const bool waiting = gEditNewPartyFlag && i == s.partyTemplates.gPTCount;
    const std::string& name = waiting ? t.name : PartyTemplateShownName(t);
    services_.SetStatusText("Party:" + number + ":" + name);
    form_.edittabs[0]->setTitle(Qs("Party(" + number + "):" + std::string(foundation::TrimBlanks(name))));
    const std::string txtId = getTXTID(8, i);
    form_.txtItemTxtID->setText(Qs(txtId));
    services_.ShowHexId(number);
}

void PTEditor::ptlist_Click() {
    // A call that arrives while a template is being shown returns at once. ptBusy is cleared after
    // the catch, so an exception does not leave it set.
    if (ptBusy) return;
    ptBusy = true;
    try {
        EditorSession& s = services_.session();
        const int row = SelectedRow(form_.ptlist);
        // The bound is the vector's size, not gPTCount, so the row of a waiting new template at
        // index gPTCount is accepted too.
        if (row >= 0 && row < static_cast<int>(s.partyTemplates.gPartyTemplates.size())) {
            shown_ = row;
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
        const int pt = shown_;
        const int k = SelectedRow(form_.troopsList);
        // Nothing shows until a template is selected. Rows from 6 on are ignored, six being the
        // member limit that cmdAddTroopAsMember also keeps.
        if (pt < 0 || k < 0 || k >= 6) return;
        const PartyTemplateMember& m =
            s.partyTemplates.gPartyTemplates.at(static_cast<std::size_t>(pt)).members[static_cast<std::size_t>(k)];
        form_.troopMin->setText(QString::number(m.minCount));
        form_.troopMax->setText(QString::number(m.maxCount));
        form_.troopFlags->setText(Qs(m.flags));
        // The counts and flags show even when the troop number is outside the troop table. Only
        // the attributes and the frame's title need a valid troop.
        if (m.troop < 0 || m.troop >= s.troops.gTroopCount) return;
        const TroopRecord& r = s.troops.gTroops.at(static_cast<std::size_t>(m.troop));
        form_.txtLevel->setText(QString::number(r.level));
        form_.txtStr->setText(QString::number(r.strength));
        form_.txtAgi->setText(QString::number(r.agility));
        form_.txtInt->setText(QString::number(r.intelligence));
        form_.txtCha->setText(QString::number(r.charisma));
        form_.AttribFrame->setTitle(
            Qs("Troops(" + std::to_string(m.troop) + "):" + std::string(foundation::TrimBlanks(TroopShownName(r)))));
    } catch (const std::exception& e) {
        report("troopsList_Click", e);
    }
}

void PTEditor::templateTextChanged(bool id, BoxStep step) {
    // Changes made while a template fills the boxes are not edits.
    if (filling_) return;
    EditorSession& s = services_.session();
    const int pt = shown_;
    if (pt < 0 || static_cast<std::size_t>(pt) >= s.partyTemplates.gPartyTemplates.size()) return;
    QLineEdit* box = id ? form_.txtID : form_.txtName;
    const PartyTemplateRecord& rec = s.partyTemplates.gPartyTemplates[static_cast<std::size_t>(pt)];
    // A refused text, or any Typing step, ends here, so the table changes only when the box is
    // left with accepted text.
    if (!CheckTokenBox(services_, box, id ? rec.id : rec.name, step) || step != BoxStep::Leaving) return;
    const std::string text = Ss(box->text());
    // The lambda returns false when the text already equals the field. changed is taken from
    // editPartyTemplate's result.
    const bool changed = s.editPartyTemplate(pt, id ? "id" : "name", [&](PartyTemplateRecord& r) {
        std::string& field = id ? r.id : r.name;
        if (field == text) return false;
        field = text;
        return true;
    });
    // The list line follows the name at once.
    if (changed && !id)
        if (QListWidgetItem* line = form_.ptlist->item(pt)) line->setText(templateLine(pt));
}

// ---- members ---------------------------------------------------------------------------------

int PTEditor::pickedTroop(int row) const {
    if (row < 0) return -1;
    // In number order (mode 0) the picker row is the troop number. In level order the number is
    // read back from the line's text.
    if (gPartySortMode == 0) return row;
    const QListWidgetItem* item = form_.troopsPicker->item(row);
    return item ? TroopNumberOfLine(Ss(item->text())) : -1;
}

std::vector<int> PTEditor::pickedTroops() const {
    std::vector<int> rows;
    for (const QListWidgetItem* item : form_.troopsPicker->selectedItems())
        rows.push_back(form_.troopsPicker->row(item));
    // selectedItems follows selection order, so the rows are sorted to make the first troop the
    // topmost selected line.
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
        const int pt = shown_;
        if (pt < 0) return;
        const std::vector<int> picked = pickedTroops();
        if (picked.empty()) return;
        // Only the first picked troop is added, even when several lines are selected.
        const int r = picked.front();
        // A missing picker item also gives -1, which this check stops.
        if (r <= 0) return; // troop 0 is the player
        // At six listed members message 25 is shown and nothing is added.
        if (form_.troopsList->count() >= 6) {
            services_.dialogs().messageBox(services_.message(25), services_.msgTitle());
            return;
        }
        const std::string minText = Ss(form_.trpsMin->text());
        const std::string maxText = Ss(form_.trpsMax->text());
        const auto minCount = MemberCountValue(minText);
        const auto maxCount = MemberCountValue(maxText);
        // Without a minimum message 26 is shown. A missing maximum, or one below the minimum,
        // gives message 27: min 5 with max 3 is refused, while 5 with 5 passes.
        if (!minCount) {
            services_.dialogs().messageBox(services_.message(26), services_.msgTitle());
            return;
        }
        if (!maxCount || *maxCount < *minCount) {
            services_.dialogs().messageBox(services_.message(27), services_.msgTitle());
            return;
        }
        int slot = -1;
        s.editPartyTemplate(pt, index == 1 ? "prisoner" : "member", [&](PartyTemplateRecord& t) {
            // AddMember gives a negative slot when it adds nothing, and the lambda then reports no
            // change.
            slot = AddMember(t, r, *minCount, *maxCount, index == 1);
            return slot >= 0;
        });
        if (slot < 0) return;
        // The line is built from the boxes' texts as typed, not from the parsed numbers.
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
        const int pt = shown_;
        if (k < 0 || pt < 0) return;
        // A template keeps at least one member: with one line, message 29 is shown and nothing is
        // removed.
        if (form_.troopsList->count() == 1) {
            services_.dialogs().messageBox(services_.message(29), services_.msgTitle());
            return;
        }
        // The line is taken out only when RemoveMember reports a change to the table.
        if (!s.editPartyTemplate(pt, "remove member", [&](PartyTemplateRecord& t) { return RemoveMember(t, k); }))
            return;
        // Blocked so that removing the line does not select its neighbour and run
        // troopsList_Click.
        const QSignalBlocker block(form_.troopsList);
        // takeItem hands over the item, and deleting it frees the line.
        delete form_.troopsList->takeItem(k);
        form_.troopsList->setCurrentRow(-1);
        clearMemberFields(); // the frame showed the member just removed
    } catch (const std::exception& e) {
        report("cmdRemoveTroop_Click", e);
    }
}

void PTEditor::cmdFiltrate_Click(int index) {
    // The busy pointer shows for the whole sort and refill.
    const BusyPointer pointer;
    try {
        // Both buttons are disabled while the picker refills.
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
        // The button for the order now shown stays disabled. After index 0, cmdFiltrate[0] is off
        // and cmdFiltrate[1] is on.
        form_.cmdFiltrate[static_cast<std::size_t>(index)]->setEnabled(false);
    } catch (const std::exception& e) {
        report("cmdFiltrate_Click", e);
    }
}

void PTEditor::TabStrip1_Click(int tab) {
    // Only tabs 1 and 2 are handled, and choosing the tab already shown (edittabsFrame) does
    // nothing.
    if (tab < 1 || tab > 2 || tab == form_.edittabsFrame) return;
    form_.edittabs[static_cast<std::size_t>(tab - 1)]->show();
    // 2 - tab picks the other frame: tab 1 hides edittabs[1], and tab 2 hides edittabs[0].
    form_.edittabs[static_cast<std::size_t>(2 - tab)]->hide();
    form_.edittabsFrame = tab;
}

bool PTEditor::showField(int i, const std::string& field) {
    if (i < 0 || i >= form_.ptlist->count()) return false;
    // Switching to index 0 fires currentChanged, which shows the Base frame through
    // TabStrip1_Click(1).
    form_.TabStrip1->setCurrentIndex(0);
    // setCurrentRow on the row already current fires no selection change, so ptlist_Click is
    // called directly to show the template again.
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
        // The row is selected only when that line exists.
        if (line < form_.troopsList->count()) form_.troopsList->setCurrentRow(line);
        // The member's counts show beside it in boxes that only display.
        box = form_.troopsList;
    }
    FocusControl(box);
    return true;
}

} // namespace ostrel
