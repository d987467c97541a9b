#pragma once
// The one path by which the windows change the tables. Every change names the table, the
// record and what it changes, and keeps the record as it was before and as it is after: the
// edit marks and counts the windows show follow from it, and an undo is the "before" records
// of one step put back (newest first).

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/factions/faction_record.h"
#include "core/items/item_record.h"
#include "core/party_templates/pt_record.h"
#include "core/troops/troop_record.h"

namespace ostrel {

enum class TableKind { Troops, Items, PartyTemplates, Factions };
inline constexpr std::size_t kTableKinds = 4;

// One applied change. `appended` marks a record that the change added at the end of its table
// (a new troop accepted, a new item): its "before" is the empty record.
struct Edit {
    TableKind table = TableKind::Troops;
    std::int32_t index = -1;
    std::string what; // the field or operation, as reports and an undo menu name it
    std::variant<TroopRecord, ItemRecord, PartyTemplateRecord, FactionRecord> before;
    std::variant<TroopRecord, ItemRecord, PartyTemplateRecord, FactionRecord> after;
    bool appended = false;
    // A change of one typed field: the next change of the same field of the same record joins
    // its undo step, so undoing "77" typed into a box takes back both keys at once.
    bool typed = false;
};

// A module file a command wrote (triggers.txt, menus.txt, scripts.txt, mission_templates.txt,
// the registry INI, a table file saved by a command) as part of its step. The file's bytes
// before the step are kept whole, so an undo can put them back whatever happened to the file
// since; the bytes after are the changed range only (the common start and end are counted,
// not copied): a patched line costs its line, an appended trigger the file's end.
struct FileChange {
    std::string path; // UTF-8
    std::string name; // the file's name, as questions show it
    std::optional<std::string> before; // nullopt: the file did not exist
    std::size_t prefix = 0; // bytes equal at the start
    std::size_t suffix = 0; // bytes equal at the end (not overlapping the prefix)
    std::string afterMiddle;
    // A table file written by the command: the table's saved state before and after it, so an
    // undo that puts the file back also puts back what "saved" means for the table.
    std::optional<TableKind> table;
    std::uint64_t savedBefore = 0;
    std::uint64_t savedAfter = 0;

    // The change from before to after (before nullopt: the file did not exist).
    static FileChange Of(std::string path, std::string name, std::optional<std::string> before,
                         std::string_view after);
    // The file's bytes after the step.
    std::string after() const;
};

// One user action: the edits it made, undone and redone together. A step's id is never used
// again, so "the table is as saved" is "the newest step that touched it is the one it was saved at".
struct EditStep {
    std::uint64_t id = 0;
    std::string name;         // shown after "Undo:" / "Redo:"
    std::size_t count = 0;    // its edits (the newest `count` edits of the log while applied)
    std::array<bool, kTableKinds> tables{};
    bool typing = false;      // one typed field of one record, which further typing joins
    std::vector<Edit> edits;  // held here only while undone (oldest first)
    std::vector<FileChange> files; // files the step wrote, in the order written
};

// The edits since the last open, oldest first, in undo steps; and the steps undone since the
// last new change (the redo list). A deque, so that a long batch change appends without moving
// the records already logged.
class EditLog {
  public:
    void clear();
    // Adds an applied edit: to the open group, to the newest step when it continues the same
    // typed field, else as a step of its own named `name`. Empties the redo list.
    void add(Edit e, std::string name = {});
    // Adds files a command wrote: to the open group, else as a step of their own named `name`.
    // Empties the redo list.
    void addFiles(std::vector<FileChange> files, std::string name);
    const std::deque<Edit>& edits() const { return edits_; }
    bool empty() const { return edits_.empty(); }
    Edit& last() { return edits_.back(); }

    // Edits between begin and end are one step named `name` (nested groups join the outer one).
    void beginGroup(std::string name);
    void endGroup();
    // The next edit starts a new step (after a save, an undo, a change of the shown record).
    void seal() { sealed_ = true; }

    const std::vector<EditStep>& steps() const { return steps_; }
    EditStep& newest() { return steps_.back(); }
    EditStep& newestUndone() { return redo_.back(); }
    const std::vector<EditStep>& undone() const { return redo_; }
    bool grouping() const { return groupDepth_ > 0; }
    bool canUndo() const { return !steps_.empty() && groupDepth_ == 0; }
    bool canRedo() const { return !redo_.empty() && groupDepth_ == 0; }
    // Moves the newest step, with its edits, to the redo list and returns it.
    const EditStep& popForUndo();
    // Moves the newest undone step back to the log and returns it (its edits are the log's last).
    const EditStep& popForRedo();

    // The state of a table: the id of the newest applied step that touched it (0: as opened).
    std::uint64_t state(TableKind t) const;

  private:
    EditStep& newStep(std::string name);
    void touch(EditStep& step, TableKind t);

    std::deque<Edit> edits_;
    std::vector<EditStep> steps_;
    std::vector<EditStep> redo_;
    std::array<std::vector<std::uint64_t>, kTableKinds> tops_;
    std::uint64_t nextId_ = 1;
    int groupDepth_ = 0;
    std::string groupName_;
    bool groupStarted_ = false;
    bool sealed_ = true;
};

} // namespace ostrel
