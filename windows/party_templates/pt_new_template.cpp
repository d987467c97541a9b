// The party template editor's new templates: a copy of the selected template built in the
// scratch entry, accepted or dropped, and its spawn trigger (its boxes checked as the user
// types and leaves them; the template saved with its trigger).
#include "windows/party_templates/pt_editor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <vector>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/items/item_names.h"
#include "core/party_templates/dream_team_files.h"
#include "core/module/line_file.h"
#include "core/party_templates/pt_ops.h"
#include "core/party_templates/pt_txt.h"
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
    if (shown_ < 0 || table.gPTCount < 0) return;
    ptBusy = true;
    try {
        const int a = shown_;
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
        shown_ = b;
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
    if (shown_ == s.partyTemplates.gPTCount) {
        shown_ = -1;
        clearTemplateFields(); // the dropped template is no longer shown
    }
    gEditNewPartyFlag = false;
    newPartyFrame(false);
}

namespace {

// The spawn boxes: the box, the label that names it, its settings INI key and its default.
struct SpawnBox {
    QLineEdit* PTForm::*box;
    const char* label;
    const char* key;
    const char* fallback;
};
constexpr SpawnBox kSpawnBoxes[] = {{&PTForm::NPT_spawn_radius, "labSpawnRadius", "NPT_spawn_radius", "64"},
                                    {&PTForm::NPT_spawn_time, "labSpawnTime", "NPT_spawn_time", "24"},
                                    {&PTForm::NPT_num_parties_of_template, "labNumParties",
                                     "NPT_num_parties_of_template", "20"}};

std::string FillAll(std::string text, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), values[i]);
    }
    return text;
}

// The box's value when it is a whole number in the boxes' range.
std::optional<int> SpawnValue(const QString& text) {
    const std::optional<long> v = WholeNumberLine(Ss(text));
    if (!v || *v < kSpawnBoxMin || *v > kSpawnBoxMax) return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

void PTEditor::connectSpawnBoxes() {
    for (std::size_t i = 0; i < std::size(kSpawnBoxes); ++i) {
        QLineEdit* box = form_.*kSpawnBoxes[i].box;
        spawnAccepted_[i] = box->text();
        // Typing: anything but digits is refused at once; leaving: the value must be in range.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            for (QChar c : text)
                if (!c.isDigit() || c.unicode() > 0x7F) {
                    refuseSpawnBox(i);
                    return;
                }
        });
        connect(box, &QLineEdit::editingFinished, this, [this, i] { acceptSpawnBox(i); });
    }
}

void PTEditor::refuseSpawnBox(std::size_t i) {
    QLineEdit* box = form_.*kSpawnBoxes[i].box;
    const QString typed = box->text();
    // Put back what is stored first, so leaving the box while the message shows refuses nothing more.
    box->setText(spawnAccepted_[i]);
    const QWidget* label = form_.control(QString::fromLatin1(kSpawnBoxes[i].label));
    const std::string name = label ? Ss(CaptionOf(label)) : std::string(kSpawnBoxes[i].key);
    services_.dialogs().messageBox(
        FillAll(services_.languageText("PTForm_Messages", "spawnBoxRange",
                                       "“%1”不能是“%2”：必须是 %3 到 %4 之间的整数。"),
                {name, Ss(typed), std::to_string(kSpawnBoxMin), std::to_string(kSpawnBoxMax)}),
        services_.msgTitle());
}

bool PTEditor::acceptSpawnBox(std::size_t i) {
    QLineEdit* box = form_.*kSpawnBoxes[i].box;
    const std::optional<int> v = SpawnValue(box->text());
    if (!v) {
        refuseSpawnBox(i);
        return false;
    }
    const QString shown = QString::number(*v);
    if (box->text() != shown) box->setText(shown);
    if (spawnAccepted_[i] != shown) {
        spawnAccepted_[i] = shown;
        EditorSession& s = services_.session();
        s.ini.WriteString(s.workspace.SettingsIniPath, "EditorConfig", kSpawnBoxes[i].key, Ss(shown));
    }
    return true;
}

void PTEditor::cmdAddTrigger_Click() {
    if (!gEditNewPartyFlag) return;
    if (!acceptSpawnBox(0)) return;
    if (triggerBusy) return;
    triggerBusy = true;
    const bool accepted = acceptSpawnBox(1) && acceptSpawnBox(2);
    triggerBusy = false;
    if (!accepted) return;
    const int radius = *SpawnValue(form_.NPT_spawn_radius->text());
    const int time = *SpawnValue(form_.NPT_spawn_time->text());
    const int parties = *SpawnValue(form_.NPT_num_parties_of_template->text());
    try {
        EditorSession& s = services_.session();
        std::string question = services_.message(22) + "\r\n" + services_.message(23) + "\r\n" + services_.message(24);
        // party_templates.txt is saved whole: the other unsaved template changes go with it.
        if (const std::string others = s.unsavedChanges(TableKind::PartyTemplates); !others.empty())
            question += "\r\n" + services_.languageText("PTForm_Messages", "saveAlso",
                                                         "party_templates.txt is saved with these unsaved changes:") +
                        " " + others;
        if (!services_.dialogs().askOkCancel(question, services_.msgTitle())) return;
        const std::string path = s.workspace.ModPath + "triggers.txt";
        if (!FileExists(path)) {
            services_.dialogs().messageBox("Miss file: " + path, services_.msgTitle());
            return;
        }
        const BusyPointer busy;
        // triggers.txt must read before anything is kept or saved.
        if (!TriggersFile::Read(PathFromUtf8(path), services_.reporter(), "PTForm", "cmdAddTrigger_Click")) return;
        // The template and its trigger land together: the new template is kept and
        // party_templates.txt saved first; the trigger is written only when the file holds it.
        // The line written to triggers.txt is no table change: an undo of the new template leaves it.
        const EditorSession::StepScope step(
            s, services_.languageText("Edit_Messages", "newTemplateTrigger", "new party template (its triggers.txt line stays)"));
        const int n = s.partyTemplates.gPTCount;
        cmdSaveNewParty_Click();
        if (s.partyTemplates.gPTCount != n + 1) return;
        // party_templates.txt and triggers.txt in one save: both or neither.
        const std::optional<std::string> triggers = SpawnTriggerFileBytes(
            PathFromUtf8(path), n, s.partyTemplates.gPTCount, time, parties, radius, services_.reporter());
        if (!triggers) return; // reported; both files are as they were, the template is kept in the table
        if (!s.saveTables({TableKind::PartyTemplates}, {{PathFromUtf8(path), *triggers, "cmdAddTrigger_Click"}})
                 .partyTemplates) {
            foundation::logErr(services_.reporter(), "PTForm", "cmdAddTrigger_Click", foundation::err::PathFileAccess,
                               std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) +
                                   ": party_templates.txt could not be saved, so no spawn trigger was written for "
                                   "the new template " +
                                   std::to_string(n) + " (it is kept in the table)");
            return;
        }
        RecordNewTrigger(s.ini, s.workspace.RegistryIniPath, n);
    } catch (const std::exception& e) {
        triggerBusy = false;
        report("cmdAddTrigger_Click", e);
    }
}

} // namespace ostrel
