/*
 * Reads and writes party_templates.txt by running the table_description visitors over
 * VisitPartyTemplate, so the field order is defined in one place. Loading resets the table and
 * marks it incomplete until every check passes. It then reads the header and count, reads each
 * template into gPartyTemplates (sized count + 1 for the scratch entry), and keeps the source
 * bytes. Saving checks the table, counts the templates to write, and passes each to
 * SourceTextWriter with two functions: one formats a fresh line, the other re-reads given bytes
 * and compares their file values with the line to write. The CSV loader then lays display names
 * over the loaded table.
 */
#include "core/party_templates/pt_txt.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/foundation/files.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"
#include "core/party_templates/pt_description.h"

namespace ostrel {

namespace {

constexpr const char* kModule = "Functions";

// dispName starts as the TXT name. The catch sets it even when reading stops part-way, then
// rethrows so the stop reaches ReadPartyTemplates.
void readTemplate(TableReader& r, PartyTemplateRecord& pt) {
    try {
        VisitPartyTemplate(ReadVisitor(r), pt);
    } catch (...) {
        pt.dispName = pt.name; // the name was read before anything can stop the reading
        throw;
    }
    pt.dispName = pt.name;
}

// The fewest tokens a template takes: every member slot empty.
std::int64_t minTokens() {
    PartyTemplateRecord fewest;
    for (PartyTemplateMember& m : fewest.members)
        m.troop = -1;
    TokenCountVisitor c;
    // Because the visit skips the other three fields of a slot whose troop is negative, only the
    // leading fields and one troop per slot are counted.
    VisitPartyTemplate(c, std::as_const(fewest));
    return c.tokens;
}

// A template whose id has two characters or fewer is left out of the saved file and out of its
// count.
bool isWritten(const PartyTemplateRecord& pt) {
    return pt.id.size() > 2;
}

// The values the file holds of a template; an empty slot is its troop number alone.
bool sameFileValues(const PartyTemplateRecord& a, const PartyTemplateRecord& b) {
    SameValuesVisitor same;
    VisitPartyTemplate(same, a, b);
    return same.same;
}

// BoundVisitor walks the template first to gather what RecordWriter needs, and only then does
// WriteVisitor write the fields.
void appendLine(std::string& out, const PartyTemplateRecord& pt, std::string_view eol = "\r\n") {
    BoundVisitor bound;
    VisitPartyTemplate(bound, pt);
    RecordWriter w(out, bound.bound);
    VisitPartyTemplate(WriteVisitor(w, eol, false), pt);
}

} // namespace

void PartyTemplateTable::reset() {
    gPartyTemplates.clear();
    source.clear();
    gPTCount = -1;
    gPTHeader = {};
    incomplete = false;
}

// Example: count 5 with factor 1.5 gives 7.5; floor 7 is odd, so r becomes 8. Factor 0.5 gives
// 2.5; floor 2 is even and stays. NaN or infinite products give nullopt.
std::optional<std::int32_t> ScaleCount(std::int32_t count, double factor) {
    const double x = static_cast<double>(count) * factor;
    if (!std::isfinite(x)) return std::nullopt;
    // Ties go to the even neighbour.
    double r = std::floor(x);
    const double diff = x - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    // The range is checked on the rounded value, so a product just above 2147483647 that rounds
    // down to it still fits.
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::string PartyTemplateLineText(const PartyTemplateRecord& pt) {
    std::string out;
    appendLine(out, pt);
    return out;
}

std::optional<std::string> BadPartyTemplateField(const PartyTemplateRecord& pt) {
    TokenCheckVisitor check;
    VisitPartyTemplate(check, pt);
    return check.bad;
}

std::vector<const Field*> PartyTemplateFields() {
    const PartyTemplateRecord one;
    FieldListVisitor list;
    VisitPartyTemplate(list, one);
    return list.fields;
}

bool ReadPartyTemplates(PartyTemplateTable& table, foundation::TokenStream& tokens,
                        foundation::Reporter& reporter, foundation::Progress& progress,
                        std::string_view sourceName) {
    const bool ok = Guarded(reporter, "LoadPTFile", false, [&] {
        table.reset();
        table.incomplete = true; // until the last check passed

        TableReader r(tokens, reporter, sourceName, "LoadPTFile", "template");
        std::string countText;
        const auto count = r.headerAndCount(table.gPTHeader, minTokens(), countText);
        if (!count) return false;
        table.gPTCount = *count;
        // The +1 leaves the scratch entry for a new template after the read ones.
        table.gPartyTemplates.resize(static_cast<std::size_t>(*count) + 1);
        progress.setMaximum(*count);
        progress.pumpEvents();

        try {
            for (std::int32_t i = 0; i < *count; ++i) {
                r.startRecord(i);
                PartyTemplateRecord& pt = table.gPartyTemplates[static_cast<std::size_t>(i)];
                pt.index = i;
                readTemplate(r, pt);
                // Stopping at pastEnd leaves the judgment to finish, which is given the expected
                // count and its text.
                if (r.pastEnd()) break;
            }
        } catch (const TableReader::Stop& stop) {
            // A Stop thrown inside a template becomes the reader's failure report; the table stays
            // marked incomplete.
            return r.fail(stop);
        }
        if (!r.finish(*count, countText)) return false;
        // The source bytes are kept only after a complete read, so a save never works from the
        // bytes of a partial one.
        table.source = r.keptSource(table.gPTHeader, *count);
        table.incomplete = false;
        progress.setInformText("load ok.\r\n");
        return true;
    });
    // Any false result marks the table incomplete again before the failure is explained, so a
    // later save refuses to write.
    if (!ok) {
        table.incomplete = true;
        foundation::ExplainFailedTableRead(reporter, tokens, "LoadPTFile", sourceName);
    }
    return ok;
}

bool LoadPTFile(PartyTemplateTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "LoadPTFile", false, [&] {
        // Resetting first means a file that cannot be loaded leaves an empty table (count -1)
        // rather than the previous module's.
        table.reset();
        return LoadTableFile(env, fileName, "LoadPTFile", true, [&](foundation::TokenStream& tokens) {
            return ReadPartyTemplates(table, tokens, env.reporter, env.progress, fileName);
        });
    });
}

std::optional<std::string> FormatPartyTemplateFile(const PartyTemplateTable& table,
                                                   PartySizeScaleSettings& scale,
                                                   foundation::Reporter& reporter,
                                                   std::string_view fileName) {
    return Guarded(
        reporter, "savePartyTemplateFile", std::optional<std::string>(), [&]() -> std::optional<std::string> {
            if (!CheckTableWritable({"savePartyTemplateFile", "party template", "party templates",
                                     table.gPTCount, table.gPartyTemplates.size(), table.incomplete,
                                     table.gPTHeader},
                                    reporter, fileName))
                return std::nullopt;
            // Negative factors fall back to 1. When both end up at 1, scaling is switched off in
            // the caller's settings, which is why scale is not const.
            double minFactor = 1.0, maxFactor = 1.0;
            if (scale.enabled) {
                minFactor = scale.minFactor < 0 ? 1.0 : scale.minFactor;
                maxFactor = scale.maxFactor < 0 ? 1.0 : scale.maxFactor;
                if (minFactor == 1.0 && maxFactor == 1.0) scale.enabled = false;
            }
            const bool scaling = scale.enabled;

            // The count is written before any template, so the templates isWritten accepts are
            // counted in a pass of their own.
            std::int32_t written = 0;
            for (std::int32_t i = 0; i < table.gPTCount; ++i)
                if (isWritten(table.gPartyTemplates[static_cast<std::size_t>(i)])) ++written;

            std::string out;
            out.reserve(table.source.kept() ? table.source.text->size() + 4096
                                            : static_cast<std::size_t>(table.gPTCount) * 100 + 64);
            // One layout only: a header that changed leaves the templates' bytes usable.
            SourceTextWriter writer(table.source, true, out);
            writer.header(table.gPTHeader);
            writer.count(written, "");
            // again and asRead are reused across templates to re-read candidate bytes.
            RecordRereader again;
            PartyTemplateRecord asRead;
            PartyTemplateRecord scaled; // the template as written while scaling
            for (std::int32_t i = 0; i < table.gPTCount; ++i) {
                const PartyTemplateRecord& pt = table.gPartyTemplates[static_cast<std::size_t>(i)];
                if (!isWritten(pt)) continue;
                // One bad field refuses the whole file: nullopt is returned and nothing reaches
                // the writer.
                if (auto bad = BadPartyTemplateField(pt)) {
                    logErr(reporter, kModule, "savePartyTemplateFile", "0",
                           std::string(fileName) + " not saved: template " + std::to_string(i) + " (" +
                               foundation::QuoteForReport(pt.id, 80) + "): " + *bad + ".");
                    return std::nullopt;
                }
                // Scaling works on a copy, so the table keeps its counts; empty slots are left as
                // they are. Example: minFactor 0.5 and maxFactor 2 turn (3-8) into (2-16), with
                // 1.5 rounded to the even 2.
                if (scaling) {
                    scaled = pt;
                    for (std::size_t k = 0; k < scaled.members.size(); ++k) {
                        PartyTemplateMember& m = scaled.members[k];
                        if (m.troop < 0) continue;
                        auto lo = ScaleCount(m.minCount, minFactor);
                        auto hi = ScaleCount(m.maxCount, maxFactor);
                        // A count pushed out of 32 bits on either side refuses the whole file,
                        // naming the 1-based member.
                        if (!lo || !hi) {
                            logErr(reporter, kModule, "savePartyTemplateFile", foundation::err::Overflow,
                                   "Overflow (" + std::string(fileName) + " not saved: template " +
                                       std::to_string(i) + " (" + foundation::QuoteForReport(pt.id, 80) +
                                       "), member " + std::to_string(k + 1) +
                                       ": scaled count beyond 32 bits)");
                            return std::nullopt;
                        }
                        m.minCount = *lo;
                        m.maxCount = *hi;
                    }
                }
                const PartyTemplateRecord& out1 = scaling ? scaled : pt;
                // The first lambda writes the line afresh with the given line end. The second
                // accepts bytes only when they re-read cleanly and give the same file values as
                // the template being written, so an edited or scaled template fails that test.
                writer.record(
                    static_cast<std::size_t>(i),
                    [&](std::string& o, std::string_view eol) { appendLine(o, out1, eol); },
                    [&](std::string_view bytes) {
                        return again.read(bytes, [&](TableReader& r) { readTemplate(r, asRead); }) &&
                               sameFileValues(out1, asRead);
                    });
            }
            return out;
        });
}

bool savePartyTemplateFile(PartyTemplateTable& table, PartySizeScaleSettings& scale, ModuleEnv& env,
                           std::string_view fileName) {
    return Guarded(env.reporter, "savePartyTemplateFile", false, [&] {
        // The formatter is passed as a lambda, so nothing is formatted until SaveTableFile calls
        // it.
        return SaveTableFile(
            env, fileName, "savePartyTemplateFile", table.gPTCount,
            [&] { return FormatPartyTemplateFile(table, scale, env.reporter, fileName); }, "save pt ok.\r\n");
    });
}

bool LoadPartyTemplateCSVFile(PartyTemplateTable& table, ModuleEnv& env, std::string_view fileName,
                              int* namedCount) {
    return Guarded(env.reporter, "LoadPartyTemplateCSVFile", false, [&] {
        // Zeroed first, so a CSV that cannot be read reports no names.
        if (namedCount) *namedCount = 0;
        auto text = ReadDisplayNameCsv(env, fileName, "LoadPartyTemplateCSVFile");
        if (!text) return false;
        if (!ApplyDisplayNames(table.gPartyTemplates, table.gPTCount, *text, env.reporter,
                               "LoadPartyTemplateCSVFile", namedCount))
            return false;
        // A lord's reinforcement templates all carry the kingdom's name; one plain name reads better.
        for (std::int32_t i = 0; i < table.gPTCount; ++i) {
            PartyTemplateRecord& pt = table.gPartyTemplates[static_cast<std::size_t>(i)];
            // All three tests must hold: the TXT name contains both "kingdom" and "reinforcement",
            // and the display name still contains "kingdom", so a CSV name without it is kept as
            // given.
            if (pt.name.find("kingdom") != std::string::npos &&
                pt.name.find("reinforcement") != std::string::npos &&
                pt.dispName.find("kingdom") != std::string::npos)
                pt.dispName = "某领主的部队";
        }
        return true;
    });
}

} // namespace ostrel
