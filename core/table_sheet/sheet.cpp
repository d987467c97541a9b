/*
 * Presents each table of the editor session (troops, items, party templates, factions) as a grid
 * of text cells and writes edited rows back. A RecordSheet over a table's traits builds its
 * columns once by running a key visitor over every record. It adds the derived columns (troop
 * skills, display name) and keeps a ColumnIndex from each (field, element) pair to its column.
 * Cells are read by running CellsVisitor or CellVisitor through the traits' visit. An edit first
 * goes through tryRow on a copy of the record, which sets cells with SetVisitor or setDerived and
 * checks the whole record with the traits' bad. applyRow then repeats the same sets inside the
 * session's edit. kTables ties each table kind to its command name and file.
 */
#include "core/table_sheet/sheet.h"

#include <algorithm>
#include <array>
#include <list>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/foundation/text.h"
#include "core/factions/faction_description.h"
#include "core/factions/faction_txt.h"
#include "core/foundation/u64.h"
#include "core/items/item_description.h"
#include "core/items/item_ops.h"
#include "core/items/item_txt.h"
#include "core/party_templates/pt_description.h"
#include "core/party_templates/pt_txt.h"
#include "core/troops/troop_description.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace ostrel::sheet {

namespace {

// --- what a value of a field is as a cell ----------------------------------------------------

// A whole-number field: a number token, or a word the reader holds as number text.
bool isWholeNumberField(const Field& f) {
    // Int32 and Int16 tokens count as whole numbers whatever the field's kind.
    if (f.form == TokenForm::Int32 || f.form == TokenForm::Int16) return true;
    // A Word token counts only as a Whole field or as an id that refers to another table, which
    // the reader holds as number text.
    return f.form == TokenForm::Word && (f.kind == FieldKind::Whole || (f.kind == FieldKind::Id && f.refers != RefersTo::None));
}

bool isNumericField(const Field& f) {
    return isWholeNumberField(f) || f.kind == FieldKind::BitWord || f.kind == FieldKind::List;
}

// The own id is the row's key; counts of lists and whole script lines are shown, not edited
// (a list's length is changed in the editor, where its elements are).
bool isEditableField(const Field& f) {
    // List counts and whole script lines are shown but not edited.
    if (f.kind == FieldKind::List || f.form == TokenForm::Line) return false;
    // An Id that refers to nothing is the record's own key.
    if (f.kind == FieldKind::Id && f.refers == RefersTo::None) return false;
    return true;
}

// The whole numbers a box of the field accepts: the description's range, and for a number of
// a record of a table, the records that table holds.
struct Ranges {
    // RecordSheet sets both counts from the session, clamped to 0 or more; -1 is only the default.
    std::int64_t troops = -1; // the number of troops, -1 when unknown
    std::int64_t items = -1;

    foundation::BoxRange of(const Field& f) const {
        foundation::BoxRange r = BoxRangeOf(f);
        const std::int64_t count = f.refers == RefersTo::Troop ? troops : f.refers == RefersTo::Item ? items : -1;
        // Example: with 300 troops, a troop reference whose description allows up to 10000 gets
        // max 299. With 0 troops, max becomes -1.
        if (count >= 0) r.max = std::min(r.max, count - 1);
        return r;
    }
};

std::string rangeText(foundation::BoxRange r) {
    return "not a whole number from " + std::to_string(r.min) + " to " + std::to_string(r.max);
}

// --- visitors ---------------------------------------------------------------------------------

// The (field, element) pairs of one record, in visiting order.
struct KeysVisitor {
    // A list contributes its count as a kNoIndex key before its elements.
    std::vector<std::pair<const Field*, std::size_t>> keys;
    void layout(LayoutMark) {}
    template <class T> void operator()(const Field& f, std::size_t i, const T&) { keys.emplace_back(&f, i); }
    // Every visitor's int32 count returns the same n clamped to 0..f.max, so all of them walk the
    // same elements of a record.
    std::size_t count(const Field& f, std::int32_t n) {
        keys.emplace_back(&f, kNoIndex);
        return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, f.max));
    }
    std::size_t count(const Field& f, const std::vector<std::string>& list) {
        keys.emplace_back(&f, kNoIndex);
        return list.size();
    }
};

std::string valueText(const Field&, std::int32_t v) { return std::to_string(v); }
std::string valueText(const Field&, std::int16_t v) { return std::to_string(v); }
std::string valueText(const Field&, const std::string& v) { return v; }

// Where each (field, element) stands among the columns.
class ColumnIndex {
  public:
    void add(const Field* f, std::size_t index, std::size_t column) {
        auto& slots = map_[f];
        // Slot 0 holds the field itself or a list's count, and element i goes in slot i + 1. For
        // example, add(f, 2, 7) on a new field gives [kNone, kNone, kNone, 7].
        const std::size_t at = index == kNoIndex ? 0 : index + 1;
        if (slots.size() <= at) slots.resize(at + 1, kNone);
        slots[at] = column;
    }
    // An unknown field or an element beyond the slots gives kNone.
    std::size_t find(const Field* f, std::size_t index) const {
        const auto it = map_.find(f);
        if (it == map_.end()) return kNone;
        const std::size_t at = index == kNoIndex ? 0 : index + 1;
        return at < it->second.size() ? it->second[at] : kNone;
    }
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  private:
    std::unordered_map<const Field*, std::vector<std::size_t>> map_;
};

// Every field cell of one record into its column.
struct CellsVisitor {
    const ColumnIndex& index;
    std::vector<std::string>& cells;
    void layout(LayoutMark) {}
    // Fields with no column are skipped here, such as the troop skill words that derivedAt
    // replaces. Derived cells are filled afterwards by cellsOf.
    template <class T> void operator()(const Field& f, std::size_t i, const T& v) {
        const std::size_t c = index.find(&f, i);
        if (c != ColumnIndex::kNone) cells[c] = valueText(f, v);
    }
    // The count's text goes into the list's kNoIndex column.
    std::size_t count(const Field& f, std::int32_t n) {
        put(f, std::to_string(n));
        return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, f.max));
    }
    std::size_t count(const Field& f, const std::vector<std::string>& list) {
        put(f, std::to_string(list.size()));
        return list.size();
    }
    void put(const Field& f, std::string text) {
        const std::size_t c = index.find(&f, kNoIndex);
        if (c != ColumnIndex::kNone) cells[c] = std::move(text);
    }
};

// One field cell of a record.
struct CellVisitor {
    const Field* target;
    std::size_t index;
    std::string text;
    void layout(LayoutMark) {}
    template <class T> void operator()(const Field& f, std::size_t i, const T& v) {
        // text stays empty when the record has no such element. set relies on this to refuse the
        // cell.
        if (&f == target && i == index) text = valueText(f, v);
    }
    std::size_t count(const Field& f, std::int32_t n) {
        // Count columns are keyed with kNoIndex, so only the field is compared.
        if (&f == target) text = std::to_string(n);
        return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, f.max));
    }
    std::size_t count(const Field& f, const std::vector<std::string>& list) {
        if (&f == target) text = std::to_string(list.size());
        return list.size();
    }
};

// Sets one field cell of a record from its text, as the field's box accepts it.
struct SetVisitor {
    const Field* target;
    std::size_t index;
    std::string_view text;
    const Ranges& ranges;
    bool found = false;
    std::optional<std::string> refusal;

    void layout(LayoutMark) {}
    // On a refused number the value is left unchanged and refusal holds the range text.
    void operator()(const Field& f, std::size_t i, std::int32_t& v) {
        if (!hit(f, i)) return;
        if (const auto n = whole(f)) v = static_cast<std::int32_t>(*n);
    }
    void operator()(const Field& f, std::size_t i, std::int16_t& v) {
        if (!hit(f, i)) return;
        if (const auto n = whole(f)) v = static_cast<std::int16_t>(*n);
    }
    void operator()(const Field& f, std::size_t i, std::string& v) {
        if (!hit(f, i)) return;
        // Number text is stored back as the decimal text of the parsed value.
        if (isWholeNumberField(f)) {
            if (const auto n = whole(f)) v = std::to_string(*n);
            return;
        }
        bool ok = false;
        const char* what = "not one word (empty, or holding a blank or a line break)";
        switch (f.form) {
        case TokenForm::Decimal:
            ok = IsSixDecimalsNumber(text);
            what = "not a decimal number";
            break;
        case TokenForm::WordTrailing:
            ok = IsTokenTextWithTrailingBlanks(text);
            break;
        default:
            // A bit word held as a word token is checked by IsWordText and refused with the
            // unsigned 64-bit range.
            if (f.kind == FieldKind::BitWord) {
                ok = IsWordText(text);
                what = "not a whole number from 0 to 18446744073709551615";
            } else {
                ok = IsTokenText(text);
            }
            break;
        }
        if (ok)
            v.assign(text);
        else
            refusal = what;
    }
    // Same clamp as the other visitors, but the list overload takes a non-const list, so this
    // visitor can walk a record it changes.
    std::size_t count(const Field& f, std::int32_t n) { return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, f.max)); }
    std::size_t count(const Field&, std::vector<std::string>& list) { return list.size(); }

  private:
    bool hit(const Field& f, std::size_t i) {
        // found makes only the first matching visit take the text.
        if (&f != target || i != index || found) return false;
        found = true;
        return true;
    }
    std::optional<std::int64_t> whole(const Field& f) {
        // The range comes from Ranges::of, so a reference is also limited to the records its table
        // holds.
        const foundation::BoxRange r = ranges.of(f);
        const auto n = foundation::WholeNumberIn(text, r);
        if (!n) refusal = rangeText(r);
        return n;
    }
};

// --- the tables -------------------------------------------------------------------------------

// Each table: its records, its visit, its edit path and the checks across fields. A new
// table with a description needs one of these and a line in MakeSheet.
struct TroopTraits {
    using Record = TroopRecord;
    static constexpr TableKind kKind = TableKind::Troops;
    static constexpr std::string_view kName = "troops";
    static constexpr std::string_view kFile = "troops.txt";
    // A negative count gives 0 rows.
    static std::size_t count(const EditorSession& s) { return static_cast<std::size_t>(std::max(0, s.troops.gTroopCount)); }
    static const Record& record(const EditorSession& s, std::size_t i) { return s.troops.gTroops[i]; }
    template <class V, class... R> static void visit(const EditorSession& s, V& v, R&... r) {
        // The header's edition selects the field layout the visit walks.
        VisitTroop(v, TroopEditionOf(s.troops.gTroopHeader), r...);
    }
    static bool edit(EditorSession& s, std::size_t i, std::string_view what, const std::function<bool(Record&)>& f) {
        return s.editTroop(static_cast<std::int32_t>(i), what, f);
    }
    static std::optional<std::string> bad(const EditorSession& s, const Record& r) {
        return BadTroopField(r, TroopEditionOf(s.troops.gTroopHeader));
    }
    // The skill words are shown as the named skills they pack.
    static bool derivedAt(const Field& f, std::size_t index, std::vector<Column>& out) {
        // Element 0 of the skill words, or the field as a whole, becomes the 24 skill columns. Its
        // other elements return true with no columns, so they get none at all.
        if (&f != &troop_fields::kSkillWord) return false;
        if (index != 0 && index != kNoIndex) return true;
        // Each number is the skill number used by SkillOf and by setDerived's word and shift
        // arithmetic. captionOf looks it up as number - 1.
        static constexpr std::array<std::pair<int, const char*>, 24> kSkillKeys{{
            {1, "trade"}, {2, "leadership"}, {3, "prisoner_management"}, {8, "persuasion"},
            {9, "engineer"}, {10, "first_aid"}, {11, "surgery"}, {12, "wound_treatment"},
            {13, "inventory_management"}, {14, "spotting"}, {15, "path_finding"}, {16, "tactics"},
            {17, "tracking"}, {18, "trainer"}, {23, "looting"}, {24, "horse_archery"},
            {25, "riding"}, {26, "athletics"}, {27, "shield"}, {28, "weapon_master"},
            {34, "power_draw"}, {35, "power_throw"}, {36, "power_strike"}, {37, "ironflesh"},
        }};
        for (const auto& [no, key] : kSkillKeys) {
            Column c;
            c.key = std::string("skill.") + key;
            c.derived = Column::Derived::Skill;
            c.skill = no;
            c.numeric = true;
            c.editable = true;
            out.push_back(std::move(c));
        }
        return true;
    }
    static std::string derivedCell(const Record& r, const Column& c) {
        // Any other derived column of a troop is the display name.
        if (c.derived == Column::Derived::Skill) return std::to_string(SkillOf(r, c.skill));
        return r.dispName;
    }
    // A skill is four bits of its word; the word's other bits stay as they are.
    static std::optional<std::string> setDerived(Record& r, const Column& c, std::string_view text) {
        if (c.derived != Column::Derived::Skill) return "display names are changed in the language files";
        // A skill is 0..15 because it occupies four bits.
        const auto v = foundation::WholeNumberIn(text, 0, 15);
        if (!v) return rangeText({0, 15});
        // Example: skill 10 gives word (9)/8 = 1 and shift 4*(9%8) = 4, so bits 4..7 of
        // skillWords[1]. Skill 37 gives word 4 and shift 16.
        std::string& word = r.skillWords[static_cast<std::size_t>((c.skill - 1) / 8)];
        const int shift = 4 * ((c.skill - 1) % 8);
        foundation::U64 w = foundation::U64FromDecimal(word);
        const foundation::U64 now = (w >> shift) & 0xF;
        // An unchanged skill leaves the word's text as read, so set records no change.
        if (now == static_cast<foundation::U64>(*v)) return std::nullopt;
        w &= ~(foundation::U64{0xF} << shift);
        w |= static_cast<foundation::U64>(*v) << shift;
        word = foundation::U64ToDecimal(w);
        return std::nullopt;
    }
};

// A table whose only derived column is the display name (read-only: it lives in the language
// files).
template <class R> struct DisplayNameOnly {
    // No field becomes derived columns; buildColumns adds only the display name.
    static bool derivedAt(const Field&, std::size_t, std::vector<Column>&) { return false; }
    static std::string derivedCell(const R& r, const Column&) { return r.dispName; }
    static std::optional<std::string> setDerived(R&, const Column&, std::string_view) {
        return "display names are changed in the language files";
    }
};

struct ItemTraits : DisplayNameOnly<ItemRecord> {
    using Record = ItemRecord;
    static constexpr TableKind kKind = TableKind::Items;
    static constexpr std::string_view kName = "items";
    static constexpr std::string_view kFile = "item_kinds1.txt";
    static std::size_t count(const EditorSession& s) {
        // Limited to the stored records as well as to the count.
        return std::min(static_cast<std::size_t>(std::max(0, s.items.gItemCount)), s.items.gItems.size());
    }
    static const Record& record(const EditorSession& s, std::size_t i) { return s.items.gItems[i]; }
    template <class V, class... R> static void visit(const EditorSession& s, V& v, R&... r) {
        VisitItem(v, ItemEditionOf(s.items.gItemHeader), r...);
    }
    static bool edit(EditorSession& s, std::size_t i, std::string_view what, const std::function<bool(Record&)>& f) {
        return s.editItem(static_cast<std::int32_t>(i), what, f);
    }
    static std::optional<std::string> bad(const EditorSession& s, const Record& r) {
        return BadItemField(r, ItemEditionOf(s.items.gItemHeader));
    }
};

struct PartyTemplateTraits : DisplayNameOnly<PartyTemplateRecord> {
    using Record = PartyTemplateRecord;
    static constexpr TableKind kKind = TableKind::PartyTemplates;
    static constexpr std::string_view kName = "party_templates";
    static constexpr std::string_view kFile = "party_templates.txt";
    static std::size_t count(const EditorSession& s) {
        return std::min(static_cast<std::size_t>(std::max(0, s.partyTemplates.gPTCount)),
                        s.partyTemplates.gPartyTemplates.size());
    }
    static const Record& record(const EditorSession& s, std::size_t i) { return s.partyTemplates.gPartyTemplates[i]; }
    template <class V, class... R> static void visit(const EditorSession&, V& v, R&... r) { VisitPartyTemplate(v, r...); }
    static bool edit(EditorSession& s, std::size_t i, std::string_view what, const std::function<bool(Record&)>& f) {
        return s.editPartyTemplate(static_cast<std::int32_t>(i), what, f);
    }
    // The member boxes' rule across the two counts, and the writer's token check.
    static std::optional<std::string> bad(const EditorSession&, const Record& r) {
        // Members with a negative troop are empty slots and are not checked.
        for (std::size_t k = 0; k < r.members.size(); ++k) {
            const auto& m = r.members[k];
            if (m.troop >= 0 && m.minCount > m.maxCount)
                return "member " + std::to_string(k) + ": least count " + std::to_string(m.minCount) +
                       " is above its most " + std::to_string(m.maxCount);
        }
        return BadPartyTemplateField(r);
    }
};

struct FactionTraits : DisplayNameOnly<FactionRecord> {
    using Record = FactionRecord;
    static constexpr TableKind kKind = TableKind::Factions;
    static constexpr std::string_view kName = "factions";
    static constexpr std::string_view kFile = "factions.txt";
    static std::size_t count(const EditorSession& s) {
        return std::min(static_cast<std::size_t>(std::max(0, s.factions.gFactionCount)), s.factions.gFactions.size());
    }
    static const Record& record(const EditorSession& s, std::size_t i) { return s.factions.gFactions[i]; }
    template <class V, class... R> static void visit(const EditorSession&, V& v, R&... r) { VisitFaction(v, r...); }
    static bool edit(EditorSession& s, std::size_t i, std::string_view what, const std::function<bool(Record&)>& f) {
        return s.editFaction(static_cast<std::int32_t>(i), what, f);
    }
    static std::optional<std::string> bad(const EditorSession&, const Record& r) { return BadFactionField(r); }
};

// The sheet over one table, through its traits.
template <class Traits> class RecordSheet final : public Sheet {
  public:
    using Record = typename Traits::Record;

    RecordSheet(EditorSession& s, const TextLookup& texts) : s_(s) {
        // Runs after s_ is bound, because buildColumns walks rows() through the session.
        buildColumns();
        for (Column& c : columns_) c.caption = captionOf(c, texts);
        ranges_.troops = std::max(0, s.troops.gTroopCount);
        // MakeSheet only builds a sheet whose own count is not negative; the max keeps these at 0
        // or more.
        ranges_.items = std::max(0, s.items.gItemCount);
    }

    TableKind table() const override { return Traits::kKind; }
    std::string_view name() const override { return Traits::kName; }
    std::size_t rows() const override { return Traits::count(s_); }
    std::string id(std::size_t row) const override { return Traits::record(s_, row).id; }

    std::vector<std::string> rowCells(std::size_t row) const override { return cellsOf(Traits::record(s_, row)); }

    // Derived columns are overwritten after the visit, since the visit leaves them empty.
    std::vector<std::string> cellsOf(const Record& r) const {
        std::vector<std::string> cells(columns_.size());
        CellsVisitor v{index_, cells};
        Traits::visit(s_, v, r);
        for (std::size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].derived != Column::Derived::None) cells[c] = Traits::derivedCell(r, columns_[c]);
        return cells;
    }

    std::string cell(std::size_t row, std::size_t column) const override { return cellOf(Traits::record(s_, row), column); }

    RowOutcome tryRow(std::size_t row, const std::vector<CellEdit>& cells) const override {
        RowOutcome out;
        // Works on a copy, so the session is untouched. Refused cells stay in out.refused, and
        // changed is cleared only when the whole record fails the check.
        Record r = Traits::record(s_, row);
        set(r, cells, &out);
        if (out.changed.empty()) return out;
        if (auto why = Traits::bad(s_, r)) {
            out.recordRefusal = *why;
            out.changed.clear();
        }
        return out;
    }

    bool applyRow(std::size_t row, const std::vector<CellEdit>& cells, std::string_view what) override {
        // Refused cells alone do not stop the row: only a record refusal does, and the cells that
        // passed are applied.
        if (!tryRow(row, cells).recordRefusal.empty()) return false;
        // The lambda repeats the sets on the session's record and returns true only when some cell
        // changed.
        return Traits::edit(s_, row, what, [&](Record& r) {
            RowOutcome out;
            set(r, cells, &out);
            return !out.changed.empty();
        });
    }

  private:
    std::string cellOf(const Record& r, std::size_t column) const {
        const Column& c = columns_[column];
        // Derived columns have no field to visit.
        if (c.derived != Column::Derived::None) return Traits::derivedCell(r, c);
        CellVisitor v{c.field, c.index, {}};
        Traits::visit(s_, v, r);
        return v.text;
    }

    // Sets the cells on r; the cells that change and those refused go to out.
    void set(Record& r, const std::vector<CellEdit>& cells, RowOutcome* out) const {
        // One visit for the cells as they stand; only a cell that differs is looked at again.
        const std::vector<std::string> now = cellsOf(r);
        for (const CellEdit& e : cells) {
            // An empty text means "leave this cell", so a cell cannot be emptied here. Text equal
            // to the current cell is skipped without a visit.
            if (e.text.empty() || e.column >= columns_.size() || e.text == now[e.column]) continue;
            // Read afresh because earlier cells of this call may already have changed r.
            const std::string before = cellOf(r, e.column);
            const Column& c = columns_[e.column];
            std::optional<std::string> refusal;
            // The checks run in order: non-editable columns, derived columns, member troop ids,
            // elements this record lacks, and finally the field's own box rules.
            if (!c.editable) {
                refusal = c.derived == Column::Derived::DisplayName ? "display names are changed in the language files"
                                                                    : "this column is shown, not changed here";
            } else if (c.derived != Column::Derived::None) {
                refusal = Traits::setDerived(r, c, e.text);
            } else if (c.field->kind == FieldKind::Id && c.field->form == TokenForm::Int32 &&
                       c.field->noneBelowZero && (before.empty() || before.front() == '-' ||
                                                  e.text.front() == '-')) {
                // Adding or emptying a party member changes which fields follow it.
                refusal = "members are added and removed in the editor";
            } else if (before.empty()) {
                // The column exists because some other record has this element.
                refusal = "this record has no such element";
            } else {
                // The visit runs on r itself, so an accepted value is in place for the cells that
                // follow.
                SetVisitor v{c.field, c.index, e.text, ranges_, false, std::nullopt};
                Traits::visit(s_, v, r);
                refusal = v.refusal;
            }
            if (refusal) {
                out->refused.push_back({e.column, e.text, *refusal});
                continue;
            }
            const std::string after = cellOf(r, e.column);
            // An accepted text that reads back the same, such as the same number spelled
            // differently, is not counted as a change.
            if (after != before) out->changed.push_back({e.column, before, after});
        }
    }

    // Columns in visiting order, the union over the records (a list's elements appear once
    // some record has them, after the cells that come before them in that record).
    void buildColumns() {
        using Key = std::pair<const Field*, std::size_t>;
        struct KeyHash {
            std::size_t operator()(const Key& k) const {
                // Combines the field's address and the element number.
                return std::hash<const void*>()(k.first) * 31 + std::hash<std::size_t>()(k.second);
            }
        };
        // A list keeps iterators valid while keys are inserted in the middle.
        std::list<Key> order;
        std::unordered_map<Key, std::list<Key>::iterator, KeyHash> at;
        std::vector<Key> previous;
        // Each record's keys are merged into one order. Example: after [id, n, m0], a record with
        // [id, n, m0, m1] places m1 after m0. A later [id, x] places the new x after id, before n.
        for (std::size_t i = 0; i < rows(); ++i) {
            KeysVisitor v;
            Traits::visit(s_, v, Traits::record(s_, i));
            // Most records have the fields of the one before: nothing new to place.
            if (v.keys == previous) continue;
            auto pos = order.begin();
            for (const auto& key : v.keys) {
                const auto found = at.find(key);
                if (found != at.end()) {
                    // A known key moves the insertion point to just after it.
                    pos = std::next(found->second);
                    continue;
                }
                const auto inserted = order.insert(pos, key);
                at.emplace(key, inserted);
                pos = std::next(inserted);
            }
            previous = std::move(v.keys);
        }
        Column shown;
        shown.key = "displayName";
        shown.derived = Column::Derived::DisplayName;
        bool idSeen = false;
        for (const auto& [field, index] : order) {
            std::vector<Column> derived;
            // Derived columns take the field's place and get no ColumnIndex entry.
            if (Traits::derivedAt(*field, index, derived)) {
                for (Column& c : derived) columns_.push_back(std::move(c));
                continue;
            }
            Column c;
            c.key = FieldName(*field, index);
            // A list's count column is named by the bare field name.
            if (field->kind == FieldKind::List) c.key = std::string(field->name);
            c.field = field;
            c.index = index;
            c.numeric = isNumericField(*field);
            c.editable = isEditableField(*field);
            // Only field columns are indexed, for the cell visitors.
            index_.add(field, index, columns_.size());
            columns_.push_back(std::move(c));
            // The display name stands beside the id, where a person looks for a record.
            if (!idSeen && field->kind == FieldKind::Id && field->refers == RefersTo::None) {
                idSeen = true;
                columns_.push_back(shown);
            }
        }
        // A table without such an id gets the display name as its last column.
        if (!idSeen) columns_.push_back(shown);
    }

    static std::string captionOf(const Column& c, const TextLookup& texts) {
        if (c.derived == Column::Derived::Skill)
            return LookupText(texts, "Form1_Nm_skl", std::to_string(c.skill - 1), c.key);
        if (c.derived == Column::Derived::DisplayName) return LookupText(texts, "SheetColumns", "displayName", c.key);
        const std::string_view cap = c.field->caption;
        if (cap.empty()) return LookupText(texts, "SheetColumns", c.key, c.key);
        const auto dot = cap.find('.');
        // A "section.key" caption is looked up in that section. When the lookup finds a text,
        // meaning it differs from the key fallback, an element number and the field's suffix are
        // appended. Element 3 with an empty suffix gives "<text> 3".
        if (dot != std::string_view::npos) {
            std::string text = LookupText(texts, cap.substr(0, dot), cap.substr(dot + 1), c.key);
            if (text != c.key && c.index != kNoIndex) text += " " + std::to_string(c.index) + std::string(c.field->suffix);
            return text;
        }
        // A section of captions by element number.
        if (c.index != kNoIndex) return LookupText(texts, cap, std::to_string(c.index), c.key);
        return LookupText(texts, "SheetColumns", c.key, c.key);
    }

    EditorSession& s_;
    ColumnIndex index_;
    Ranges ranges_;
};

} // namespace

// Column keys win over captions.
std::optional<std::size_t> Sheet::columnOf(std::string_view header) const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].key == header) return c;
    std::optional<std::size_t> byCaption;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].caption != header) continue;
        if (byCaption) return std::nullopt; // two columns share the caption: never guess
        byCaption = c;
    }
    return byCaption;
}

std::unique_ptr<Sheet> MakeSheet(EditorSession& session, TableKind table, const TextLookup& texts) {
    switch (table) {
    case TableKind::Troops:
        // A negative count means the table is not loaded, so there is no sheet.
        if (session.troops.gTroopCount < 0) return nullptr;
        return std::make_unique<RecordSheet<TroopTraits>>(session, texts);
    case TableKind::Items:
        if (session.items.gItemCount < 0) return nullptr;
        return std::make_unique<RecordSheet<ItemTraits>>(session, texts);
    case TableKind::PartyTemplates:
        if (session.partyTemplates.gPTCount < 0) return nullptr;
        return std::make_unique<RecordSheet<PartyTemplateTraits>>(session, texts);
    case TableKind::Factions:
        if (session.factions.gFactionCount < 0) return nullptr;
        return std::make_unique<RecordSheet<FactionTraits>>(session, texts);
    }
    return nullptr;
}

namespace {
// Every table with a sheet: its kind, its name in commands and settings, its file.
template <class... T> constexpr std::array<std::tuple<TableKind, std::string_view, std::string_view>, sizeof...(T)> TableList() {
    // One (kind, name, file) tuple per traits type, in the order given.
    return {{{T::kKind, T::kName, T::kFile}...}};
}
constexpr auto kTables = TableList<TroopTraits, ItemTraits, PartyTemplateTraits, FactionTraits>();
} // namespace

// Linear search; nullopt for a name no table has.
std::optional<TableKind> TableNamed(std::string_view name) {
    for (const auto& [kind, tableName, file] : kTables)
        if (name == tableName) return kind;
    return std::nullopt;
}

std::string_view TableFile(TableKind table) {
    for (const auto& [kind, tableName, file] : kTables)
        if (kind == table) return file;
    // An empty view for a table that has no sheet.
    return {};
}

// Kinds in kTables order.
std::vector<TableKind> SheetTables() {
    std::vector<TableKind> out;
    for (const auto& [kind, tableName, file] : kTables) out.push_back(kind);
    return out;
}

} // namespace ostrel::sheet
