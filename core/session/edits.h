#pragma once
// The one path by which the windows change the tables. Every change names the table, the
// record and what it changes, and keeps the record as it was before and as it is after: the
// edit marks and counts the windows show follow from it, and an undo is the "before" record
// put back (one log entry at a time, newest first).

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/items/item_record.h"
#include "core/party_templates/pt_record.h"
#include "core/troops/troop_record.h"

namespace ostrel {

enum class TableKind { Troops, Items, PartyTemplates };

// One applied change. `appended` marks a record that the change added at the end of its table
// (a new troop accepted, a new item): its "before" is the empty record.
struct Edit {
    TableKind table = TableKind::Troops;
    std::int32_t index = -1;
    std::string what; // the field or operation, as reports and an undo menu name it
    std::variant<TroopRecord, ItemRecord, PartyTemplateRecord> before;
    std::variant<TroopRecord, ItemRecord, PartyTemplateRecord> after;
    bool appended = false;
};

// The edits since the last open, oldest first. A deque, so that a long batch change appends
// without moving the records already logged.
class EditLog {
  public:
    void clear() { edits_.clear(); }
    void add(Edit e) { edits_.push_back(std::move(e)); }
    const std::deque<Edit>& edits() const { return edits_; }
    bool empty() const { return edits_.empty(); }
    Edit& last() { return edits_.back(); }

  private:
    std::deque<Edit> edits_;
};

} // namespace ostrel
