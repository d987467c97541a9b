// EditorShell: the unsaved state and its questions, the save's report, undo and redo.
#include "apps/ostrel/editor_shell.h"

#include <QLabel>
#include <QPushButton>

#include "core/troops/troop_names.h"
#include "windows/control_panel/form2.h"
#include "windows/items/form3.h"
#include "windows/items/item_editor.h"
#include "windows/kit/editing_window.h"
#include "windows/kit/pointer.h"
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
    // Appends only when the mark is absent, so the call from windowTitleChanged sets the title at
    // most once and does not set off another change.
    if (!w.windowTitle().contains(QLatin1String("[*]"))) w.setWindowTitle(w.windowTitle() + QStringLiteral(" [*]"));
}

} // namespace

// Texts come from the language file's "Edit_Messages" section, with the given default as the
// fallback.
std::string EditorShell::editText(const char* key, const char* dflt) {
    return language_->ReadLanguageText("Edit_Messages", key, dflt);
}

// Each editing window gets its own undo menu. All of them drive the one shared history, so an undo
// asked for from any window takes the same step.
void EditorShell::createUndoMenus() {
    for (EditingWindow* e : editingWindows_) {
        QWidget* w = &e->window();
        auto* menu = new UndoMenu(*w, [this](const char* key, const char* dflt) { return editText(key, dflt); });
        connect(menu, &UndoMenu::undoRequested, this, [this] { undoStep(); });
        connect(menu, &UndoMenu::redoRequested, this, [this] { redoStep(); });
        // Leaving the box seals the edits, so later typing starts a new step instead of merging
        // into the last one.
        connect(menu, &UndoMenu::boxLeft, this, [this] { session_->edits.seal(); });
        undoMenus_.push_back(menu);
        keepModifiedPlaceholder(*w);
        // A caption or count set later keeps the mark's place.
        connect(w, &QWidget::windowTitleChanged, this, [w] { keepModifiedPlaceholder(*w); });
    }
}

// Every menu is given the same undo and redo names, since there is a single history behind them
// all.
void EditorShell::showHistory() {
    const EditorSession& s = *session_;
    const std::string undo = s.undoName();
    const std::string redo = s.redoName();
    for (UndoMenu* m : undoMenus_) m->show(undo, redo);
    // A window over one table shows that table's state, one over every table any table's.
    for (EditingWindow* e : editingWindows_) {
        const std::optional<TableKind> table = e->tableKind();
        e->window().setWindowModified(table ? s.unsaved(*table) : s.anyUnsaved());
    }
}

bool EditorShell::newRecordPending() const {
    for (const EditingWindow* e : editingWindows_)
        if (e->pendingNewRecord()) return true;
    return false;
}

void EditorShell::showTablesAgain(bool itemsChanged) {
    // A negative troop count means no module is open, so there is nothing to show again.
    if (session_->troops.gTroopCount < 0) return;
    for (EditingWindow* e : editingWindows_) e->showAfterUndo(itemsChanged);
}

void EditorShell::undoStep() {
    takeStep(false);
}

void EditorShell::redoStep() {
    takeStep(true);
}

void EditorShell::takeStep(bool redo) {
    if (busy_) return;
    // A new record not yet accepted or dropped blocks the step, and the user is told why.
    if (newRecordPending()) {
        dialogs_.messageBox(editText("pendingFirst", "Accept or drop the new troop or template first."), msgTitle_);
        return;
    }
    // A step that wrote files writes them back; a file changed since by another program is
    // named in a question first.
    session_->fileChangedQuestion = language_->ReadLanguageText(
        "History_Messages", "fileChanged",
        "%1 has changed since this step. Overwrite it with its state from %2 the step?");
    // These texts are read again before each step, so the question uses the language chosen at
    // that moment.
    session_->beforeWord = language_->ReadLanguageText("History_Messages", "beforeStep", "before");
    session_->afterWord = language_->ReadLanguageText("History_Messages", "afterStep", "after");
    // A null step means there was nothing to undo or redo, so the tables and marks are left as
    // they are.
    const EditStep* step = redo ? session_->redo() : session_->undo();
    if (!step) return;
    // The windows are told whether the step touched the items table, so lists that show items are
    // rebuilt only then.
    showTablesAgain(step->tables[static_cast<std::size_t>(TableKind::Items)]);
    showHistory();
}

bool EditorShell::askBeforeLosing(const char* whyKey, const char* whyDefault) {
    EditorSession& s = *session_;
    if (s.troops.gTroopCount < 0) return true; // nothing open
    // The unsaved files, followed by a noun for each window's pending new record. For example, two
    // unsaved files and one new troop give both file names and then the troop's noun, joined by
    // commas.
    std::string what = s.unsavedFiles();
    for (const EditingWindow* e : editingWindows_)
        if (const auto pending = e->pendingNewRecord())
            what += (what.empty() ? "" : ", ") + editText(pending->nounKey, pending->nounText);
    if (what.empty()) return true;
    const std::string question = editText("unsaved", "Unsaved changes:") + " " + what + "\r\n" +
                                 editText(whyKey, whyDefault) + "\r\n" + editText("saveFirst", "Save them first?");
    // The first answer is Save, the second is Discard, and Cancel stops the action.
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
    // Each window with a pending record is asked in turn. A Cancel returns false at once, and the
    // windows already settled stay settled.
    for (EditingWindow* e : editingWindows_) {
        const auto pending = e->pendingNewRecord();
        if (!pending) continue;
        switch (ask(editText(pending->askKey, pending->askText) + " " + pending->id)) {
        case foundation::Dialogs::Answer::First:
            e->settleNewRecord(true);
            break;
        case foundation::Dialogs::Answer::Second:
            e->settleNewRecord(false);
            break;
        case foundation::Dialogs::Answer::Cancel:
            return false;
        }
    }
    return true;
}

// Each file goes to the written or the refused list. For example, if files A and C are written and
// B is refused, the text is "Saved: A, C", then a line break, then "NOT saved: B".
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
