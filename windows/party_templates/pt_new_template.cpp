// The party template editor's new templates: a copy of the selected template built in the
// scratch entry, accepted or dropped, and its spawn trigger.
#include "windows/party_templates/pt_editor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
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
        gEditNewPartyFlag = true; // before its line: the line shows the new template's own name
        const QString line = templateLine(b);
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

} // namespace ostrel
