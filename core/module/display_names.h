#pragma once
// Display names from the language CSV files (troops.csv, item_kinds.csv,
// party_templates.csv): reading a file through the workspace, splitting its lines, and giving
// each record whose id matches a line that line's name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/text.h"
#include "core/module/workspace.h"

namespace ostrel {

// The first three steps of the display-name loaders: nothing when gCsvMissing is set; the
// file through ModulesFile; message 8 + " ( " + path + " )" in the red label when it is empty;
// the whole text as UTF-8, or the message box "vbNullString" when nothing could be read.
std::optional<std::string> ReadDisplayNameCsv(ModuleEnv& env, std::string_view fileName,
                                              std::string_view procedure);

// The display-name files of an open, in the order it reads them.
inline constexpr const char* kDisplayNameFiles[] = {"item_kinds.csv", "troops.csv", "party_templates.csv"};

// A report in plain words for an open that found no display names: the game language, every
// path looked at for each display-name file with what was found there (found, missing,
// empty) or, when the language code is missing or no folder name, the language.txt to check;
// and that records without a display name show the names from the TXT files. In the chosen
// language through env.messages (section "DisplayNames_Messages").
std::string MissingDisplayNamesReport(const ModuleEnv& env);

// Splits CSV text into lines at CR LF or at a lone LF.
std::vector<std::string_view> SplitCsvLines(std::string_view text);

// Lower-cased ids of records 0..count-1 mapped to their record numbers (records sharing an id
// are chained), so that each CSV line costs one lookup instead of a pass over the table.
class IdIndex {
  public:
    template <class Records> IdIndex(const Records& records, std::int32_t count) {
        const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
        next_.assign(n, -1);
        first_.reserve(n);
        // Inserting from the back keeps every chain in table order.
        for (std::size_t i = n; i-- > 0;) {
            auto [it, inserted] =
                first_.try_emplace(foundation::ToLowerAscii(records[i].id), static_cast<std::int32_t>(i));
            if (!inserted) {
                next_[i] = it->second;
                it->second = static_cast<std::int32_t>(i);
            }
        }
    }
    // First record with this lower-cased id, or -1; then next(i) until -1.
    std::int32_t find(const std::string& lowerId) const {
        auto it = first_.find(lowerId);
        return it == first_.end() ? -1 : it->second;
    }
    std::int32_t next(std::int32_t i) const { return next_[static_cast<std::size_t>(i)]; }

  private:
    std::unordered_map<std::string, std::int32_t> first_;
    std::vector<std::int32_t> next_;
};

// Gives every record whose id matches field 1 of a CSV line (without regard to case) field 2
// as its dispName; a later line wins. A non-blank line without "|" that matches a record has
// no name: reported (9 "Subscript out of range") and the reading stops with false, names set
// before stay. Lines that match nothing are passed over. named receives how many records got
// a name.
template <class Records>
bool ApplyDisplayNames(Records& records, std::int32_t count, std::string_view csvText,
                       foundation::Reporter& reporter, std::string_view procedure, int* named) {
    IdIndex index(records, count);
    std::vector<char> got(count < 0 ? 0 : static_cast<std::size_t>(count), 0);
    int gotCount = 0;
    bool ok = true;
    std::string key;
    for (std::string_view line : SplitCsvLines(csvText)) {
        std::size_t a = line.find_first_not_of(' ');
        if (a == std::string_view::npos) continue; // blank line
        const std::size_t bar = line.find('|');
        key = foundation::ToLowerAscii(line.substr(0, bar));
        std::int32_t r = index.find(key);
        if (r < 0) continue;
        if (bar == std::string_view::npos) {
            logErr(reporter, "Functions", procedure, foundation::err::SubscriptOutOfRange,
                   std::string(foundation::ErrorDescription(foundation::err::SubscriptOutOfRange)) +
                       " (line \"" + std::string(line) + "\" has no name after its id)");
            ok = false;
            break;
        }
        std::string_view rest = line.substr(bar + 1);
        const std::string_view name = rest.substr(0, rest.find('|'));
        for (; r >= 0; r = index.next(r)) {
            records[static_cast<std::size_t>(r)].dispName.assign(name);
            if (!got[static_cast<std::size_t>(r)]) {
                got[static_cast<std::size_t>(r)] = 1;
                ++gotCount;
            }
        }
    }
    if (named) *named = gotCount;
    return ok;
}

} // namespace ostrel
