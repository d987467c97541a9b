#pragma once
// What the editor as a whole asks of each editing window's controller. EditorShell holds a
// list of them and loops over it (the panel's window buttons, the open's steps, the marks after
// an edit, undo and redo, the questions about new records not yet accepted, the check window's
// double click), so a new table's window is one more entry in that list.

#include <optional>
#include <string>

#include "core/session/edits.h"
#include "core/session/session.h"

namespace ostrel {

class OstrelWindow;

// A new record built in a window and not yet in its table (a troop or template being copied).
struct PendingRecord {
    std::string id;       // the record's id as it stands
    const char* nounKey;  // [Edit_Messages] key naming it in the unsaved question
    const char* nounText; // its default text
    const char* askKey;   // [Edit_Messages] key of the save's question about it
    const char* askText;  // its default text
};

class EditingWindow {
  public:
    virtual ~EditingWindow() = default;

    // The window the controller runs.
    virtual OstrelWindow& window() = 0;
    // Its button on the control panel: the key of the caption in [Form2_cmdChangeForm] (also
    // the button's index) and the caption before a language file is applied.
    virtual int panelCaptionKey() const = 0;
    virtual const char* panelCaption() const = 0;
    // The table it edits; none for a window over every table (the module tester), whose
    // modified mark then follows every table.
    virtual std::optional<TableKind> tableKind() const = 0;

    // After each step of an open, and once when the open ended with every table read.
    virtual void openStepDone(OpenStep step) = 0;
    virtual void openDone() {}
    // After a change through the edit path (of any table).
    virtual void edited(const Edit& edit) = 0;
    // After an undo, a redo or a command over many records: the window shows the tables again
    // (itemsChanged: items were added or removed).
    virtual void showAfterUndo(bool itemsChanged) = 0;
    // Shows record `record` with `field` selected (the check window's double click); false
    // when the window cannot show it.
    virtual bool showField(int record, const std::string& field) = 0;

    // A new record waiting to be accepted or dropped, if any. Undo waits for it; a save or a
    // re-open asks about it.
    virtual std::optional<PendingRecord> pendingNewRecord() const { return std::nullopt; }
    // Accepts the pending record into its table (accept) or drops it.
    virtual void settleNewRecord(bool /*accept*/) {}
};

} // namespace ostrel
