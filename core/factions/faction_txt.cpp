/*
 * Reads and writes factions.txt through the VisitFaction description, where each read, write,
 * count, check and comparison is one visitor driven over a FactionRecord. ReadFactions resets the
 * table, reads the header and count, then reads each faction with readFaction, which first sizes
 * the relations row from the file's own line. The table stays marked incomplete unless every step
 * passes, and FormatFactionFile refuses an incomplete table. When saving, FormatFactionFile checks
 * each faction, keeps its original bytes where rereading them gives its current values, and
 * otherwise writes it with appendFaction. LoadFactionCSVFile only lays display names over a loaded
 * table.
 */
#include "core/factions/faction_txt.h"

#include <utility>

#include "core/factions/faction_description.h"
#include "core/foundation/files.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"

namespace ostrel {

namespace {

// The module and routine names that go into each report.
constexpr const char* kModule = "Functions";
constexpr const char* kLoad = "LoadFactionFile";
constexpr const char* kSave = "saveFactionFile";

// Only space, CR and LF separate tokens in this count, so a tab is taken as part of a token.
bool isSep(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// The tokens on the relations line of the faction that starts at the stream's position: the
// line after the one holding the faction's id. The game reads one relation per faction, but a
// hand-edited row is easily one short or long; reading the row as the line holds it keeps the
// next faction where it is and lets the check name the row.
std::size_t relationsOnNextLine(const foundation::TokenStream& ts) {
    const std::string& d = ts.bytes();
    // The scan starts at byte gFilePos - 1 and stops at gFileLen, both clamped to the bytes held.
    // A position below 1 or a negative length leaves nothing to count, which gives 0 relations.
    const std::size_t len = std::min<std::size_t>(d.size(), ts.gFileLen < 0 ? 0 : ts.gFileLen);
    std::size_t p = ts.gFilePos < 1 ? len : std::min<std::size_t>(len, ts.gFilePos - 1);
    while (p < len && isSep(d[p])) ++p;
    while (p < len && d[p] != '\r' && d[p] != '\n') ++p;
    // Passing the id's line and then one CR, LF or CR LF lands at the start of the relations line.
    if (p < len && d[p] == '\r') ++p;
    if (p < len && d[p] == '\n') ++p;
    std::size_t n = 0;
    // Counts tokens until the line ends. " 0.000000  -0.500000 " counts 2, however many spaces
    // stand between the values.
    while (p < len && d[p] != '\r' && d[p] != '\n') {
        if (d[p] == ' ') {
            ++p;
            continue;
        }
        ++n;
        while (p < len && !isSep(d[p])) ++p;
    }
    return n;
}

void readFaction(TableReader& r, FactionRecord& f) {
    // VisitFaction visits as many relations as the vector holds, so the row is sized before the
    // visit. A short or long line is then read as it stands instead of pulling tokens from the
    // next line.
    f.relations.resize(relationsOnNextLine(r.stream()));
    try {
        VisitFaction(ReadVisitor(r), f);
    } catch (...) {
        // The display name is set even when the read throws, so a partly read faction still has a
        // name to show. The exception then goes on to ReadFactions.
        f.dispName = f.name;
        throw;
    }
    f.dispName = f.name;
}

// The fewest tokens a faction takes: no relations, no ranks.
std::int64_t minTokens() {
    // A default record has no relations and no ranks, so the count covers the fixed fields only.
    // headerAndCount takes this as the fewest tokens per faction.
    const FactionRecord fewest;
    TokenCountVisitor c;
    VisitFaction(c, fewest);
    return c.tokens;
}

void appendFaction(std::string& out, const FactionRecord& f, std::string_view eol) {
    // The first visit gathers the bound that RecordWriter needs before the second visit writes the
    // fields with eol.
    BoundVisitor bound;
    VisitFaction(bound, f);
    RecordWriter w(out, bound.bound);
    VisitFaction(WriteVisitor(w, eol, false), f);
}

} // namespace

void FactionTable::reset() {
    gFactions.clear();
    source.clear();
    // -1 marks the table as not loaded, which is different from a loaded file that holds zero
    // factions.
    gFactionCount = -1;
    gFactionHeader = {};
    incomplete = false;
}

std::vector<const Field*> FactionFields() {
    FactionRecord one;
    // One relation and one rank make each repeated field appear exactly once in the list.
    one.relations.resize(1);
    one.ranks.resize(1);
    FieldListVisitor list;
    VisitFaction(list, std::as_const(one));
    return list.fields;
}

std::optional<std::string> BadFactionField(const FactionRecord& f) {
    TokenCheckVisitor check;
    VisitFaction(check, f);
    return check.bad;
}

bool FactionFileValuesEqual(const FactionRecord& a, const FactionRecord& b) {
    // VisitFaction visits only the shorter relations row, so without this check, rows of different
    // lengths would compare equal over their common part.
    if (a.relations.size() != b.relations.size()) return false;
    SameValuesVisitor same;
    VisitFaction(same, a, b);
    return same.same;
}

std::string FactionText(const FactionRecord& f) {
    std::string out;
    appendFaction(out, f, "\r\n");
    return out;
}

std::string FactionShownName(const FactionRecord& f) {
    return f.dispName.empty() ? f.name : f.dispName;
}

bool ReadFactions(FactionTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
                  foundation::Progress& progress, std::string_view sourceName) {
    const bool ok = Guarded(reporter, kLoad, false, [&] {
        table.reset();
        // Any early return or exception below leaves this flag set, so FormatFactionFile will not
        // write a partial table.
        table.incomplete = true; // until the last check passed
        TableReader r(tokens, reporter, sourceName, kLoad, "faction");
        std::string countText;
        const auto count = r.headerAndCount(table.gFactionHeader, minTokens(), countText);
        if (!count) return false;
        table.gFactionCount = *count;
        table.gFactions.resize(static_cast<std::size_t>(*count));
        // The bar keeps the party templates' count: factions are few and read at once.
        progress.pumpEvents();
        try {
            for (std::int32_t i = 0; i < *count; ++i) {
                r.startRecord(i);
                FactionRecord& f = table.gFactions[static_cast<std::size_t>(i)];
                f.index = i;
                readFaction(r, f);
                // Stops at the end of the tokens. Whether stopping early is an error is left to
                // finish, which gets the declared count.
                if (r.pastEnd()) break;
            }
        } catch (const TableReader::Stop& stop) {
            return r.fail(stop);
        }
        if (!r.finish(*count, countText)) return false;
        // The kept source is what lets FormatFactionFile write unchanged factions with their
        // original bytes.
        table.source = r.keptSource(table.gFactionHeader, *count);
        table.incomplete = false;
        return true;
    });
    if (!ok) {
        // Set again here so that a failure reaching Guarded also leaves the table marked
        // incomplete.
        table.incomplete = true;
        foundation::ExplainFailedTableRead(reporter, tokens, kLoad, sourceName);
    }
    return ok;
}

FactionLoad LoadFactionFile(FactionTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, kLoad, FactionLoad::Incomplete, [&] {
        table.reset();
        // Looked up directly: a module without the file is no fault to report.
        if (env.settings.ModPath.empty()) return FactionLoad::Missing;
        // The file name is appended to ModPath directly, with no separator added between them.
        const std::string path = env.settings.ModPath + std::string(fileName);
        const auto length = foundation::RegularFileSize(PathFromUtf8(path));
        if (!length) return FactionLoad::Missing;
        // An empty file is reported and marked incomplete rather than read as zero factions, so
        // the table is never saved over it.
        if (*length == 0) {
            table.incomplete = true;
            logErr(env.reporter, kModule, kLoad, "0",
                   std::string(fileName) + " is empty: the module's factions are not loaded, and the file is "
                                           "not written.");
            return FactionLoad::Incomplete;
        }
        if (!env.tokens.open(PathFromUtf8(path), kModule, kLoad)) {
            table.incomplete = true;
            return FactionLoad::Incomplete;
        }
        const bool ok = ReadFactions(table, env.tokens, env.reporter, env.progress, fileName);
        // The stream is closed whatever the result, before the outcome is mapped to a FactionLoad.
        env.tokens.close();
        return ok ? FactionLoad::Complete : FactionLoad::Incomplete;
    });
}

std::optional<std::string> FormatFactionFile(const FactionTable& table, foundation::Reporter& reporter,
                                             std::string_view fileName) {
    return Guarded(reporter, kSave, std::optional<std::string>(), [&]() -> std::optional<std::string> {
        if (!CheckTableWritable({kSave, "faction", "factions", table.gFactionCount, table.gFactions.size(),
                                 table.incomplete, table.gFactionHeader},
                                reporter, fileName))
            return std::nullopt;
        std::string out;
        // The size hint is the original text plus some slack when bytes were kept, and otherwise
        // about 400 bytes per faction.
        out.reserve(table.source.kept() ? table.source.text->size() + 4096
                                        : static_cast<std::size_t>(table.gFactionCount) * 400 + 64);
        SourceTextWriter writer(table.source, true, out, true);
        writer.header(table.gFactionHeader);
        writer.count(table.gFactionCount, "");
        RecordRereader again;
        FactionRecord asRead;
        for (std::int32_t i = 0; i < table.gFactionCount; ++i) {
            const FactionRecord& f = table.gFactions[static_cast<std::size_t>(i)];
            // One unwritable field fails the whole save before anything is returned, and the
            // report names the faction's index and id.
            if (auto bad = BadFactionField(f)) {
                logErr(reporter, kModule, kSave, "0",
                       std::string(fileName) + " not saved: faction " + std::to_string(i) + " (" +
                           foundation::QuoteForReport(f.id, 80) + "): " + *bad + ".");
                return std::nullopt;
            }
            writer.record(
                static_cast<std::size_t>(i), [&](std::string& o, std::string_view eol) { appendFaction(o, f, eol); },
                [&](std::string_view bytes) {
                    // Rereads the kept bytes of record i into asRead and compares them with f,
                    // including the length of the relations row. As FormatFactionFile promises, a
                    // faction whose values match is written as the bytes it was read from.
                    return again.read(bytes, [&](TableReader& r) { readFaction(r, asRead); }) &&
                           FactionFileValuesEqual(f, asRead);
                });
        }
        return out;
    });
}

bool LoadFactionCSVFile(FactionTable& table, ModuleEnv& env, std::string_view fileName, int* namedCount) {
    return Guarded(env.reporter, "LoadFactionCSVFile", false, [&] {
        if (namedCount) *namedCount = 0;
        // Display names need loaded factions, so a count of 0 or -1 reads nothing.
        if (table.gFactionCount <= 0) return false;
        // Names of factions are a nicety: a language without the file is no fault.
        if (!foundation::IsLanguageCode(env.settings.Language)) return false;
        bool found = false;
        for (const std::string& path : CsvFileCandidates(env.settings, fileName))
            found = found || FileExists(path);
        if (!found) return false;
        auto text = ReadDisplayNameCsv(env, fileName, "LoadFactionCSVFile");
        if (!text) return false;
        return ApplyDisplayNames(table.gFactions, table.gFactionCount, *text, env.reporter, "LoadFactionCSVFile",
                                 namedCount);
    });
}

} // namespace ostrel
