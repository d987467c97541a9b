// The workbook form of a sheet: written with libxlsxwriter, read with minizip (over the bytes
// in memory, so no path goes through a narrow C file name) and expat.

#include <expat.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/foundation/encoding.h"
#include "core/foundation/files.h"
#include "core/table_sheet/sheet_files.h"

namespace ostrel::sheet {

namespace {

// The most a part of a workbook may unpack to, and the most columns and rows a sheet has.
constexpr std::size_t kMaxPart = 512u * 1024u * 1024u;
// Bounds that the reader enforces: columnOfRef refuses letters past kMaxColumns, SheetCells
// refuses row numbers past kMaxRows, and WriteXlsx writes at most kMaxRows - 1 records because row
// 0 holds the header.
constexpr std::size_t kMaxColumns = 16384;
constexpr std::size_t kMaxRows = 1048576;
// Whole numbers a workbook's number (a double) holds exactly.
constexpr std::int64_t kExactMax = (std::int64_t{1} << 53);
// Spreadsheet programs keep 15 significant digits of a number: a longer whole number (a flag
// word) is stored as text, or a program that saves the workbook again rounds it.
constexpr std::int64_t kSpreadsheetDigitsMax = 999'999'999'999'999;

// The number a cell holds when its text is a whole number in its plain form ("-3", not "03",
// "+3" or "3.0"), so that the workbook gives the same text back; nullopt otherwise.
std::optional<double> plainWholeNumber(std::string_view text) {
    // Seventeen characters is enough for the sign and digits of any value that can pass the later
    // bound, so longer text is refused before parsing.
    if (text.empty() || text.size() > 17) return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The round trip through to_string keeps only the plain form: "03" gives 3, whose text "3"
    // differs, so it is refused; "-0" gives "0" and is refused; "+3" fails in from_chars; "3.0"
    // stops parsing at the dot.
    if (std::to_string(v) != text || v > kSpreadsheetDigitsMax || v < -kSpreadsheetDigitsMax) return std::nullopt;
    return static_cast<double>(v);
}

// Width of a column in characters: a CJK character counts twice; at most 60.
double widthOf(std::string_view text) {
    // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx); a lead
    // byte of 0xE0 or more starts a sequence of three or four bytes and counts 2. For example,
    // "ab中" gives 1 + 1 + 2 = 4.
    double w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;
        w += c >= 0xE0 ? 2.0 : 1.0;
    }
    return std::min(w, 60.0);
}

// --- reading the zip from memory -------------------------------------------------------------

struct MemoryFile {
    // The whole archive and a read position that the callbacks below share; memSeek never lets pos
    // pass the end of bytes.
    std::string_view bytes;
    std::size_t pos = 0;
};

// Returns the opaque pointer, which Zip sets to its MemoryFile, so every later callback receives
// that object as its stream; the file name is ignored.
voidpf ZCALLBACK memOpen(voidpf opaque, const char*, int) { return opaque; }
uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* f = static_cast<MemoryFile*>(stream);
    // At the end of the bytes this copies only what is left, and returns 0 once nothing is left;
    // minizip takes this as the end of the data.
    const std::size_t n = std::min<std::size_t>(size, f->bytes.size() - f->pos);
    std::memcpy(buf, f->bytes.data() + f->pos, n);
    f->pos += n;
    return static_cast<uLong>(n);
}
// The archive is only read, so no byte is ever written.
uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong) { return 0; }
long ZCALLBACK memTell(voidpf, voidpf stream) { return static_cast<long>(static_cast<MemoryFile*>(stream)->pos); }
// The offset is taken from the start, from the current position or from the end; a target past the
// end returns -1 and leaves the position unchanged.
long ZCALLBACK memSeek(voidpf, voidpf stream, uLong offset, int origin) {
    auto* f = static_cast<MemoryFile*>(stream);
    std::size_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = f->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = f->bytes.size();
    const std::size_t to = base + offset;
    if (to > f->bytes.size()) return -1;
    f->pos = to;
    return 0;
}
// Nothing needs to be released and there is no error state to report.
int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf) { return 0; }

// Owns a minizip handle over bytes in memory. Copying is deleted because opaque points at this
// object's own file_, so a copy would read through another object's member; the caller must keep
// the bytes alive while the Zip exists.
class Zip {
  public:
    explicit Zip(std::string_view bytes) : file_{bytes, 0} {
        zlib_filefunc_def def{};
        def.zopen_file = memOpen;
        def.zread_file = memRead;
        def.zwrite_file = memWrite;
        def.ztell_file = memTell;
        def.zseek_file = memSeek;
        def.zclose_file = memClose;
        def.zerror_file = memError;
        def.opaque = &file_;
        // The name passed here only reaches memOpen, which ignores it.
        zip_ = unzOpen2("workbook", &def);
    }
    ~Zip() {
        if (zip_) unzClose(zip_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;
    // Callers must check this before part(), which uses zip_ without a check.
    bool open() const { return zip_ != nullptr; }

    // The unpacked part, nullopt when the workbook has none of that name or it is damaged.
    std::optional<std::string> part(const std::string& name, std::string* error) {
        // An absent part returns nullopt and leaves *error untouched; ReadXlsx relies on this to
        // tell a missing part (error empty) from a damaged one (error set).
        if (unzLocateFile(zip_, name.c_str(), 0) != UNZ_OK) return std::nullopt;
        if (unzOpenCurrentFile(zip_) != UNZ_OK) {
            *error = "the workbook's part " + name + " cannot be opened";
            return std::nullopt;
        }
        std::string out;
        char buf[65536];
        int n = 0;
        // unzReadCurrentFile returns the byte count, 0 at the end and a negative value on failure;
        // n keeps the last result so that a failure can be seen after the loop.
        while ((n = unzReadCurrentFile(zip_, buf, sizeof buf)) > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            // The check runs after each append, so the output can pass the bound by up to one
            // buffer before the part is refused.
            if (out.size() > kMaxPart) {
                unzCloseCurrentFile(zip_);
                *error = "the workbook's part " + name + " unpacks to more than a sheet can hold";
                return std::nullopt;
            }
        }
        // A wrong checksum shows on closing.
        if (unzCloseCurrentFile(zip_) != UNZ_OK || n < 0) {
            *error = "the workbook's part " + name + " is damaged";
            return std::nullopt;
        }
        return out;
    }

  private:
    MemoryFile file_;
    unzFile zip_ = nullptr;
};

// --- reading the XML --------------------------------------------------------------------------

std::string_view localName(const XML_Char* name) {
    // The parser is created without namespace processing, so names arrive with their prefixes as
    // written: "x:row" becomes "row".
    std::string_view n(name);
    const auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const XML_Char* attribute(const XML_Char** attrs, std::string_view local) {
    // expat's attribute list alternates name and value and ends with a null name. Matching is by
    // local name, so "r:id" matches "id" but "sheetId" does not; the first match is returned.
    for (int i = 0; attrs[i]; i += 2)
        if (localName(attrs[i]) == local) return attrs[i + 1];
    return nullptr;
}

// "_x000D_" and its kin stand for characters XML cannot hold; "_x005F_" for the underscore.
std::string unescapeOoxml(const std::string& s) {
    // Returns a copy at once when the text has no possible escape.
    if (s.find("_x") == std::string::npos) return s;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape is exactly seven characters, '_', 'x', four hex digits and '_'. For example,
        // "_x000D_" gives the carriage return and "_x005F_" gives '_'.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            unsigned v = 0;
            const auto [end, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, v, 16);
            if (ec == std::errc() && end == s.data() + i + 6) {
                // Code points below 0x80 are a single byte; larger ones go through
                // foundation::AppendUtf8.
                if (v < 0x80)
                    out += static_cast<char>(v);
                else
                    foundation::AppendUtf8(out, v);
                // This skip plus the loop's increment steps over all seven characters; text that
                // is not a valid escape is copied one character at a time.
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Runs expat over a part with a handler object; false with *error when it is not XML.
template <class H> bool parseXml(const std::string& xml, H& handler, const std::string& part, std::string* error) {
    // H needs start, end and text members and an error string. The captureless lambdas convert to
    // expat's C callbacks and reach the handler through the user data. A handler's error does not
    // stop expat; it is checked once the parse ends.
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &handler);
    XML_SetElementHandler(
        p, [](void* u, const XML_Char* n, const XML_Char** a) { static_cast<H*>(u)->start(localName(n), a); },
        [](void* u, const XML_Char* n) { static_cast<H*>(u)->end(localName(n)); });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int len) {
        static_cast<H*>(u)->text(std::string_view(s, static_cast<std::size_t>(len)));
    });
    bool ok = true;
    // In pieces: expat takes an int length.
    constexpr std::size_t kPiece = 1u << 24;
    // Pieces are 16 MiB, so each length fits an int; a part at kMaxPart takes 32 pieces.
    for (std::size_t at = 0; ok && at < xml.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, xml.size() - at);
        ok = XML_Parse(p, xml.data() + at, static_cast<int>(n), 0) == XML_STATUS_OK;
    }
    // The final call with isFinal set reports elements that were never closed. An error set by the
    // handler takes priority over expat's line message.
    ok = ok && XML_Parse(p, "", 0, 1) == XML_STATUS_OK && handler.error.empty();
    if (!ok)
        *error = handler.error.empty() ? "the workbook's part " + part + " is no readable XML (line " +
                                             std::to_string(XML_GetCurrentLineNumber(p)) + ")"
                                       : handler.error;
    // The parser is freed on both the success and the failure path.
    XML_ParserFree(p);
    return ok;
}

// Collects the text of each si element in document order, so a cell's "s" value indexes this list.
// The t runs of rich text are joined, any t within an rPh element is skipped by its depth count,
// and escapes are decoded once over the whole string.
struct SharedStrings {
    std::vector<std::string> strings;
    std::string error;
    std::string current;
    bool inSi = false, inT = false;
    int phonetic = 0; // a reading aid above the text is not the text
    void start(std::string_view n, const XML_Char**) {
        if (n == "si") {
            inSi = true;
            current.clear();
        } else if (n == "rPh") {
            ++phonetic;
        } else if (n == "t") {
            inT = true;
        }
    }
    void end(std::string_view n) {
        if (n == "si") {
            strings.push_back(unescapeOoxml(current));
            inSi = false;
        } else if (n == "rPh") {
            --phonetic;
        } else if (n == "t") {
            inT = false;
        }
    }
    void text(std::string_view s) {
        if (inSi && inT && phonetic == 0) current += s;
    }
};

// Keeps the relationship id of the first sheet element in document order; later sheets are
// ignored.
struct FirstSheet {
    std::string relId;
    std::string error;
    void start(std::string_view n, const XML_Char** a) {
        if (n == "sheet" && relId.empty())
            if (const auto* id = attribute(a, "id")) relId = id;
    }
    void end(std::string_view) {}
    void text(std::string_view) {}
};

// Finds the Target of the Relationship whose Id equals wanted, which ReadXlsx sets to the first
// sheet's id.
struct Relations {
    std::string wanted;
    std::string target;
    std::string error;
    void start(std::string_view n, const XML_Char** a) {
        if (n != "Relationship") return;
        const auto* id = attribute(a, "Id");
        const auto* t = attribute(a, "Target");
        if (id && t && wanted == id) target = t;
    }
    void end(std::string_view) {}
    void text(std::string_view) {}
};

// Column number of a cell reference ("B7" -> 1); nullopt past the sheet's columns.
std::optional<std::size_t> columnOfRef(std::string_view ref) {
    // Letters are read in base 26 with A = 1: "B7" gives 2, so the column is 1, and "AA1" gives
    // 27, so the column is 26. "XFD" gives 16384, the last allowed; a fourth letter, a lowercase
    // letter or no letter at all gives nullopt.
    std::size_t c = 0;
    std::size_t letters = 0;
    for (char ch : ref) {
        if (ch < 'A' || ch > 'Z') break;
        c = c * 26 + static_cast<std::size_t>(ch - 'A' + 1);
        if (++letters > 3) return std::nullopt;
    }
    if (letters == 0 || c > kMaxColumns) return std::nullopt;
    return c - 1;
}

// A number as the workbook holds it, in the form a person typed it: whole numbers without
// ".0" or an exponent.
std::string numberText(const std::string& v) {
    // from_chars also reads exponents: "1E+15" becomes "1000000000000000", while "2.5", "1e300"
    // and text that is not a number are returned unchanged.
    double d = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || end != v.data() + v.size()) return v;
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= static_cast<double>(kExactMax))
        return std::to_string(static_cast<std::int64_t>(d));
    return v;
}

// Holds a reference to the shared strings, so it must not outlive them. Rows keep their workbook
// numbers, and the cells in each row sit by column index.
struct SheetCells {
    const std::vector<std::string>& shared;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> rows; // row number, cells
    std::string error;
    std::string type, value, inlineText;
    std::size_t column = 0, nextColumn = 0, rowNumber = 0;
    bool inV = false, inIs = false, inT = false, inCell = false;

    void start(std::string_view n, const XML_Char** a) {
        // Once an error is set, every later element is ignored, and parseXml reports that error
        // after the parse.
        if (!error.empty()) return;
        if (n == "row") {
            const auto* r = attribute(a, "r");
            // A row without an r attribute takes the number after the previous row (1 for the
            // first). Numbers must rise, so r="3" followed by r="2" is refused.
            std::size_t number = rows.empty() ? 1 : rows.back().first + 1;
            if (r) std::from_chars(r, r + std::strlen(r), number);
            if (number == 0 || number > kMaxRows || (!rows.empty() && number <= rows.back().first)) {
                error = "the workbook's rows are not numbered in order";
                return;
            }
            rows.emplace_back(number, std::vector<std::string>{});
            nextColumn = 0;
        } else if (n == "c" && !rows.empty()) {
            inCell = true;
            const auto* r = attribute(a, "r");
            const auto* t = attribute(a, "t");
            // A cell with no t attribute is a number.
            type = t ? t : "n";
            value.clear();
            inlineText.clear();
            // A cell without a reference takes the column after the previous cell in the same row;
            // nextColumn restarts at 0 on each row.
            std::optional<std::size_t> c = r ? columnOfRef(r) : std::optional<std::size_t>(nextColumn);
            // columnOfRef already bounds references; this also catches a cell without a reference
            // that follows column 16383.
            if (!c || *c >= kMaxColumns) {
                error = "a cell of the workbook stands past its last column";
                return;
            }
            column = *c;
            nextColumn = column + 1;
        } else if (n == "v") {
            inV = true;
        } else if (n == "is") {
            inIs = true;
        } else if (n == "t") {
            inT = true;
        }
    }
    void end(std::string_view n) {
        if (!error.empty()) return;
        if (n == "v") inV = false;
        else if (n == "is") inIs = false;
        else if (n == "t") inT = false;
        else if (n == "c" && inCell) {
            // The cell is resolved at its end tag, once its v or inline text has been gathered.
            inCell = false;
            std::string text;
            if (type == "s") {
                std::size_t k = 0;
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), k);
                if (ec != std::errc() || end != value.data() + value.size() || k >= shared.size()) {
                    error = "a cell of the workbook names a text it does not hold";
                    return;
                }
                text = shared[k];
            } else if (type == "inlineStr") {
                text = unescapeOoxml(inlineText);
            } else if (type == "str" || type == "e") {
                text = unescapeOoxml(value);
            } else if (type == "b") {
                // Any boolean value other than "1" reads as "0".
                text = value == "1" ? "1" : "0";
            } else {
                // Type "n" and any type not handled above are read as numbers.
                text = numberText(value);
            }
            auto& cells = rows.back().second;
            // Skipped columns are filled with empty strings.
            if (cells.size() <= column) cells.resize(column + 1);
            cells[column] = std::move(text);
        }
    }
    void text(std::string_view s) {
        // expat may split text across several calls, so the text is appended.
        if (inV) value += s;
        else if (inIs && inT) inlineText += s;
    }
};

} // namespace

// Creates the workbook at the path, writes the bold header of keys in row 0 and each record below
// it, then sets the widths and frozen panes and closes the workbook.
std::string WriteXlsx(const Sheet& sheet, const std::filesystem::path& path) {
    const std::string name = PathToUtf8(path);
    lxw_workbook* book = workbook_new(name.c_str());
    if (!book) return "cannot write " + name;
    lxw_worksheet* ws = workbook_add_worksheet(book, std::string(sheet.name()).substr(0, 31).c_str());
    lxw_format* head = workbook_add_format(book);
    format_set_bold(head);
    const auto& columns = sheet.columns();
    // Every column starts at width 6, so an empty column keeps that width.
    std::vector<double> widths(columns.size(), 6.0);
    lxw_error failed = LXW_NO_ERROR;
    const auto put = [&](std::size_t r, std::size_t c, const std::string& text, lxw_format* f) {
        // The first failed write stops all later writes. Empty texts are not written, so the cell
        // stays absent, and ReadXlsx reads it back as "".
        if (failed != LXW_NO_ERROR || text.empty()) return;
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        // Only data rows of numeric columns may become numbers; the header is always text. In a
        // numeric column "42" becomes the number 42, while "042" or a 16-digit value stays a
        // string.
        const auto number = r > 0 && columns[c].numeric ? plainWholeNumber(text) : std::nullopt;
        failed = number ? worksheet_write_number(ws, row, col, *number, f)
                        : worksheet_write_string(ws, row, col, text.c_str(), f);
        // Each written text widens its column to its width plus 1, so a width reaches at most 61.
        widths[c] = std::max(widths[c], widthOf(text) + 1);
    };
    for (std::size_t c = 0; c < columns.size(); ++c) put(0, c, columns[c].key, head);
    // Row 0 is the header, which leaves kMaxRows - 1 rows for records.
    const std::size_t rows = std::min(sheet.rows(), kMaxRows - 1);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::vector<std::string> cells = sheet.rowCells(r);
        for (std::size_t c = 0; c < cells.size(); ++c) put(r + 1, c, cells[c], nullptr);
    }
    // Widths are set after all writes because each depends on every text in its column.
    for (std::size_t c = 0; c < columns.size(); ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
    // The header row and the id column stay in view.
    worksheet_freeze_panes(ws, 1, 1);
    // The workbook is closed even after a failure, so the rows that fit are still written. Errors
    // are then reported in this order: a write failure, too many records, then the close.
    const lxw_error closed = workbook_close(book);
    if (failed != LXW_NO_ERROR) return std::string("cannot write the workbook: ") + lxw_strerror(failed);
    if (sheet.rows() > rows) return "the table has more records than a workbook has rows";
    if (closed != LXW_NO_ERROR) return std::string("cannot write ") + name + ": " + lxw_strerror(closed);
    return {};
}

// Follows the path workbook.xml, then its relationships, then the first sheet's part. It falls
// back to xl/worksheets/sheet1.xml when either part is absent or the id is not found; shared
// strings are optional.
std::optional<SheetData> ReadXlsx(std::string_view bytes, std::string* error) {
    std::string ignored;
    // error may be null; messages then go to a local string.
    std::string& why = error ? *error : ignored;
    Zip zip(bytes);
    if (!zip.open()) {
        why = "the file is no workbook (not a zip archive)";
        return std::nullopt;
    }
    std::string sheetPart = "xl/worksheets/sheet1.xml";
    if (const auto workbook = zip.part("xl/workbook.xml", &why)) {
        FirstSheet first;
        if (!parseXml(*workbook, first, "xl/workbook.xml", &why)) return std::nullopt;
        if (const auto rels = zip.part("xl/_rels/workbook.xml.rels", &why)) {
            Relations r{first.relId, {}, {}};
            if (!parseXml(*rels, r, "xl/_rels/workbook.xml.rels", &why)) return std::nullopt;
            // An absolute target "/xl/worksheets/s.xml" drops its slash, and a relative one
            // "worksheets/s.xml" is taken from xl/, where workbook.xml lives.
            if (!r.target.empty())
                sheetPart = r.target.front() == '/' ? r.target.substr(1) : "xl/" + r.target;
        }
    }
    // A part that exists but is damaged has set why; only an absent part lets reading go on.
    if (!why.empty()) return std::nullopt;
    std::vector<std::string> shared;
    if (const auto strings = zip.part("xl/sharedStrings.xml", &why)) {
        SharedStrings s;
        if (!parseXml(*strings, s, "xl/sharedStrings.xml", &why)) return std::nullopt;
        shared = std::move(s.strings);
    }
    if (!why.empty()) return std::nullopt;
    const auto xml = zip.part(sheetPart, &why);
    if (!xml) {
        // An absent sheet part leaves why empty, so the message is given here.
        if (why.empty()) why = "the workbook holds no sheet";
        return std::nullopt;
    }
    // The values follow the field order of SheetCells, from shared down to inCell.
    SheetCells cells{shared, {}, {}, {}, {}, {}, 0, 0, 0, false, false, false, false};
    if (!parseXml(*xml, cells, sheetPart, &why)) return std::nullopt;
    SheetData data;
    bool headerSeen = false;
    // Rows with no cell or only empty cells are skipped, and the first other row is the header
    // wherever it stands. lines keep workbook row numbers: with the header in row 2 and data in
    // rows 3 and 5, lines hold 3 and 5. Each row ends at its last present cell, so row lengths can
    // differ.
    for (auto& [number, row] : cells.rows) {
        const bool blank = std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); });
        if (blank) continue;
        if (!headerSeen) {
            data.header = std::move(row);
            headerSeen = true;
            continue;
        }
        data.rows.push_back(std::move(row));
        data.lines.push_back(number);
    }
    // Either the sheet has no rows or every row is blank.
    if (!headerSeen) {
        why = "the workbook's first sheet holds no header row";
        return std::nullopt;
    }
    return data;
}

} // namespace ostrel::sheet
