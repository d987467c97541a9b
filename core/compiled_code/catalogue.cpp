/*
 * Reads operation names and codes from catalogue text into ConverterState's catalogue, and scans
 * words with a 1-based position. loadOperationCode checks that the file exists, has a size and can
 * be read before it hands the bytes to loadOperationCodeFromBytes. That function clears the
 * catalogue, reads each "name = value" line until lhs_operations, and builds the listing and table
 * text for the window. ScanWord is the one scanner under both the reader and GetWordFromStr.
 * Because they share state.gScanPos, the reader resets it for each line.
 */
#include "core/compiled_code/catalogue.h"

#include <exception>
#include <limits>
#include <system_error>

#include "core/foundation/files.h"
#include "core/foundation/text.h"
#include "core/foundation/u64.h"

namespace pyrnik {

namespace {

constexpr std::string_view kModule = "Module1";

// The three comparisons whose codes the header writes as expressions ("neg|ge"); the
// conversion needs the numbers.
std::string_view FixedCode(std::string_view py) {
    if (py == "lt") return "2147483678";
    if (py == "neq") return "2147483679";
    if (py == "le") return "2147483680";
    return {};
}

// Pads the code to four characters with leading zeros: code "30" and name "assign" give "0030
// assign". A code of four or more characters is kept whole.
std::string ListLine(const OPInfo& e) {
    std::string line;
    if (e.code.size() < 4) line.assign(4 - e.code.size(), '0');
    line += e.code;
    line += ' ';
    line += e.py;
    return line;
}

}  // namespace

void OperationCatalogue::clear() {
    entries_.clear();
    firstByCode_.clear();
}

// try_emplace keeps the index of the first entry with this code; later duplicates are appended but
// not indexed.
void OperationCatalogue::add(std::string py, std::string code) {
    firstByCode_.try_emplace(code, entries_.size());
    entries_.push_back(OPInfo{std::move(py), std::move(code)});
}

const std::string* OperationCatalogue::lookupName(std::string_view code) const {
    const auto it = firstByCode_.find(code);
    if (it == firstByCode_.end()) return nullptr;
    const std::size_t i = it->second;
    // With entries ("a","5"), ("b","5"), ("c","5"), the lookup of "5" gives "b": only the entry
    // right after the first is checked.
    if (i + 1 < entries_.size() && entries_[i + 1].code == entries_[i].code) return &entries_[i + 1].py;
    return &entries_[i].py;
}

bool IsWordSeparator(char c) { return c == '\n' || c == '\r' || c == '\t' || c == ' '; }

ScannedWord ScanWord(std::string_view text, std::int32_t& pos) {
    ScannedWord w;
    const std::size_t n = text.size();
    // Converts the 1-based pos to a 0-based index; pos 0 or below counts as 1, and a pos past the
    // end gives an empty word with reachedEnd.
    std::size_t i = pos < 1 ? 0 : static_cast<std::size_t>(pos) - 1;
    if (i > n) i = n;
    while (i < n && IsWordSeparator(text[i])) ++i;
    const std::size_t start = i;
    while (i < n && !IsWordSeparator(text[i])) ++i;
    w.word = text.substr(start, i - start);
    w.start = start;
    // i is the separator's 0-based offset, so i + 2 is the 1-based position after it. For "ab cd"
    // from pos 1 the word is "ab" and pos becomes 4. The next scan gives "cd" and reaches the end
    // with pos still 4, so a third scan gives "cd" again.
    if (i < n) {
        // i < n means the word is non-empty and text[i] is the separator after it.
        pos = static_cast<std::int32_t>(i + 2);
    } else {
        w.reachedEnd = true;
    }
    return w;
}

std::string GetWordFromStr(ConverterState& state, std::string_view text, int restart,
                           foundation::Reporter& reporter) {
    if (restart == 1) state.gScanPos = 1;
    if (text.empty()) return {};
    // The scan position is an int32, so longer text is refused: Overflow is logged, an empty word
    // is returned, and gScanPos stays as it was.
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        foundation::logErr(reporter, kModule, "GetWordFromStr", foundation::err::Overflow,
                           foundation::ErrorDescription(foundation::err::Overflow));
        return {};
    }
    return std::string(ScanWord(text, state.gScanPos).word);
}

CatalogueLoad loadOperationCodeFromBytes(ConverterState& state, std::string_view bytes,
                                         foundation::Reporter& reporter) {
    CatalogueLoad result;
    try {
        OperationCatalogue& cat = state.catalogue;
        cat.clear();
        std::size_t p = 0;
        const std::size_t n = bytes.size();
        while (p < n) {
            // A line ends at CR LF, a lone CR or a lone LF.
            std::size_t e = p;
            while (e < n && bytes[e] != '\r' && bytes[e] != '\n') ++e;
            const std::string_view line = bytes.substr(p, e - p);
            // For "a\r\nb" the first line is "a" and p jumps past both bytes; a lone CR or LF
            // moves p by one.
            if (e == n) p = n;
            else if (bytes[e] == '\r' && e + 1 < n && bytes[e + 1] == '\n') p = e + 2;
            else p = e + 1;

            // Only a '#' in the first column skips a line; an indented one goes on to the "="
            // test.
            if (!line.empty() && line[0] == '#') continue;
            state.gScanPos = 1;
            std::string_view name = ScanWord(line, state.gScanPos).word;
            bool found = false;
            // Accepts both "name= value" and "name = value". A line like "name =5" is skipped,
            // because its second word is "=5".
            if (!name.empty() && name.back() == '=') {
                name.remove_suffix(1);
                found = true;
            } else {
                found = ScanWord(line, state.gScanPos).word == "=";
            }
            if (!found) continue;
            if (name == "lhs_operations") break;

            // Only the next word is the value. "0x1F" becomes "31"; anything else is kept as
            // written.
            std::string_view value = ScanWord(line, state.gScanPos).word;
            std::string code;
            const std::string_view trimmed = foundation::TrimBlanks(value);
            if (trimmed.size() >= 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X')) {
                code = foundation::U64ToDecimal(foundation::U64FromHex(trimmed.substr(2)));
            } else {
                code = std::string(value);
            }
            // For lt, neq and le the fixed code replaces whatever the line held.
            const std::string_view fixed = FixedCode(name);
            cat.add(std::string(name), fixed.empty() ? std::move(code) : std::string(fixed));
        }

        const auto& entries = cat.gOPInfo();
        result.listLines.reserve(entries.size());
        for (const OPInfo& e : entries) result.listLines.push_back(ListLine(e));
        std::string& table = result.tableText;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string idx = std::to_string(i);
            table += "OPInfo(" + idx + ").code = \"" + entries[i].code + "\"\r\n";
            table += "OPInfo(" + idx + ").py = \"" + entries[i].py + "\"\r\n";
            table += "\r\n";
        }
        result.loaded = true;
    } catch (const std::exception& ex) {
        foundation::logErr(reporter, kModule, "loadOperationCode", 7, ex.what());
        result.listLines.clear();
        result.tableText.clear();
    }
    return result;
}

CatalogueLoad loadOperationCode(ConverterState& state, const std::string& path,
                                const std::filesystem::path& programFolder,
                                foundation::Reporter& reporter, foundation::Dialogs& dialogs) {
    const std::filesystem::path file =
        path.empty() ? programFolder / std::filesystem::path(kCatalogueFileName)
                     : foundation::PathFromUtf8(path);
    const std::string shown = path.empty() ? foundation::PathToUtf8(file) : path;
    std::error_code ec;
    // The error_code overload turns a status failure into false, so it is reported as a missing
    // file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        foundation::logErr(reporter, kModule, "loadOperationCode", foundation::err::FileNotFound,
                           foundation::ErrorDescription(foundation::err::FileNotFound));
        return {};
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        foundation::logErr(reporter, kModule, "loadOperationCode", foundation::err::PathFileAccess,
                           foundation::ErrorDescription(foundation::err::PathFileAccess));
        return {};
    }
    // An empty file leaves the catalogue untouched and loaded false; the caller sees endProgram
    // instead.
    if (size == 0) {
        CatalogueLoad ended;
        ended.endProgram = true;
        dialogs.messageBox("当前目录中并无[" + shown + "]文件", "Pyrnik");
        dialogs.endProgram();
        return ended;
    }
    const std::optional<std::string> bytes = foundation::ReadFileBytes(file);
    if (!bytes) {
        foundation::logErr(reporter, kModule, "loadOperationCode", foundation::err::PathFileAccess,
                           foundation::ErrorDescription(foundation::err::PathFileAccess));
        return {};
    }
    return loadOperationCodeFromBytes(state, *bytes, reporter);
}

}  // namespace pyrnik
