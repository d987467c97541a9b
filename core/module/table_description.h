#pragma once
// The description of a TXT table: each field of a record in file order, with its kind, the
// form of its token, its range and the caption of the box that shows it, and the layout
// between the fields. Each table states it once, as one function template that calls a
// visitor for every field and layout mark of a record (`VisitTroop`, `VisitItem`,
// `VisitPartyTemplate`); reading, writing, comparing with the file's values, the length bound
// of an entry and the field checks are visitors here, so a field is listed in one place only.
//
// A visit function takes the visitor and one or more records of the same type (two for a
// comparison) and calls, in file order:
//   v(field, index, value...)      one value of each record; index is kNoIndex or the element
//                                  number of an indexed field ("wp(3)")
//   v.count(field, count...)       a count followed by that many elements; gives the number
//                                  of elements to visit (reading: the count read and checked)
//   v.layout(mark)                 what stands between the fields in the layout
// A field is a `Field` constant of the table's description; the editions' differences are
// plain conditions in the visit function, so every visitor sees the same order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/module/table_io.h"

namespace ostrel {

// What a field holds.
enum class FieldKind : std::uint8_t {
    Whole,   // a whole number
    BitWord, // an unsigned 64-bit word of flags or packed values, held as decimal text
    Id,      // a record's own id, or the number of a record it refers to (see Field::refers)
    Text,    // a text of the module (names, meshes, script lines, weights)
    List,    // the count of a list that follows it
};

// The table whose records a field's number names, for the checks of references.
enum class RefersTo : std::uint8_t { None, Troop, Item, Faction };

// How the field's value stands in the file and in the record.
enum class TokenForm : std::uint8_t {
    Int32,        // a 32-bit number token, held as a number
    Int16,        // a 16-bit number token, held as a number
    Word,         // one token, held as its text
    NumberText,   // one token read by the number-text rule, held as text
    WordTrailing, // one token and the blanks after its separator (mesh names)
    Line,         // a whole line
    Decimal,      // one token; written with six decimals when it is a decimal number
};

// Layout between fields; readers read tokens and lines and ignore it.
enum class LayoutMark : std::uint8_t {
    Blank,        // " "
    Indent,       // "  "
    LineEnd,      // the record's line end
    ClipboardGap, // " " in the clipboard form only
    EntryEnd,     // the record's line end in the file form only (the empty closing line)
};

struct Field {
    std::string_view name; // as reports and checks name it
    FieldKind kind;
    TokenForm form;
    std::int64_t min = std::numeric_limits<std::int32_t>::min(); // the range a box accepts
    std::int64_t max = std::numeric_limits<std::int32_t>::max(); // (for a list: its most elements)
    std::string_view caption = {}; // "Section.key" of the box's caption in the language files
    RefersTo refers = RefersTo::None;
    std::string_view suffix = {}; // after the index in a check's name: "members(2).flags"
    bool noneBelowZero = false;   // a negative number means none and is written as -1
};

// The range a box of the field accepts.
constexpr foundation::BoxRange BoxRangeOf(const Field& f) {
    return {f.min, f.max};
}

inline constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// The name a check gives a field: "name", "name(k)" or "name(k)suffix".
inline std::string FieldName(const Field& f, std::size_t index) {
    std::string n(f.name);
    if (index != kNoIndex) n += "(" + std::to_string(index) + ")";
    n += f.suffix;
    return n;
}

// The first record of a visit: conditions of the layout (editions aside) follow its values.
template <class R, class... Rest> constexpr R& FirstRecord(R& r, Rest&...) {
    return r;
}

// --- reading -----------------------------------------------------------------------------------

// Reads one record's fields from a TableReader; a field that cannot be read stops the reading.
class ReadVisitor {
  public:
    explicit ReadVisitor(TableReader& r) : r_(r) {}

    void layout(LayoutMark) {}
    void operator()(const Field& f, std::size_t, std::int32_t& v) { v = r_.int32(f.name); }
    void operator()(const Field& f, std::size_t, std::int16_t& v) { v = r_.int16(f.name); }
    void operator()(const Field& f, std::size_t, std::string& v) {
        switch (f.form) {
        case TokenForm::NumberText:
            r_.numberText(v);
            break;
        case TokenForm::WordTrailing:
            v = r_.wordWithTrailingBlanks();
            break;
        case TokenForm::Line:
            v = r_.line();
            break;
        default:
            v.assign(r_.word());
            break;
        }
    }
    // A count held as a number: more than the list's most stops the reading; a negative count
    // is an empty list.
    std::size_t count(const Field& f, std::int32_t& n) {
        n = r_.int32(f.name);
        if (n > f.max)
            r_.stop(foundation::err::SubscriptOutOfRange,
                    std::string(f.name) + " " + std::to_string(n) + " is more than " + std::to_string(f.max));
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // A count that sizes a list: each element needs a token of its own, so a count beyond what
    // is left is bad data, not a reason to allocate.
    std::size_t count(const Field& f, std::vector<std::string>& list) {
        const std::string countText(r_.word());
        const std::string shown = foundation::QuoteForReport(countText);
        const auto n = IntToken32(countText);
        if (!n) r_.stop(foundation::err::Overflow, std::string(f.name) + " " + shown);
        if (*n < 0 || *n > TokensLeft(r_.stream()))
            r_.stop(foundation::err::SubscriptOutOfRange,
                    std::string(f.name) + " " + shown + " is negative or more than the file can hold");
        list.resize(static_cast<std::size_t>(*n));
        return list.size();
    }

  private:
    TableReader& r_;
};

// --- writing -----------------------------------------------------------------------------------

// The longest six-decimal form FormatSixDecimals writes; a longer one stays as written.
inline constexpr std::size_t kSixDecimalsMax = 400;
// A decimal number with six decimals; a text that is not a finite decimal number as it stands.
std::string FormatSixDecimals(std::string_view text);
// Whether FormatSixDecimals writes the text with six decimals (a finite decimal number).
bool IsSixDecimalsNumber(std::string_view text);
// Its value, when it is one.
std::optional<double> SixDecimalsValue(std::string_view text);

// Appends one record in the layout. Counts of lists held as numbers are written as they stand
// and their elements up to the list's most.
class WriteVisitor {
  public:
    WriteVisitor(RecordWriter& w, std::string_view eol, bool clipboard)
        : w_(w), eol_(eol), clipboard_(clipboard) {}

    void layout(LayoutMark m) {
        switch (m) {
        case LayoutMark::Blank:
            w_.put(' ');
            break;
        case LayoutMark::Indent:
            w_.put("  ");
            break;
        case LayoutMark::LineEnd:
            w_.put(eol_);
            break;
        case LayoutMark::ClipboardGap:
            if (clipboard_) w_.put(' ');
            break;
        case LayoutMark::EntryEnd:
            if (!clipboard_) w_.put(eol_);
            break;
        }
    }
    void operator()(const Field& f, std::size_t, std::int32_t v) {
        w_.putInt(f.noneBelowZero && v < 0 ? -1 : v);
    }
    void operator()(const Field&, std::size_t, std::int16_t v) { w_.putInt(v); }
    void operator()(const Field& f, std::size_t, const std::string& v) {
        if (f.form == TokenForm::Decimal)
            w_.put(FormatSixDecimals(v));
        else
            w_.put(v);
    }
    std::size_t count(const Field& f, std::int32_t n) {
        w_.putInt(n);
        return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, f.max));
    }
    std::size_t count(const Field&, const std::vector<std::string>& list) {
        w_.putInt(static_cast<std::int64_t>(list.size()));
        return list.size();
    }

  private:
    RecordWriter& w_;
    std::string_view eol_;
    bool clipboard_;
};

// An upper bound of a record's length in the layout: its texts, its numbers at their longest,
// its layout (a line end counted as two bytes).
class BoundVisitor {
  public:
    std::size_t bound = 0;

    void layout(LayoutMark) { bound += 2; }
    void operator()(const Field&, std::size_t, std::int32_t) { bound += kIntTextMax; }
    void operator()(const Field&, std::size_t, std::int16_t) { bound += kIntTextMax; }
    void operator()(const Field& f, std::size_t, const std::string& v) {
        // The six-decimal form is the text itself or at most kSixDecimalsMax bytes.
        bound += f.form == TokenForm::Decimal ? std::max(v.size(), kSixDecimalsMax) : v.size();
    }
    std::size_t count(const Field& f, std::int32_t n) {
        bound += kIntTextMax;
        return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, f.max));
    }
    std::size_t count(const Field&, const std::vector<std::string>& list) {
        bound += kIntTextMax;
        return list.size();
    }
};

// --- comparing ---------------------------------------------------------------------------------

// Whether two records hold the same values in the file: the fields the visit reaches, elements
// up to their counts; the editor's own members (display name, edited mark) are not fields.
class SameValuesVisitor {
  public:
    bool same = true;

    void layout(LayoutMark) {}
    template <class T> void operator()(const Field&, std::size_t, const T& a, const T& b) {
        if (same && !(a == b)) same = false;
    }
    std::size_t count(const Field& f, std::int32_t a, std::int32_t b) {
        if (a != b) same = false;
        return same ? static_cast<std::size_t>(std::clamp<std::int64_t>(a, 0, f.max)) : 0;
    }
    std::size_t count(const Field&, const std::vector<std::string>& a, const std::vector<std::string>& b) {
        if (a.size() != b.size()) same = false;
        return same ? a.size() : 0;
    }
};

// --- checking ----------------------------------------------------------------------------------

// What keeps the writer from emitting a record as the reader reads it back: a text that is not
// one token (or, for a line, not one line), a count beyond the list's most. The first such
// field, as a sentence; later fields are not looked at.
class TokenCheckVisitor {
  public:
    std::optional<std::string> bad;

    void layout(LayoutMark) {}
    void operator()(const Field&, std::size_t, std::int32_t) {}
    void operator()(const Field&, std::size_t, std::int16_t) {}
    void operator()(const Field& f, std::size_t index, const std::string& v) {
        if (bad) return;
        switch (f.form) {
        case TokenForm::Line:
            if (!IsLineText(v)) bad = FieldName(f, index) + " is empty or holds a line break";
            return;
        case TokenForm::WordTrailing:
            if (!IsTokenTextWithTrailingBlanks(v)) bad = notToken(f, index);
            return;
        default:
            if (!IsTokenText(v)) bad = notToken(f, index);
            return;
        }
    }
    std::size_t count(const Field& f, std::int32_t n) {
        if (!bad && n > f.max)
            bad = std::string(f.name) + " " + std::to_string(n) + " is more than " + std::to_string(f.max);
        return bad ? 0 : static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, f.max));
    }
    std::size_t count(const Field&, const std::vector<std::string>& list) { return bad ? 0 : list.size(); }

  private:
    static std::string notToken(const Field& f, std::size_t index) {
        return "field " + FieldName(f, index) + " is empty or holds a blank or line break";
    }
};

// --- size -------------------------------------------------------------------------------------

// The tokens a record takes: visited with a record whose lists are all empty (and whose
// optional parts are absent), the fewest any record can take, which bounds a count by the
// bytes left before anything is allocated.
class TokenCountVisitor {
  public:
    std::int64_t tokens = 0;

    void layout(LayoutMark) {}
    template <class T> void operator()(const Field&, std::size_t, const T&) { ++tokens; }
    template <class T> std::size_t count(const Field&, const T&) {
        ++tokens;
        return 0;
    }
};

// --- the fields as a list ------------------------------------------------------------------------

// Every field a visit reaches, once each in file order (an indexed field once, not per
// element): for lists of the fields, their captions and the checks of references.
class FieldListVisitor {
  public:
    std::vector<const Field*> fields;

    void layout(LayoutMark) {}
    template <class T> void operator()(const Field& f, std::size_t, const T&) { add(f); }
    // One element shows the element's fields (a list held as a vector needs one to visit).
    std::size_t count(const Field& f, std::int32_t) {
        add(f);
        return 1;
    }
    std::size_t count(const Field& f, const std::vector<std::string>& list) {
        add(f);
        return std::min<std::size_t>(list.size(), 1);
    }

  private:
    void add(const Field& f) {
        if (std::find(fields.begin(), fields.end(), &f) == fields.end()) fields.push_back(&f);
    }
};

} // namespace ostrel
