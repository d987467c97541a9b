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
    const std::string id = s.partyTemplates.gPartyTemplates.at(static_cast<std::size_t>(s.partyTemplates.gPTCount)).id;
    // The template and its registry record are one step: an undo takes back both.
    const EditorSession::StepScope step(s, "new party template " + id);
    const std::int32_t index = s.acceptNewPartyTemplate("new party template");
    gEditNewPartyFlag = false;
    newPartyFrame(false);
    if (index < 0) return;
    const std::string& reg = s.workspace.RegistryIniPath;
    const std::optional<std::string> ini = s.ini.TextWithKeys(reg, NewPartyKeys(s.ini, reg, s.partyTemplates.gPTCount));
    if (!ini || !s.writeFiles({{PathFromUtf8(reg), *ini, "cmdSaveNewParty_Click"}}, "new party template " + id))
        foundation::logErr(services_.reporter(), "PTForm", "cmdSaveNewParty_Click", foundation::err::PathFileAccess,
                           std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) + ": " + reg +
                               ": " + s.ini.gIniError + " (the new template is kept; its registry record is not written)");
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
        const std::string path = s.workspace.ModPath + "triggers.txt";
        if (!FileExists(path)) {
            services_.dialogs().messageBox("Miss file: " + path, services_.msgTitle());
            return;
        }
        const BusyPointer busy;
        // Every file is checked before anything is kept or written: triggers.txt must read and
        // take the trigger, the registry INI must take its records.
        const int n = s.partyTemplates.gPTCount;
        const std::optional<std::string> triggers = SpawnTriggerFileBytes(
            PathFromUtf8(path), n, n + 1, time, parties, radius, services_.reporter());
        if (!triggers) return; // reported; nothing kept, nothing written
        const std::string& reg = s.workspace.RegistryIniPath;
        std::vector<foundation::IniLayer::Key> keys = NewPartyKeys(s.ini, reg, n + 1);
        for (auto& k : NewTriggerKeys(s.ini, reg, n)) keys.push_back(std::move(k));
        const std::optional<std::string> ini = s.ini.TextWithKeys(reg, keys);
        if (!ini) {
            foundation::logErr(services_.reporter(), "PTForm", "cmdAddTrigger_Click", foundation::err::PathFileAccess,
                               std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) + ": " + reg +
                                   ": " + s.ini.gIniError +
                                   " (nothing was written: the new template is not kept yet, triggers.txt is as it was)");
            return;
        }
        const std::string id = s.partyTemplates.gPartyTemplates.at(static_cast<std::size_t>(n)).id;
        std::string question = services_.message(22) + "\r\n" + services_.message(23) + "\r\n" + services_.message(24) +
                               "\r\n" +
                               FillAll(services_.languageText("History_Messages", "addTriggerWrites",
                                                              "Written at once, one undo step: party_templates.txt (template %1, %2), triggers.txt (1 trigger), %3 (%4 keys)."),
                                       {std::to_string(n), id, PathFromUtf8(reg).filename().string(),
                                        std::to_string(keys.size())});
        // party_templates.txt is saved whole: the other unsaved template changes go with it.
        if (const std::string others = s.unsavedChanges(TableKind::PartyTemplates); !others.empty())
            question += "\r\n" + services_.languageText("PTForm_Messages", "saveAlso",
                                                         "party_templates.txt is saved with these unsaved changes:") +
                        " " + others;
        if (!services_.dialogs().askOkCancel(question, services_.msgTitle())) return;
        // The template, its trigger and its registry records are one step and one save: an undo
        // takes back all three files and the table together.
        const std::string stepName =
            FillAll(services_.languageText("History_Messages", "newTemplateTrigger", "new party template %1 with its spawn trigger"),
                    {id});
        const EditorSession::StepScope step(s, stepName);
        const std::int32_t index = s.acceptNewPartyTemplate("new party template");
        gEditNewPartyFlag = false;
        newPartyFrame(false);
        if (index != n) return;
        if (!s.saveTables({TableKind::PartyTemplates},
                          {{PathFromUtf8(path), *triggers, "cmdAddTrigger_Click"},
                           {PathFromUtf8(reg), *ini, "cmdAddTrigger_Click"}},
                          EditorSession::Written::AsStep, stepName)
                 .partyTemplates) {
            foundation::logErr(services_.reporter(), "PTForm", "cmdAddTrigger_Click", foundation::err::PathFileAccess,
                               std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) +
                                   ": party_templates.txt could not be saved, so no spawn trigger was written for "
                                   "the new template " +
                                   std::to_string(n) + " (it is kept in the table, unsaved; every file is as it was)");
            return;
        }
    } catch (const std::exception& e) {
        triggerBusy = false;
        report("cmdAddTrigger_Click", e);
    }
}

} // namespace ostrel
