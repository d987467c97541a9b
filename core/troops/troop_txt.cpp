/*
 * Reads and writes troops.txt by walking each troop's fields with VisitTroop and a different
 * visitor per job (reading, counting tokens, comparing, measuring, writing, checking), so the
 * field layout of each edition is stated in one place. ReadTroops resets the table, reads the
 * header and count, checks the count against the tokens left, then reads each record and keeps the
 * source text. table.incomplete stays true from the start of a read until every check has passed,
 * and saving refuses such a table. FormatTroopFile builds the whole text, reusing kept bytes for
 * troops that still read back the same, and saveTroopFile hands that text to SaveTableFile.
 */
#include "core/troops/troop_txt.h"

#include <string>
#include <utility>

#include "core/foundation/files.h"
#include "core/foundation/u64.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"
#include "core/troops/troop_description.h"

namespace ostrel {

namespace {

constexpr const char* kModule = "Functions";

// The rethrow leaves the stop to the catch in ReadTroops; edited is cleared only after a complete
// read, marking the record as matching the file.
void readTroop(TableReader& r, TroopRecord& t, TroopEdition edition) {
    try {
        VisitTroop(ReadVisitor(r), edition, t);
    } catch (...) {
        t.dispName = t.name; // the names were read before anything can stop the reading
        throw;
    }
    t.dispName = t.name;
    t.edited = false;
}

// The fewest tokens a troop of the edition takes.
std::int64_t minTokens(TroopEdition edition) {
    // Counts the tokens of a default troop, the least any record of the edition can take; used as
    // a per-record lower bound on the count.
    const TroopRecord fewest;
    TokenCountVisitor c;
    VisitTroop(c, edition, fewest);
    return c.tokens;
}

// The values the file holds of a troop (the editor's own members, such as its display name, aside).
bool sameFileValues(const TroopRecord& a, const TroopRecord& b, TroopEdition edition) {
    SameValuesVisitor same;
    VisitTroop(same, edition, a, b);
    return same.same;
}

// A first pass measures the entry so the RecordWriter gets its bound before the second pass
// writes; FormatTroopFile passes the kept file's line end as eol.
void appendEntry(std::string& out, const TroopRecord& t, TroopEdition edition, bool clipboard,
                 std::string_view eol = "\r\n") {
    BoundVisitor bound;
    VisitTroop(bound, edition, t);
    RecordWriter w(out, bound.bound);
    VisitTroop(WriteVisitor(w, eol, clipboard), edition, t);
}

// Names a troop in save reports by index and id, the id quoted with a limit of 80 for the report.
std::string recordName(std::int32_t i, const TroopRecord& t) {
    return "troop " + std::to_string(i) + " (" + foundation::QuoteForReport(t.id, 80) + ")";
}

} // namespace

void TroopTable::reset() {
    gTroops.clear();
    source.clear();
    // -1 rather than 0, so an unloaded table differs from a loaded table with no troops.
    gTroopCount = -1;
    gTroopHeader = {};
    incomplete = false;
}

// Only the exact three tokens select WithImage; "troopsfile version 3" or any other header reads
// as Classic.
TroopEdition TroopEditionOf(const std::array<std::string, 3>& header) {
    return header[0] == "troopsfile" && header[1] == "version" && header[2] == "2" ? TroopEdition::WithImage
                                                                                   : TroopEdition::Classic;
}

bool ReadTroops(TroopTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
                foundation::Progress& progress, std::string_view sourceName) {
    const bool ok = Guarded(reporter, "LoadTroopFile", false, [&] {
        table.reset();
        table.incomplete = true; // until the last check passed

        TableReader r(tokens, reporter, sourceName, "LoadTroopFile", "troop");
        std::string countText;
        // The edition is known from the header only, so the bound below takes the smaller layout.
        const auto count = r.headerAndCount(table.gTroopHeader, minTokens(TroopEdition::Classic), countText);
        if (!count) return false;
        const TroopEdition edition = TroopEditionOf(table.gTroopHeader);
        // Checked before the resize, so a count the remaining tokens cannot hold never allocates a
        // table of that size.
        if (*count * minTokens(edition) > TokensLeft(tokens))
            return r.fail(foundation::err::SubscriptOutOfRange,
                          "troop count " + foundation::QuoteForReport(countText) +
                              " is negative or more than the file can hold");
        table.gTroopCount = *count;
        // Slots 0 to count, one more than the troops read.
        table.gTroops.resize(static_cast<std::size_t>(*count) + 1);
        progress.setMaximum(*count);
        progress.pumpEvents();

        try {
            std::string inform;
            for (std::int32_t i = 0; i < *count; ++i) {
                r.startRecord(i);
                progress.setValue(i);
                inform.assign("Load... ");
                AppendInt(inform, i);
                inform += " .\r\n";
                progress.setInformText(inform);
                TroopRecord& t = table.gTroops[static_cast<std::size_t>(i)];
                t.index = i;
                readTroop(r, t, edition);
                // When the tokens ran out the loop stops; r.finish then judges the shortfall
                // against the count.
                if (r.pastEnd()) break;
            }
        } catch (const TableReader::Stop& stop) {
            return r.fail(stop);
        }
        if (!r.finish(*count, countText)) return false;
        // Kept so FormatTroopFile can write unchanged troops, header and count as the bytes they
        // came from.
        table.source = r.keptSource(table.gTroopHeader, *count);
        table.incomplete = false;
        progress.setInformText("Load OK.\r\n");
        return true;
    });
    if (!ok) {
        // Set again because Guarded can end the lambda before it set the flag itself.
        table.incomplete = true;
        foundation::ExplainFailedTableRead(reporter, tokens, "LoadTroopFile", sourceName);
    }
    return ok;
}

bool LoadTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "LoadTroopFile", false, [&] {
        // Reset first, so a missing or empty file leaves an unloaded table rather than the
        // previous one.
        table.reset();
        return LoadTableFile(env, fileName, "LoadTroopFile", true, [&](foundation::TokenStream& tokens) {
            return ReadTroops(table, tokens, env.reporter, env.progress, fileName);
        });
    });
}

std::string TroopEntryText(const TroopRecord& troop, TroopEdition edition) {
    std::string out;
    appendEntry(out, troop, edition, false);
    return out;
}

std::string TroopClipboardText(const TroopRecord& troop, TroopEdition edition) {
    std::string out;
    appendEntry(out, troop, edition, true);
    return out;
}

std::optional<std::string> BadTroopField(const TroopRecord& t, TroopEdition edition) {
    TokenCheckVisitor check;
    VisitTroop(check, edition, t);
    return check.bad;
}

std::vector<const Field*> TroopFields(TroopEdition edition) {
    const TroopRecord one;
    FieldListVisitor list;
    VisitTroop(list, edition, one);
    return list.fields;
}

std::optional<std::string> FormatTroopFile(TroopTable& table, foundation::Reporter& reporter,
                                           std::string_view fileName) {
    return Guarded(
        reporter, "saveTroopFile", std::optional<std::string>(), [&]() -> std::optional<std::string> {
            if (!CheckTableWritable({"saveTroopFile", "troop", "troops", table.gTroopCount,
                                     table.gTroops.size(), table.incomplete, table.gTroopHeader},
                                    reporter, fileName))
                return std::nullopt;
            const TroopEdition edition = TroopEditionOf(table.gTroopHeader);
            std::string out;
            // Only a capacity hint: kept source size plus 4096, otherwise 800 bytes per troop plus
            // 64.
            out.reserve(table.source.kept() ? table.source.text->size() + 4096
                                            : static_cast<std::size_t>(table.gTroopCount) * 800 + 64);
            // Kept bytes are eligible only when the kept source has the same edition as the header
            // being written.
            SourceTextWriter writer(table.source, TroopEditionOf(table.source.header) == edition, out);
            writer.header(table.gTroopHeader);
            writer.count(table.gTroopCount, " ");
            RecordRereader again;
            TroopRecord asRead;
            for (std::int32_t i = 0; i < table.gTroopCount; ++i) {
                TroopRecord& t = table.gTroops[static_cast<std::size_t>(i)];
                // The prefix goes into the record itself, so "swadian" becomes "trp_swadian" in
                // the table even if the save then fails; "trp_x" stays as it is.
                if (t.id.compare(0, 4, "trp_") != 0) t.id.insert(0, "trp_");
                // The first troop with a bad field stops the whole format, so no partial text is
                // ever returned.
                if (auto bad = BadTroopField(t, edition)) {
                    logErr(reporter, kModule, "saveTroopFile", "0",
                           std::string(fileName) + " not saved: " + recordName(i, t) + ": " + *bad + ".");
                    return std::nullopt;
                }
                // The first lambda writes the troop afresh; the second rereads the kept bytes into
                // asRead and accepts them only when they read back with the same file values as t.
                writer.record(
                    static_cast<std::size_t>(i),
                    [&](std::string& o, std::string_view eol) { appendEntry(o, t, edition, false, eol); },
                    [&](std::string_view bytes) {
                        return again.read(bytes, [&](TableReader& r) { readTroop(r, asRead, edition); }) &&
                               sameFileValues(t, asRead, edition);
                    });
            }
            return out;
        });
}

bool saveTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "saveTroopFile", false, [&] {
        return SaveTableFile(
            env, fileName, "saveTroopFile", table.gTroopCount,
            [&] { return FormatTroopFile(table, env.reporter, fileName); }, "save ok.\r\n");
    });
}

} // namespace ostrel
