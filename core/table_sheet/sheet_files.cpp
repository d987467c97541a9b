/*
 * Turns sheet files into rows and rows into a plan of record changes. DecodeSheetText turns a
 * file's bytes into UTF-8, whether they are UTF-8, UTF-16 or GB 18030. ReadCsv splits that text
 * into a header row, data rows and the line each row starts on, and CsvText writes a sheet back as
 * CSV. ExportSheet and ReadSheetFile choose CSV or workbook by the file's extension. PlanImport
 * matches each data row to a record by id and asks the sheet's tryRow what would change, changing
 * nothing. ApplyImport then stores only the cells the plan accepted, inside one session step.
 */
#include "core/table_sheet/sheet_files.h"

#include <algorithm>
#include <unordered_map>

#include "core/foundation/encoding.h"
#include "core/foundation/files.h"
#include "core/foundation/report.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace ostrel::sheet {

namespace {

// The most a sheet file may be: far above any module's tables, far below what would strain
// the memory of the machine reading it.
constexpr std::size_t kMaxSheetFile = 512u * 1024u * 1024u;

// The length of the valid UTF-8 sequence at s[i], 0 when there is none.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // Reads a byte as unsigned, so comparisons with 0x80 and above hold whether or not char is
    // signed.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to the refusal below.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not valid.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        // Each continuation byte must be 10xxxxxx, and its low six bits are shifted into cp. For
        // example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong three- and four-byte forms, encoded UTF-16 surrogates and anything above
    // U+10FFFF, which a lead byte of 0xF4 can still reach.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

// Where the text stops being UTF-8; npos when it is UTF-8 throughout.
std::size_t firstBadUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8Length(s, i);
        // DecodeSheetText turns this offset into a line number through lineAt.
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::size_t lineAt(std::string_view s, std::size_t pos) {
    return static_cast<std::size_t>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(pos), '\n')) + 1;
}

std::string lineText(std::size_t line) { return "line " + std::to_string(line); }

// UTF-16 with its mark removed, as UTF-8; the line of the first unpaired surrogate or odd byte.
std::optional<std::string> utf16ToUtf8(std::string_view s, bool bigEndian, std::string* error) {
    std::string out;
    out.reserve(s.size());
    std::size_t line = 1;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(s[i]);
        const auto b = static_cast<unsigned char>(s[i + 1]);
        // Builds one 16-bit unit from two bytes in the order the mark named.
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i < s.size(); i += 2) {
        // An odd byte count leaves a last unit with only one byte.
        if (i + 1 >= s.size()) {
            *error = lineText(line) + " ends in half a UTF-16 character";
            return std::nullopt;
        }
        std::uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs a whole low surrogate in the next unit, and i + 3 makes sure
            // both of its bytes exist.
            if (i + 3 >= s.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF) {
                *error = lineText(line) + " holds a broken UTF-16 character";
                return std::nullopt;
            }
            // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            // Steps over the low surrogate; the loop's own += 2 then moves past the pair.
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            *error = lineText(line) + " holds a broken UTF-16 character";
            return std::nullopt;
        }
        // The line count rises after a line feed, so a later error names the line of the bad unit.
        if (cp == '\n') ++line;
        foundation::AppendUtf8(out, cp);
    }
    return out;
}

// --- CSV --------------------------------------------------------------------------------------

bool needsQuotes(std::string_view cell) {
    // An empty cell writes nothing between its separators.
    if (cell.empty()) return false;
    // Leading or trailing spaces are quoted so they stay part of the cell.
    if (cell.front() == ' ' || cell.back() == ' ') return true;
    // Semicolons and tabs are quoted as well as commas. ReadCsv guesses its separator from the
    // unquoted characters of the header, so a quoted cell never sways that guess or gets split.
    return cell.find_first_of(",;\t\"\r\n") != std::string_view::npos;
}

void appendCsvCell(std::string& out, std::string_view cell) {
    if (!needsQuotes(cell)) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        // An inner quote is doubled, so a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The separator the header line uses most: comma, semicolon or tab (comma when none).
char separatorOf(std::string_view text) {
    std::size_t comma = 0, semi = 0, tab = 0;
    bool quoted = false;
    // Quote characters toggle the quoted state, so separators inside quoted header cells are not
    // counted. The scan stops at the first line end, so only the header line decides.
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        comma += c == ',';
        semi += c == ';';
        tab += c == '\t';
    }
    // Ties fall to comma: a tab must beat comma and at least equal semicolon, and a semicolon must
    // beat comma. For example, "a;b,c" counts one of each and gives a comma.
    if (tab > comma && tab >= semi) return '\t';
    if (semi > comma) return ';';
    return ',';
}

std::string extensionOf(const std::filesystem::path& path) {
    std::string ext = PathToUtf8(path.extension());
    // Lower-cased so that ".CSV" and ".Xlsx" match as well.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

} // namespace

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) {
    // Returns early for empty input, so the empty lines DecodeSheetText passes in are decoded
    // without calling the converters.
    if (bytes.empty()) return std::string();
#ifdef _WIN32
    // Windows has GB 18030 as code page 54936; a system without it (Wine) has its two-byte
    // part, GBK, as 936.
    const UINT kGb18030 = IsValidCodePage(54936) ? 54936 : 936;
    // The Windows calls take an int length, so larger input is refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    const int inLen = static_cast<int>(bytes.size());
    DWORD flags = MB_ERR_INVALID_CHARS;
    // With no output buffer, the call returns the number of wide characters needed.
    // MB_ERR_INVALID_CHARS makes it fail on a bad sequence instead of replacing it.
    int wlen = MultiByteToWideChar(kGb18030, flags, bytes.data(), inLen, nullptr, 0);
    // A system that takes no flags for this code page (Wine) marks a bad sequence with U+FFFD
    // instead; only the GB 18030 form of U+FFFD itself may give one then.
    const bool marksBad = wlen <= 0 && GetLastError() == ERROR_INVALID_FLAGS;
    if (marksBad) {
        flags = 0;
        wlen = MultiByteToWideChar(kGb18030, flags, bytes.data(), inLen, nullptr, 0);
    }
    if (wlen <= 0) return std::nullopt;
    std::wstring w(static_cast<std::size_t>(wlen), L'\0');
    // The second call fills the buffer sized by the first, using the same flags.
    MultiByteToWideChar(kGb18030, flags, bytes.data(), inLen, w.data(), wlen);
    if (marksBad && w.find(L'\xFFFD') != std::wstring::npos &&
        bytes.find(std::string_view("\x84\x31\xA4\x37", 4)) == std::string_view::npos)
        return std::nullopt;
    // The same two-call pattern again, this time from wide characters to UTF-8.
    const int olen = WideCharToMultiByte(CP_UTF8, 0, w.data(), wlen, nullptr, 0, nullptr, nullptr);
    if (olen <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(olen), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wlen, out.data(), olen, nullptr, nullptr);
    return out;
#else
    // iconv_open returns (iconv_t)-1 when the system cannot convert between these two encodings.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    std::string in(bytes); // iconv takes a non-const input pointer
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    // Converts through a fixed buffer of 16384 bytes, appending each chunk to out.
    char buf[16384];
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = buf;
        std::size_t outLeft = sizeof buf;
        // iconv moves inPtr and inLeft forward past what it consumed. The output it produced is
        // appended whether or not the call failed.
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf, static_cast<std::size_t>(outPtr - buf));
        // E2BIG only means the buffer is full, so the loop goes round again with the buffer
        // emptied. Any other error, such as an invalid or cut-off sequence, fails the whole
        // conversion.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    // The converter is closed on both the success and the failure path.
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
#endif
}

std::optional<std::string> DecodeSheetText(std::string_view bytes, std::string* error, std::string* encoding) {
    std::string ignored;
    // When the caller passes null pointers, local strings take their place, so the code below can
    // write to why and enc without checks.
    std::string& why = error ? *error : ignored;
    std::string seen;
    std::string& enc = encoding ? *encoding : seen;
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    std::optional<std::string> text;
    // Byte-order marks are tested first, then plain UTF-8, and GB 18030 only last. A text that is
    // valid UTF-8 is therefore never read as GB 18030.
    if (starts("\xEF\xBB\xBF")) {
        enc = "UTF-8";
        // The mark is removed so it does not become part of the first header cell, and line
        // numbers count from after it.
        bytes.remove_prefix(3);
        const std::size_t bad = firstBadUtf8(bytes);
        if (bad != std::string_view::npos) {
            why = lineText(lineAt(bytes, bad)) + " is not UTF-8, which the file's byte-order mark says it is";
            return std::nullopt;
        }
        text = std::string(bytes);
    } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        // FE FF marks big-endian and FF FE little-endian. The mark's two bytes are dropped before
        // conversion.
        const bool big = starts("\xFE\xFF");
        enc = big ? "UTF-16 BE" : "UTF-16 LE";
        text = utf16ToUtf8(bytes.substr(2), big, &why);
        if (!text) return std::nullopt;
    } else if (firstBadUtf8(bytes) == std::string_view::npos) {
        enc = "UTF-8";
        text = std::string(bytes);
    } else {
        // Line by line, so the refusal names the line; no GB 18030 character holds a line feed.
        enc = "GB 18030";
        std::string out;
        out.reserve(bytes.size() * 3 / 2);
        std::size_t line = 1;
        // The condition start <= size lets a text ending in a line feed decode a last, empty
        // piece. For "a\nb", the pieces are "a" and then "b", which the loop joins as "a\nb"
        // before breaking.
        for (std::size_t start = 0; start <= bytes.size(); ++line) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos) end = bytes.size();
            const auto decoded = Gb18030ToUtf8(bytes.substr(start, end - start));
            if (!decoded) {
                why = lineText(line) + " is neither UTF-8, UTF-16 nor GB 18030 text";
                return std::nullopt;
            }
            out += *decoded;
            if (end == bytes.size()) break;
            // Each line feed removed by the split is put back between the decoded lines.
            out += '\n';
            start = end + 1;
        }
        text = std::move(out);
    }
    // Checked after decoding, so a zero UTF-16 unit is caught too, and the line is counted in the
    // decoded text.
    const std::size_t nul = text->find('\0');
    if (nul != std::string::npos) {
        why = lineText(lineAt(*text, nul)) + " holds a zero byte, which no text of a sheet holds";
        return std::nullopt;
    }
    return text;
}

std::string CsvText(const Sheet& sheet) {
    // Starts with the UTF-8 mark, so DecodeSheetText reads the file back through its first branch.
    std::string out = "\xEF\xBB\xBF";
    const auto& columns = sheet.columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c) out += ',';
        // The header holds keys rather than captions, so the file imports the same way in any
        // language.
        appendCsvCell(out, columns[c].key);
    }
    // Rows end in CRLF, which ReadCsv takes as a single line end.
    out += "\r\n";
    for (std::size_t r = 0; r < sheet.rows(); ++r) {
        const std::vector<std::string> cells = sheet.rowCells(r);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c) out += ',';
            appendCsvCell(out, cells[c]);
        }
        out += "\r\n";
    }
    return out;
}

std::optional<SheetData> ReadCsv(std::string_view bytes, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    // Decoding failures arrive here with the line already named by DecodeSheetText.
    const auto text = DecodeSheetText(bytes, &why);
    if (!text) return std::nullopt;
    const std::string_view s(*text);
    // The separator is guessed once, from the header line, and used for every row.
    const char sep = separatorOf(s);
    SheetData data;
    std::vector<std::string> row;
    std::string cell;
    std::size_t line = 1;
    // rowLine is the line where the current row began. It is stored in data.lines, so reports name
    // that line even when a quoted cell spans several lines.
    std::size_t rowLine = 1;
    bool any = false; // the row holds a character
    // Closes the current row. A row whose cells are all empty, even one made only of separators
    // such as ",,", is dropped. The first row with content becomes the header, and every later one
    // becomes a data row.
    const auto endRow = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        const bool blank = std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); });
        if (!blank || any) {
            // data.lines has an entry for each data row only, not for the header.
            if (data.header.empty() && data.rows.empty() && !blank) {
                data.header = std::move(row);
            } else if (!blank) {
                data.rows.push_back(std::move(row));
                data.lines.push_back(rowLine);
            }
        }
        row.clear();
        any = false;
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // A quote opens a quoted cell only when the cell has no text yet. A quote later in a cell
        // is kept as an ordinary character.
        if (c == '"' && cell.empty()) {
            // A quoted cell: up to the quote not doubled.
            const std::size_t opened = line;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == '"') {
                    // A doubled quote inside a quoted cell stands for one quote character.
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // A line feed inside quotes belongs to the cell but still advances the line count
                // for later messages.
                if (s[i] == '\n') ++line;
                cell += s[i++];
            }
            if (!closed) {
                why = "the quote opened on " + lineText(opened) + " is never closed";
                return std::nullopt;
            }
            // Text after the closing quote joins the same cell, so "ab"c reads as abc.
            any = true;
            continue;
        }
        // any is set here, so a row such as "a," keeps its trailing empty cell.
        if (c == sep) {
            row.push_back(std::move(cell));
            cell.clear();
            any = true;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            endRow();
            // CRLF is taken as one line end; a lone CR or a lone LF also ends the row.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            ++i;
            ++line;
            rowLine = line;
            continue;
        }
        cell += c;
        any = true;
        ++i;
    }
    // Closes a last row that has no line end after it.
    if (any || !cell.empty() || !row.empty()) endRow();
    // An empty file, or one holding only blank rows, has no header.
    if (data.header.empty()) {
        why = "the file holds no header row";
        return std::nullopt;
    }
    return data;
}

std::string ExportSheet(const Sheet& sheet, const std::filesystem::path& path) {
    const std::string ext = extensionOf(path);
    // A bare file name writes into the current directory.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (ext == ".csv") {
        std::string error;
        // Success returns an empty string; failure returns the writer's message, or a general one
        // when it gave none.
        if (!foundation::WriteOutputFile(path, CsvText(sheet), folder, &error))
            return error.empty() ? "cannot write " + PathToUtf8(path) : error;
        return {};
    }
    if (ext == ".xlsx") {
        // The same refusal of links as every output file: an empty file first, then the workbook.
        std::string error;
        if (!foundation::WriteOutputFile(path, {}, folder, &error))
            return error.empty() ? "cannot write " + PathToUtf8(path) : error;
        // The workbook writer's own message, or an empty one on success, is what the caller
        // receives.
        return WriteXlsx(sheet, path);
    }
    return "the file name ends neither in .csv nor in .xlsx";
}

std::optional<SheetData> ReadSheetFile(const std::filesystem::path& path, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    const std::string ext = extensionOf(path);
    // ".txt": Excel's "Unicode text" (UTF-16, tabs).
    if (ext != ".csv" && ext != ".xlsx" && ext != ".txt") {
        why = "the file name ends neither in .csv, .txt nor in .xlsx";
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is refused without being loaded.
    const auto size = foundation::RegularFileSize(path);
    if (!size) {
        why = "cannot read " + PathToUtf8(path);
        return std::nullopt;
    }
    if (*size > kMaxSheetFile) {
        why = "the file is larger than a sheet of a module can be";
        return std::nullopt;
    }
    const auto bytes = foundation::ReadFileBytes(path);
    if (!bytes) {
        why = "cannot read " + PathToUtf8(path);
        return std::nullopt;
    }
    // .txt and .csv both go through ReadCsv, which handles the UTF-16 text and guesses the tab
    // separator.
    return ext == ".xlsx" ? ReadXlsx(*bytes, &why) : ReadCsv(*bytes, &why);
}

// --- import -----------------------------------------------------------------------------------

ImportPlan PlanImport(const Sheet& sheet, const SheetData& data) {
    ImportPlan plan;
    const auto& columns = sheet.columns();
    std::optional<std::size_t> idColumn;
    // The id column is the first one whose field is an Id that does not refer to another table.
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].field && columns[c].field->kind == FieldKind::Id && columns[c].field->refers == RefersTo::None) {
            idColumn = c;
            break;
        }
    // Each header cell's column; a column named twice is taken the first time only.
    std::vector<std::optional<std::size_t>> mapped(data.header.size());
    std::optional<std::size_t> idAt;
    std::vector<bool> taken(columns.size(), false);
    for (std::size_t h = 0; h < data.header.size(); ++h) {
        const std::string& name = data.header[h];
        // Empty header cells are skipped and not reported as unknown.
        if (name.empty()) continue;
        const auto c = sheet.columnOf(name);
        // A header that names no column, or names one already taken by an earlier header, is
        // reported as unknown and its cells are ignored.
        if (!c || taken[*c]) {
            plan.unknownColumns.push_back(name);
            continue;
        }
        taken[*c] = true;
        // The id column is kept out of mapped, so an id is only used for matching and is never
        // edited.
        if (c == idColumn)
            idAt = h;
        else
            mapped[h] = c;
    }
    if (!idAt) {
        plan.error = "the sheet has no column of ids, by which its rows are matched to records";
        return plan;
    }
    // Records by id; an id that more than one record holds matches none of them for a change
    // (a row equal to one of them is no change).
    std::unordered_map<std::string, std::vector<std::size_t>> records;
    // Records are grouped by id, so a repeated id keeps every record that holds it.
    for (std::size_t r = 0; r < sheet.rows(); ++r) records[sheet.id(r)].push_back(r);
    std::unordered_map<std::string, std::size_t> seenOn;
    for (std::size_t k = 0; k < data.rows.size(); ++k) {
        const auto& row = data.rows[k];
        const std::size_t line = k < data.lines.size() ? data.lines[k] : k + 2;
        // A row too short to reach the id column counts as having no id.
        const std::string id = *idAt < row.size() ? row[*idAt] : std::string();
        std::vector<CellEdit> cells;
        for (std::size_t h = 0; h < row.size() && h < mapped.size(); ++h)
            if (mapped[h] && !row[h].empty()) cells.push_back({*mapped[h], row[h]});
        const std::string idName = columns[*idColumn].key;
        if (id.empty()) {
            // A row with neither an id nor any value is skipped without a report.
            if (!cells.empty()) plan.refusals.push_back({line, idName, {}, "the row has no id"});
            continue;
        }
        const auto found = records.find(id);
        if (found == records.end()) {
            plan.unknownIds.emplace_back(line, id);
            continue;
        }
        if (found->second.size() > 1) {
            // Compared with a few of them only, so a table of one repeated id stays linear.
            const auto last = found->second.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(found->second.size(), 8));
            const bool same = std::any_of(found->second.begin(), last, [&](std::size_t r) {
                const RowOutcome o = sheet.tryRow(r, cells);
                // The row counts as unchanged when one of the records gives no change and no
                // refusal.
                return o.changed.empty() && o.refused.empty() && o.recordRefusal.empty();
            });
            if (!same) plan.refusals.push_back({line, idName, id, "more than one record has this id"});
            continue;
        }
        // The first row with an id wins; each later row with the same id is refused and names the
        // line of the first.
        const auto [first, isNew] = seenOn.emplace(id, line);
        if (!isNew) {
            plan.refusals.push_back({line, idName, id, "the id stands on " + lineText(first->second) + " already"});
            continue;
        }
        const std::size_t record = found->second.front();
        const RowOutcome out = sheet.tryRow(record, cells);
        // Refused cells are reported even when other cells of the row are accepted, but a record
        // refusal drops the whole row.
        for (const auto& r : out.refused) plan.refusals.push_back({line, columns[r.column].key, r.value, r.reason});
        if (!out.recordRefusal.empty()) {
            plan.refusals.push_back({line, {}, {}, out.recordRefusal});
            continue;
        }
        if (out.changed.empty()) continue;
        ImportPlan::Row accepted{record, {}};
        // Only cells that tryRow reported as changed go into accepted. Since each column is mapped
        // once, each column appears at most once.
        for (const auto& ch : out.changed) {
            plan.changes.push_back({line, id, columns[ch.column].key, ch.before, ch.after});
            for (const CellEdit& e : cells)
                if (e.column == ch.column) accepted.cells.push_back(e);
        }
        plan.rows.push_back(std::move(accepted));
    }
    return plan;
}

std::size_t ApplyImport(EditorSession& session, Sheet& sheet, const ImportPlan& plan, const std::string& stepName) {
    // An empty plan opens no step.
    if (plan.rows.empty()) return 0;
    std::size_t changed = 0;
    // A single StepScope surrounds every row, so applyRow stores the whole import as one step of
    // the session.
    EditorSession::StepScope step(session, stepName);
    for (const auto& row : plan.rows)
        if (sheet.applyRow(row.record, row.cells, stepName)) ++changed;
    return changed;
}

std::string PlanText(const ImportPlan& plan) {
    const auto q = [](std::string_view s) { return foundation::QuoteForReport(s); };
    std::string out;
    // An error is reported on its own, since a plan with an error holds nothing else.
    if (!plan.error.empty()) return plan.error + "\n";
    for (const auto& c : plan.changes)
        out += lineText(c.line) + ": " + q(c.id) + " " + q(c.column) + ": " + q(c.before) + " -> " + q(c.after) + "\n";
    for (const auto& r : plan.refusals) {
        out += lineText(r.line) + ": refused";
        if (!r.column.empty()) out += " " + q(r.column);
        if (!r.value.empty()) out += " " + q(r.value);
        out += ": " + r.reason + "\n";
    }
    for (const auto& c : plan.unknownColumns) out += "unknown column " + q(c) + "\n";
    for (const auto& [line, id] : plan.unknownIds) out += lineText(line) + ": unknown id " + q(id) + "\n";
    // "no change" is printed whenever nothing changes, even if refusals or unknown ids were listed
    // above.
    if (plan.changes.empty()) out += "no change\n";
    return out;
}

} // namespace ostrel::sheet
