#include "core/party_templates/pt_txt.h"

#include <cmath>
#include <string>

#include "core/foundation/files.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"

namespace ostrel {

namespace {

constexpr const char* kModule = "Functions";
// Six texts and six member slots of at least one token each.
constexpr int kTokensPerTemplate = 12;

void readTemplate(TableReader& r, PartyTemplateRecord& pt) {
    pt.id.assign(r.word());
    pt.name.assign(r.word());
    pt.flags.assign(r.word());
    pt.menu.assign(r.word());
    pt.faction.assign(r.word());
    pt.personality.assign(r.word());
    pt.dispName = pt.name;
    for (PartyTemplateMember& m : pt.members) {
        m.troop = r.int32("troop");
        // An empty slot is the one token of its troop number.
        if (m.troop >= 0) {
            m.minCount = r.int32("minCount");
            m.maxCount = r.int32("maxCount");
            m.flags.assign(r.word());
        }
    }
}

bool isWritten(const PartyTemplateRecord& pt) {
    return pt.id.size() > 2;
}

void appendText(std::string& out, const std::string& s) {
    out += s;
    out += ' ';
}

// The values the file holds of a template, with the member counts as they are written (scaled
// or not); an empty slot is its troop number alone.
bool sameFileValues(const PartyTemplateRecord& a, const std::int32_t (*counts)[2], const PartyTemplateRecord& b) {
    if (a.id != b.id || a.name != b.name || a.flags != b.flags || a.menu != b.menu || a.faction != b.faction ||
        a.personality != b.personality)
        return false;
    for (std::size_t k = 0; k < a.members.size(); ++k) {
        const PartyTemplateMember& x = a.members[k];
        const PartyTemplateMember& y = b.members[k];
        if (x.troop != y.troop) return false;
        if (x.troop < 0) continue;
        if ((counts ? counts[k][0] : x.minCount) != y.minCount || (counts ? counts[k][1] : x.maxCount) != y.maxCount ||
            x.flags != y.flags)
            return false;
    }
    return true;
}

void appendLine(std::string& out, const PartyTemplateRecord& pt, const std::int32_t (*counts)[2],
                std::string_view eol = "\r\n") {
    appendText(out, pt.id);
    appendText(out, pt.name);
    appendText(out, pt.flags);
    appendText(out, pt.menu);
    appendText(out, pt.faction);
    appendText(out, pt.personality);
    for (std::size_t k = 0; k < pt.members.size(); ++k) {
        const PartyTemplateMember& m = pt.members[k];
        if (m.troop < 0) {
            out += "-1 ";
            continue;
        }
        AppendInt(out, m.troop);
        out += ' ';
        AppendInt(out, counts ? counts[k][0] : m.minCount);
        out += ' ';
        AppendInt(out, counts ? counts[k][1] : m.maxCount);
        out += ' ';
        appendText(out, m.flags);
    }
    out += eol;
}

} // namespace

void PartyTemplateTable::reset() {
    gPartyTemplates.clear();
    source.clear();
    gPTCount = -1;
    gPTHeader = {};
    gPTIndex = -1;
    incomplete = false;
}

static bool ReadPartyTemplatesUnguarded(PartyTemplateTable& table, foundation::TokenStream& tokens,
                                        foundation::Reporter& reporter, foundation::Progress& progress,
                                        std::string_view sourceName) {
    const std::int32_t selected = table.gPTIndex;
    table.reset();
    table.gPTIndex = selected;
    table.incomplete = true; // until the last check passed

    TableReader r(tokens, reporter, sourceName, "LoadPTFile", "template");
    std::string countText;
    const auto count = r.headerAndCount(table.gPTHeader, kTokensPerTemplate, countText);
    if (!count) return false;
    table.gPTCount = *count;
    table.gPartyTemplates.resize(static_cast<std::size_t>(*count) + 1);
    progress.setMaximum(*count);
    progress.pumpEvents();

    try {
        for (std::int32_t i = 0; i < *count; ++i) {
            r.startRecord(i);
            PartyTemplateRecord& pt = table.gPartyTemplates[static_cast<std::size_t>(i)];
            pt.index = i;
            readTemplate(r, pt);
            if (r.pastEnd()) break;
        }
    } catch (const TableReader::Stop& stop) {
        return r.fail(stop);
    }
    if (!r.finish(*count, countText)) return false;
    table.source = r.keptSource(table.gPTHeader, *count);
    table.incomplete = false;
    progress.setInformText("load ok.\r\n");
    return true;
}

static bool LoadPTFileUnguarded(PartyTemplateTable& table, ModuleEnv& env, std::string_view fileName) {
    const std::int32_t selected = table.gPTIndex;
    table.reset();
    table.gPTIndex = selected;
    return LoadTableFile(env, fileName, "LoadPTFile", true, [&](foundation::TokenStream& tokens) {
        return ReadPartyTemplates(table, tokens, env.reporter, env.progress, fileName);
    });
}

std::optional<std::int32_t> ScaleCount(std::int32_t count, double factor) {
    const double x = static_cast<double>(count) * factor;
    if (!std::isfinite(x)) return std::nullopt;
    // Ties go to the even neighbour.
    double r = std::floor(x);
    const double diff = x - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::string PartyTemplateLineText(const PartyTemplateRecord& pt) {
    std::string out;
    appendLine(out, pt, nullptr);
    return out;
}

std::optional<std::string> BadPartyTemplateField(const PartyTemplateRecord& pt) {
    auto field = [](std::string name) {
        return "field " + name + " is empty or holds a blank or line break";
    };
    if (!IsTokenText(pt.id)) return field("id");
    if (!IsTokenText(pt.name)) return field("name");
    if (!IsTokenText(pt.flags)) return field("flags");
    if (!IsTokenText(pt.menu)) return field("menu");
    if (!IsTokenText(pt.faction)) return field("faction");
    if (!IsTokenText(pt.personality)) return field("personality");
    for (std::size_t k = 0; k < pt.members.size(); ++k)
        if (pt.members[k].troop >= 0 && !IsTokenText(pt.members[k].flags))
            return field("members(" + std::to_string(k) + ").flags");
    return std::nullopt;
}

static std::optional<std::string> FormatPartyTemplateFileUnguarded(const PartyTemplateTable& table,
                                                                   PartySizeScaleSettings& scale,
                                                                   foundation::Reporter& reporter,
                                                                   std::string_view fileName) {
    if (!CheckTableWritable({"savePartyTemplateFile", "party template", "party templates", table.gPTCount,
                             table.gPartyTemplates.size(), table.incomplete, table.gPTHeader},
                            reporter, fileName))
        return std::nullopt;
    double minFactor = 1.0, maxFactor = 1.0;
    if (scale.enabled) {
        minFactor = scale.minFactor < 0 ? 1.0 : scale.minFactor;
        maxFactor = scale.maxFactor < 0 ? 1.0 : scale.maxFactor;
        if (minFactor == 1.0 && maxFactor == 1.0) scale.enabled = false;
    }
    const bool scaling = scale.enabled;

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
    RecordRereader again;
    PartyTemplateRecord asRead;
    auto writeTemplate = [&](std::int32_t i, const PartyTemplateRecord& pt, const std::int32_t (*counts)[2]) {
        writer.record(
            static_cast<std::size_t>(i), [&](std::string& o, std::string_view eol) { appendLine(o, pt, counts, eol); },
            [&](std::string_view bytes) {
                return again.read(bytes, [&](TableReader& r) { readTemplate(r, asRead); }) &&
                       sameFileValues(pt, counts, asRead);
            });
    };
    for (std::int32_t i = 0; i < table.gPTCount; ++i) {
        const PartyTemplateRecord& pt = table.gPartyTemplates[static_cast<std::size_t>(i)];
        if (!isWritten(pt)) continue;
        auto refuse = [&](const std::string& why) {
            logErr(reporter, kModule, "savePartyTemplateFile", "0",
                   std::string(fileName) + " not saved: template " + std::to_string(i) + " (" + foundation::QuoteForReport(pt.id, 80) +
                       "): " + why + ".");
            return std::nullopt;
        };
        if (auto bad = BadPartyTemplateField(pt)) return refuse(*bad);
        if (!scaling) {
            writeTemplate(i, pt, nullptr);
            continue;
        }
        std::int32_t counts[6][2] = {};
        for (std::size_t k = 0; k < pt.members.size(); ++k) {
            const PartyTemplateMember& m = pt.members[k];
            if (m.troop < 0) continue;
            auto lo = ScaleCount(m.minCount, minFactor);
            auto hi = ScaleCount(m.maxCount, maxFactor);
            if (!lo || !hi) {
                logErr(reporter, kModule, "savePartyTemplateFile", foundation::err::Overflow,
                       "Overflow (" + std::string(fileName) + " not saved: template " + std::to_string(i) +
                           " (" + foundation::QuoteForReport(pt.id, 80) + "), member " + std::to_string(k + 1) +
                           ": scaled count beyond 32 bits)");
                return std::nullopt;
            }
            counts[k][0] = *lo;
            counts[k][1] = *hi;
        }
        writeTemplate(i, pt, counts);
    }
    return out;
}

static bool savePartyTemplateFileUnguarded(PartyTemplateTable& table, PartySizeScaleSettings& scale,
                                           ModuleEnv& env, std::string_view fileName) {
    return SaveTableFile(
        env, fileName, "savePartyTemplateFile", table.gPTCount,
        [&] { return FormatPartyTemplateFile(table, scale, env.reporter, fileName); }, "save pt ok.\r\n");
}

static bool LoadPartyTemplateCSVFileUnguarded(PartyTemplateTable& table, ModuleEnv& env,
                                              std::string_view fileName, int* namedCount) {
    if (namedCount) *namedCount = 0;
    auto text = ReadDisplayNameCsv(env, fileName, "LoadPartyTemplateCSVFile");
    if (!text) return false;
    if (!ApplyDisplayNames(table.gPartyTemplates, table.gPTCount, *text, env.reporter,
                           "LoadPartyTemplateCSVFile", namedCount))
        return false;
    // A lord's reinforcement templates all carry the kingdom's name; one plain name reads better.
    for (std::int32_t i = 0; i < table.gPTCount; ++i) {
        PartyTemplateRecord& pt = table.gPartyTemplates[static_cast<std::size_t>(i)];
        if (pt.name.find("kingdom") != std::string::npos &&
            pt.name.find("reinforcement") != std::string::npos &&
            pt.dispName.find("kingdom") != std::string::npos)
            pt.dispName = "某领主的部队";
    }
    return true;
}

bool ReadPartyTemplates(PartyTemplateTable& table, foundation::TokenStream& tokens,
                        foundation::Reporter& reporter, foundation::Progress& progress,
                        std::string_view sourceName) {
    auto result = Guarded(reporter, "LoadPTFile", false, [&] {
        return ReadPartyTemplatesUnguarded(table, tokens, reporter, progress, sourceName);
    });
    if (!result) {
        table.incomplete = true;
        foundation::ExplainFailedTableRead(reporter, tokens, "LoadPTFile", sourceName);
    }
    return result;
}

bool LoadPTFile(PartyTemplateTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "LoadPTFile", false,
                   [&] { return LoadPTFileUnguarded(table, env, fileName); });
}

std::optional<std::string> FormatPartyTemplateFile(const PartyTemplateTable& table,
                                                   PartySizeScaleSettings& scale,
                                                   foundation::Reporter& reporter,
                                                   std::string_view fileName) {
    return Guarded(reporter, "savePartyTemplateFile", std::optional<std::string>(),
                   [&] { return FormatPartyTemplateFileUnguarded(table, scale, reporter, fileName); });
}

bool savePartyTemplateFile(PartyTemplateTable& table, PartySizeScaleSettings& scale, ModuleEnv& env,
                           std::string_view fileName) {
    return Guarded(env.reporter, "savePartyTemplateFile", false,
                   [&] { return savePartyTemplateFileUnguarded(table, scale, env, fileName); });
}

bool LoadPartyTemplateCSVFile(PartyTemplateTable& table, ModuleEnv& env, std::string_view fileName,
                              int* namedCount) {
    return Guarded(env.reporter, "LoadPartyTemplateCSVFile", false,
                   [&] { return LoadPartyTemplateCSVFileUnguarded(table, env, fileName, namedCount); });
}

} // namespace ostrel
