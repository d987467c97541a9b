#pragma once
// A sheet as a spreadsheet file and back: CSV (RFC 4180, written as UTF-8 with a byte-order
// mark so that Excel shows Chinese; read in UTF-8 with or without the mark, UTF-16 with its
// mark as Excel's "Unicode text" writes it, or GB 18030 as Excel writes plain CSV on a Chinese
// Windows; comma, semicolon or tab between cells) and .xlsx (written with libxlsxwriter, read
// with minizip and expat). An import is planned first (what would change, what is refused)
// and applied as one undoable step.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/table_sheet/sheet.h"

namespace ostrel::sheet {

// Cells read from a file: the header row and the rows after it, each with the line (CSV) or
// row number (workbook) a person finds it at.
struct SheetData {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> lines;
};

// --- text -------------------------------------------------------------------------------------

// GB 18030 bytes as UTF-8, nullopt when they are not GB 18030 (iconv here, code page 54936
// on Windows: the one place the platform decodes for the sheets).
std::optional<std::string> Gb18030ToUtf8(std::string_view bytes);
// A spreadsheet's text file as UTF-8, by its byte-order mark or, without one, UTF-8 when it
// is, else GB 18030; *error names the first line that is neither (and *encoding what it was
// read as: "UTF-8", "UTF-16 LE", "UTF-16 BE", "GB 18030").
std::optional<std::string> DecodeSheetText(std::string_view bytes, std::string* error,
                                           std::string* encoding = nullptr);

// --- CSV --------------------------------------------------------------------------------------

// The sheet as CSV: a byte-order mark, the header of keys, a row per record; CR LF between rows.
std::string CsvText(const Sheet& sheet);
// The cells of a CSV file (any of the encodings above); the separator is the one of comma,
// semicolon and tab the header line holds most of. nullopt with *error for a file that is no
// text of ours or a quote left open (the line it opened on).
std::optional<SheetData> ReadCsv(std::string_view bytes, std::string* error);

// --- workbook ---------------------------------------------------------------------------------

// Writes the sheet as an .xlsx workbook: one sheet, the header row and the id column frozen,
// whole numbers as numbers, column widths from their texts. "" when written, else why not.
std::string WriteXlsx(const Sheet& sheet, const std::filesystem::path& path);
// The first sheet of an .xlsx workbook; nullopt with *error for a file that is no workbook.
std::optional<SheetData> ReadXlsx(std::string_view bytes, std::string* error);

// --- export and import ------------------------------------------------------------------------

// Writes the sheet to path as CSV or .xlsx by its extension; "" when written, else why not.
// A link at path that leaves its folder is refused.
std::string ExportSheet(const Sheet& sheet, const std::filesystem::path& path);
// Reads a .csv or .xlsx file's cells; nullopt with *error.
std::optional<SheetData> ReadSheetFile(const std::filesystem::path& path, std::string* error);

struct ImportPlan {
    struct Row {
        std::size_t record = 0;
        std::vector<CellEdit> cells; // only the cells that change
    };
    struct Change {
        std::size_t line = 0;
        std::string id;
        std::string column;
        std::string before;
        std::string after;
    };
    struct Refusal {
        std::size_t line = 0;
        std::string column; // "" for the whole row
        std::string value;
        std::string reason;
    };
    std::vector<Row> rows;
    std::vector<Change> changes;
    std::vector<Refusal> refusals;
    std::vector<std::string> unknownColumns;
    std::vector<std::pair<std::size_t, std::string>> unknownIds; // line, id
    std::string error; // the sheet cannot be matched at all (no id column)
};

// What importing the cells would change: rows matched by id, unknown columns and ids named,
// empty cells and missing columns leaving their fields alone, each cell checked as the
// editor's box checks it. Changes nothing.
ImportPlan PlanImport(const Sheet& sheet, const SheetData& data);
// The plan's changes through the edit path as one undo step named `stepName`; the number of
// records changed.
std::size_t ApplyImport(EditorSession& session, Sheet& sheet, const ImportPlan& plan, const std::string& stepName);
// The plan as lines for a person: each change "line N: id column: old -> new", each refusal,
// the unknown columns and ids; "no change" when there is nothing to do.
std::string PlanText(const ImportPlan& plan);

} // namespace ostrel::sheet
