#pragma once
// A table of the session as a sheet: one row per record, one column per value its description
// visits (an indexed field once per element), plus the columns a person reads more easily than
// the file's words (the display name, the troops' skills by name). The grid window, the
// spreadsheet export and the import all go through it, so a cell is read, checked and written
// in one place, and a table with a description gets its sheet by one traits entry in sheet.cpp.
//
// Cells are text: numbers in decimal, the file's words as they stand. A column's key is what
// the files' header row holds ("strength", "wp(3)", "inventory(0).itemId", "skill.riding"): it
// does not depend on the language, so a sheet saved in one language imports in another; the
// caption is the language's name for the column.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/module/messages.h"
#include "core/module/table_description.h"
#include "core/session/session.h"

namespace ostrel::sheet {

struct Column {
    std::string key;     // the header in files
    std::string caption; // in the chosen language (the key when the language has none)
    const Field* field = nullptr; // the description's field; nullptr for a derived column
    std::size_t index = kNoIndex; // the element of an indexed field
    enum class Derived { None, DisplayName, Skill } derived = Derived::None;
    int skill = 0;         // 1..42 for a skill column
    bool numeric = false;  // sorts and is stored in a workbook as a number
    bool editable = false; // the import and the grid may change it
};

// One record's cell that an import or a paste would change.
struct CellEdit {
    std::size_t column = 0;
    std::string text;
};

// What setting cells of one record would do: the cells that change (with their old and new
// text) and the cells refused, each with its reason.
struct RowOutcome {
    struct Changed {
        std::size_t column;
        std::string before;
        std::string after;
    };
    struct Refused {
        std::size_t column;
        std::string value;
        std::string reason;
    };
    std::vector<Changed> changed;
    std::vector<Refused> refused;
    // A rule across cells (a member's least count above its most, a field the writer cannot
    // write): nothing of the record changes.
    std::string recordRefusal;
};

class Sheet {
  public:
    virtual ~Sheet() = default;
    virtual TableKind table() const = 0;
    // "troops", "items", "party_templates": the table's name on the command line.
    virtual std::string_view name() const = 0;
    virtual std::size_t rows() const = 0;
    virtual std::string id(std::size_t row) const = 0;
    // The record number of a row (rows are the records in file order).
    std::int32_t recordOf(std::size_t row) const { return static_cast<std::int32_t>(row); }

    const std::vector<Column>& columns() const { return columns_; }
    // The column of a header cell: its key, else its caption; nullopt when it is neither.
    std::optional<std::size_t> columnOf(std::string_view header) const;

    // Every cell of a row, in column order (a record without an element gives "").
    virtual std::vector<std::string> rowCells(std::size_t row) const = 0;
    virtual std::string cell(std::size_t row, std::size_t column) const = 0;

    // What the cells would change, checked as the editor's boxes check them; changes nothing.
    // An empty text leaves its cell alone.
    virtual RowOutcome tryRow(std::size_t row, const std::vector<CellEdit>& cells) const = 0;
    // Stores the cells that tryRow accepts through the session's edit path as one edit of the
    // record (inside a StepScope, the caller's step); false when nothing changed.
    virtual bool applyRow(std::size_t row, const std::vector<CellEdit>& cells, std::string_view what) = 0;

  protected:
    std::vector<Column> columns_;
};

// The sheet of one table of the session; nullptr when the table is not loaded. Captions come
// from `texts` (none: the keys).
std::unique_ptr<Sheet> MakeSheet(EditorSession& session, TableKind table, const TextLookup& texts = {});
// The table a name on the command line means ("troops", "items", "party_templates").
std::optional<TableKind> TableNamed(std::string_view name);
// The tables a sheet exists for, in the order the command line lists them.
std::vector<TableKind> SheetTables();
// The file a table is read from ("troops.txt"); empty for a table without a sheet.
std::string_view TableFile(TableKind table);

} // namespace ostrel::sheet
