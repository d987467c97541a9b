#pragma once
// The operation catalogue: operation names and codes read from the module system's
// header_operations.py, and the word scanner shared by the catalogue reader and the block
// conversion.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"

namespace pyrnik {

// One catalogue entry.
struct OPInfo {
    std::string py;    // the name as written in the catalogue file
    std::string code;  // decimal text, compared as text by the conversion
};

// The catalogue in file order, duplicates included, with an index so that a lookup costs
// the same whatever the catalogue's size.
class OperationCatalogue {
public:
    void clear();
    void add(std::string py, std::string code);

    const std::vector<OPInfo>& gOPInfo() const { return entries_; }
    std::int32_t gOPCount() const { return static_cast<std::int32_t>(entries_.size()); }

    // The name for a lookup code: the first entry with that code, or the entry right after
    // it when that one has the same code (only that one following entry is considered).
    // nullptr when no entry has the code.
    const std::string* lookupName(std::string_view code) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<OPInfo> entries_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> firstByCode_;
};

// Everything the converter keeps between button presses.
struct ConverterState {
    OperationCatalogue catalogue;
    // 1-based position into the text that GetWordFromStr scans; one position shared by all
    // scanning in the converter.
    std::int32_t gScanPos = 1;
    // Named conversion writes the forms pyrnik-cli build reads back to the same words (see
    // AppendArgumentNamed's exact).
    bool sourceForms = false;
};

// One step of the word scanner over a view, without copying the text.
struct ScannedWord {
    std::string_view word;
    std::size_t start = 0;    // 0-based offset of the word (of the end when it is empty)
    bool reachedEnd = false;  // the text ended before a separator after the word
};

bool IsWordSeparator(char c);

// Scans the next word from pos (1-based) on. Separators are LF, CR, tab and blank. At the
// first separator after a non-empty word, pos moves past that separator; when the text ends
// first, pos stays where it was, so the next scan returns the same last word again.
ScannedWord ScanWord(std::string_view text, std::int32_t& pos);

// The next word of text from state.gScanPos on; restart == 1 first sets gScanPos to 1.
std::string GetWordFromStr(ConverterState& state, std::string_view text, int restart,
                           foundation::Reporter& reporter);

// What a catalogue load hands to the window.
struct CatalogueLoad {
    bool loaded = false;      // the catalogue was rebuilt; listLines and tableText are valid
    bool endProgram = false;  // the file was empty: the program was told to end
    std::vector<std::string> listLines;  // OPList: "0030 name"
    std::string tableText;    // OPInfo(i).code = "..." / OPInfo(i).py = "..." lines, CR LF
};

inline constexpr std::string_view kCatalogueFileName = "header_operations.py";

// Builds the catalogue from the file at path; an empty path means programFolder /
// "header_operations.py". A missing or unreadable file is reported (module "Module1",
// procedure "loadOperationCode") and leaves the catalogue as it was; an empty file shows a
// message box and ends the program through dialogs. Lines end at CR LF, a lone CR or a
// lone LF.
CatalogueLoad loadOperationCode(ConverterState& state, const std::string& path,
                                const std::filesystem::path& programFolder,
                                foundation::Reporter& reporter, foundation::Dialogs& dialogs);

// The same rules over bytes already in memory (the reader of the function above).
CatalogueLoad loadOperationCodeFromBytes(ConverterState& state, std::string_view bytes,
                                         foundation::Reporter& reporter);

}  // namespace pyrnik
