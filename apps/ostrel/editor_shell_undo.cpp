// EditorShell: the unsaved state and its questions, the save's report, undo and redo.
#include "apps/ostrel/editor_shell.h"

#include <QLabel>
#include <QPushButton>

#include "core/troops/troop_names.h"
#include "windows/control_panel/form2.h"
#include "windows/items/form3.h"
#include "windows/items/item_editor.h"
#include "windows/factions/faction_editor.h"
#include "windows/factions/faction_form.h"
#include "windows/kit/undo_menu.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_editor.h"
#include "windows/party_templates/pt_form.h"
#include "windows/troops/form1.h"
#include "windows/troops/troop_editor.h"

namespace ostrel {

namespace {

// Keeps "[*]" in a window's title, so Qt shows the modified mark the platform's way.
void keepModifiedPlaceholder(QWidget& w) {
    if (!w.windowTitle().contains(QLatin1String("[*]"))) w.setWindowTitle(w.windowTitle() + QStringLiteral(" [*]"));
}

} // namespace

std::string EditorShell::editText(const char* key, const char* dflt) {
    return language_->ReadLanguageText("Edit_Messages", key, dflt);
}

void EditorShell::createUndoMenus() {
    QWidget* windows[] = {form1_.get(), form3_.get(), ptForm_.get(), modTester_.get(), factionForm_.get()};
    for (QWidget* w : windows) {
        auto* menu = new UndoMenu(*w, [this](const char* key, const char* dflt) { return editText(key, dflt); });
        connect(menu, &UndoMenu::undoRequested, this, [this] { undoStep(); });
        connect(menu, &UndoMenu::redoRequested, this, [this] { redoStep(); });
        connect(menu, &UndoMenu::boxLeft, this, [this] { session_->edits.seal(); });
        undoMenus_.push_back(menu);
        keepModifiedPlaceholder(*w);
        // A caption or count set later keeps the mark's place.
        connect(w, &QWidget::windowTitleChanged, this, [w] { keepModifiedPlaceholder(*w); });
    }
}

void EditorShell::showHistory() {
    const EditorSession& s = *session_;
    const std::string undo = s.undoName();
    const std::string redo = s.redoName();
    for (UndoMenu* m : undoMenus_) m->show(undo, redo);
    form1_->setWindowModified(s.unsaved(TableKind::Troops));
    form3_->setWindowModified(s.unsaved(TableKind::Items));
    ptForm_->setWindowModified(s.unsaved(TableKind::PartyTemplates));
    modTester_->setWindowModified(s.anyUnsaved());
    factionForm_->setWindowModified(s.unsaved(TableKind::Factions));
}

bool EditorShell::newRecordPending() const {
    return troopEditor_->gNewTroopPending || ptEditor_->gEditNewPartyFlag;
}

void EditorShell::showTablesAgain(bool itemsChanged) {
    factionEditor_->showTable();
    if (session_->troops.gTroopCount < 0) return;
    troopEditor_->showAfterUndo(itemsChanged);
    itemEditor_->showAfterUndo();
    ptEditor_->showAfterUndo();
    // The template editor's troop picker shows the troop lines in number order.
    const auto lines = TroopListLines(session_->troops, 0, form1_->CheckShowMode->isChecked());
    QStringList picker;
    picker.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& l : lines) picker << Qs(l);
    ptEditor_->fillTroopsPicker(picker);
}

void EditorShell::undoStep() {
    takeStep(false);
}

void EditorShell::redoStep() {
    takeStep(true);
}

void EditorShell::takeStep(bool redo) {
    if (busy_) return;
    if (newRecordPending()) {
        dialogs_.messageBox(editText("pendingFirst", "Accept or drop the new troop or template first."), msgTitle_);
        return;
    }
    const EditStep* step = redo ? session_->redo() : session_->undo();
    if (!step) return;
    showTablesAgain(step->tables[static_cast<std::size_t>(TableKind::Items)]);
    showHistory();
}

bool EditorShell::askBeforeLosing(const char* whyKey, const char* whyDefault) {
    EditorSession& s = *session_;
    if (s.troops.gTroopCount < 0) return true; // nothing open
    std::string what = s.unsavedFiles();
    if (troopEditor_->gNewTroopPending)
        what += (what.empty() ? "" : ", ") + editText("newTroop", "a new troop not yet accepted");
    if (ptEditor_->gEditNewPartyFlag)
        what += (what.empty() ? "" : ", ") + editText("newTemplate", "a new party template not yet accepted");
    if (what.empty()) return true;
    const std::string question = editText("unsaved", "Unsaved changes:") + " " + what + "\r\n" +
                                 editText(whyKey, whyDefault) + "\r\n" + editText("saveFirst", "Save them first?");
    switch (dialogs_.askThreeWay(question, msgTitle_, editText("save", "Save"), editText("discard", "Discard"))) {
    case foundation::Dialogs::Answer::First:
        cmdSave_Click();
        // Only a save that wrote everything lets the action go on.
        return !s.anyUnsaved() && !newRecordPending();
    case foundation::Dialogs::Answer::Second:
        return true;
    case foundation::Dialogs::Answer::Cancel:
        break;
    }
    return false;
}

bool EditorShell::settlePendingNewRecords() {
    const auto ask = [this](const std::string& text) {
        return dialogs_.askThreeWay(text + "\r\n" + editText("acceptFirst", "Add it to the table before saving?"),
                                    msgTitle_, editText("accept", "Add"), editText("drop", "Drop"));
    };
    EditorSession& s = *session_;
    if (troopEditor_->gNewTroopPending) {
        const std::string id = s.troops.gTroops[static_cast<std::size_t>(s.troops.gTroopCount)].id;
        switch (ask(editText("pendingTroop", "The new troop is not accepted yet:") + " " + id)) {
        case foundation::Dialogs::Answer::First:
            troopEditor_->cmdCopyForNewTroop_Click();
            break;
        case foundation::Dialogs::Answer::Second:
            troopEditor_->cmdDelNewTroop_Click();
            break;
        case foundation::Dialogs::Answer::Cancel:
            return false;
        }
    }
    if (ptEditor_->gEditNewPartyFlag) {
        const auto& t = s.partyTemplates;
        const std::string id = t.gPartyTemplates[static_cast<std::size_t>(t.gPTCount)].id;
        switch (ask(editText("pendingTemplate", "The new party template is not accepted yet:") + " " + id)) {
        case foundation::Dialogs::Answer::First:
            ptEditor_->cmdSaveNewParty_Click();
            break;
        case foundation::Dialogs::Answer::Second:
            ptEditor_->cmdDelNewParty_Click();
            break;
        case foundation::Dialogs::Answer::Cancel:
            return false;
        }
    }
    return true;
}

void EditorShell::reportSave(const SaveResult& saved) {
    std::string written;
    std::string refused;
    for (const auto& f : saved.files()) {
        std::string& list = f.saved ? written : refused;
        if (!list.empty()) list += ", ";
        list += f.name;
    }
    std::string report;
    if (!written.empty()) report = editText("saved", "Saved:") + " " + written;
    if (!refused.empty())
        report += (report.empty() ? "" : "\r\n") + editText("notSaved", "NOT saved:") + " " + refused;
    SetInformText(report);
    // An error of an earlier save does not outlive a save that wrote every file: the red label
    // shows what it shows after an open again.
    if (refused.empty()) form2_->labDebugMsg->setText(form2_->labMsg->text());
}

} // namespace ostrel
