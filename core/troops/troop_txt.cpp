#include "core/troops/troop_txt.h"

#include <string>
#include <utility>

#include "core/foundation/files.h"
#include "core/foundation/u64.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"

namespace ostrel {

namespace {

constexpr const char* kModule = "Functions";
constexpr int kClassicTokensPerTroop = 9 + 128 + 5 + 7 + 6 + 8;

void readTroop(TableReader& f, TroopRecord& t, bool withImage) {
    f.text(t.id);
    f.text(t.name);
    f.text(t.pluralName);
    t.dispName = t.name;
    if (withImage) f.text(t.image);
    f.text(t.flags);
    t.scene = f.int32("scene");
    t.reserved = f.int32("reserved");
    t.faction = f.int32("faction");
    f.text(t.upgrade1);
    f.text(t.upgrade2);
    for (InventorySlot& slot : t.inventory) {
        slot.itemId = f.int32("inventory");
        slot.modifier = f.int32("inventory");
    }
    t.strength = f.int16("strength");
    t.agility = f.int16("agility");
    t.intelligence = f.int16("intelligence");
    t.charisma = f.int16("charisma");
    t.level = f.int16("level");
    for (std::string& w : t.wp)
        f.text(w);
    for (std::string& w : t.skillWords)
        f.numberText(w);
    for (std::string& w : t.faceKey1)
        f.text(w);
    for (std::string& w : t.faceKey2)
        f.text(w);
    t.edited = false;
}

// Upper bound of an entry's length: its texts, its numbers at their longest, the separators.
std::size_t entryBound(const TroopRecord& t) {
    std::size_t n = t.id.size() + t.name.size() + t.pluralName.size() + t.image.size() + t.flags.size() +
                    t.upgrade1.size() + t.upgrade2.size();
    for (const auto& w : t.wp)
        n += w.size();
    for (const auto& w : t.skillWords)
        n += w.size();
    for (const auto& w : t.faceKey1)
        n += w.size();
    for (const auto& w : t.faceKey2)
        n += w.size();
    return n + (3 + 128 + 5) * kIntTextMax + 200;
}

// The values the file holds of a troop (the editor's own fields, such as its display name, aside).
bool sameFileValues(const TroopRecord& a, const TroopRecord& b, TroopEdition edition) {
    return a.id == b.id && a.name == b.name && a.pluralName == b.pluralName &&
           (edition != TroopEdition::WithImage || a.image == b.image) && a.flags == b.flags && a.scene == b.scene &&
           a.reserved == b.reserved && a.faction == b.faction && a.upgrade1 == b.upgrade1 &&
           a.upgrade2 == b.upgrade2 && a.inventory == b.inventory && a.strength == b.strength &&
           a.agility == b.agility && a.intelligence == b.intelligence && a.charisma == b.charisma &&
           a.level == b.level && a.wp == b.wp && a.skillWords == b.skillWords && a.faceKey1 == b.faceKey1 &&
           a.faceKey2 == b.faceKey2;
}

void appendEntry(std::string& out, const TroopRecord& t, TroopEdition edition, bool clipboard,
                 std::string_view eol = "\r\n") {
    RecordWriter w(out, entryBound(t));
    w.put(t.id);
    w.put(' ');
    w.put(t.name);
    w.put(' ');
    w.put(t.pluralName);
    w.put(' ');
    if (edition == TroopEdition::WithImage) {
        w.put(t.image);
        w.put(' ');
    }
    w.put(t.flags);
    w.put(' ');
    w.putInt(t.scene);
    w.put(' ');
    w.putInt(t.reserved);
    w.put(' ');
    w.putInt(t.faction);
    w.put(' ');
    w.put(t.upgrade1);
    w.put(' ');
    w.put(t.upgrade2);
    w.put(eol);
    w.put("  ");
    for (const InventorySlot& slot : t.inventory) {
        w.putInt(slot.itemId);
        w.put(' ');
        w.putInt(slot.modifier);
        w.put(' ');
    }
    w.put(eol);
    w.put("  ");
    w.putInt(t.strength);
    w.put(' ');
    w.putInt(t.agility);
    w.put(' ');
    w.putInt(t.intelligence);
    w.put(' ');
    w.putInt(t.charisma);
    w.put(' ');
    w.putInt(t.level);
    w.put(eol);
    for (const std::string& p : t.wp) {
        w.put(' ');
        w.put(p);
    }
    w.put(eol);
    for (const std::string& k : t.skillWords) {
        w.put(k);
        w.put(' ');
    }
    w.put(eol);
    w.put("  ");
    for (const std::string& f : t.faceKey1) {
        w.put(f);
        w.put(' ');
    }
    if (clipboard) w.put(' ');
    for (const std::string& f : t.faceKey2) {
        w.put(f);
        w.put(' ');
    }
    w.put(eol);
    if (!clipboard) w.put(eol);
}

std::string recordName(std::int32_t i, const TroopRecord& t) {
    return "troop " + std::to_string(i) + " (" + foundation::QuoteForReport(t.id, 80) + ")";
}

} // namespace

void TroopTable::reset() {
    gTroops.clear();
    source.clear();
    gTroopCount = -1;
    gTroopHeader = {};
    gTroopIndex = -1;
    incomplete = false;
}

TroopEdition TroopEditionOf(const std::array<std::string, 3>& header) {
    return header[0] == "troopsfile" && header[1] == "version" && header[2] == "2" ? TroopEdition::WithImage
                                                                                   : TroopEdition::Classic;
}

static bool ReadTroopsUnguarded(TroopTable& table, foundation::TokenStream& tokens,
                                foundation::Reporter& reporter, foundation::Progress& progress,
                                std::string_view sourceName) {
    const std::int32_t selected = table.gTroopIndex;
    table.reset();
    table.gTroopIndex = selected;
    table.incomplete = true; // until the last check passed

    TableReader r(tokens, reporter, sourceName, "LoadTroopFile", "troop");
    std::string countText;
    // The edition is known from the header only, so the bound below takes the smaller layout.
    const auto count = r.headerAndCount(table.gTroopHeader, kClassicTokensPerTroop, countText);
    if (!count) return false;
    const bool withImage = TroopEditionOf(table.gTroopHeader) == TroopEdition::WithImage;
    if (withImage && *count * (kClassicTokensPerTroop + 1) > TokensLeft(tokens))
        return r.fail(foundation::err::SubscriptOutOfRange,
                      "troop count " + foundation::QuoteForReport(countText) + " is negative or more than the file can hold");
    table.gTroopCount = *count;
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
            readTroop(r, t, withImage);
            if (r.pastEnd()) break;
        }
    } catch (const TableReader::Stop& stop) {
        return r.fail(stop);
    }
    if (!r.finish(*count, countText)) return false;
    table.source = r.keptSource(table.gTroopHeader, *count);
    table.incomplete = false;
    progress.setInformText("Load OK.\r\n");
    return true;
}

static bool LoadTroopFileUnguarded(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    const std::int32_t selected = table.gTroopIndex;
    table.reset();
    table.gTroopIndex = selected;
    return LoadTableFile(env, fileName, "LoadTroopFile", true, [&](foundation::TokenStream& tokens) {
        return ReadTroops(table, tokens, env.reporter, env.progress, fileName);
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
    auto field = [](std::string name) {
        return "field " + name + " is empty or holds a blank or line break";
    };
    auto indexed = [](const char* name, std::size_t k) {
        return std::string(name) + "(" + std::to_string(k) + ")";
    };
    if (!IsTokenText(t.id)) return field("id");
    if (!IsTokenText(t.name)) return field("name");
    if (!IsTokenText(t.pluralName)) return field("pluralName");
    if (edition == TroopEdition::WithImage && !IsTokenText(t.image)) return field("image");
    if (!IsTokenText(t.flags)) return field("flags");
    if (!IsTokenText(t.upgrade1)) return field("upgrade1");
    if (!IsTokenText(t.upgrade2)) return field("upgrade2");
    for (std::size_t k = 0; k < t.wp.size(); ++k)
        if (!IsTokenText(t.wp[k])) return field(indexed("wp", k));
    for (std::size_t k = 0; k < t.skillWords.size(); ++k)
        if (!IsTokenText(t.skillWords[k])) return field(indexed("skillWords", k));
    for (std::size_t k = 0; k < 4; ++k)
        if (!IsTokenText(t.faceKey1[k])) return field(indexed("faceKey1", k));
    for (std::size_t k = 0; k < 4; ++k)
        if (!IsTokenText(t.faceKey2[k])) return field(indexed("faceKey2", k));
    return std::nullopt;
}

static std::optional<std::string> FormatTroopFileUnguarded(TroopTable& table, foundation::Reporter& reporter,
                                                           std::string_view fileName) {
    if (!CheckTableWritable({"saveTroopFile", "troop", "troops", table.gTroopCount, table.gTroops.size(),
                             table.incomplete, table.gTroopHeader},
                            reporter, fileName))
        return std::nullopt;
    const TroopEdition edition = TroopEditionOf(table.gTroopHeader);
    const bool withImage = edition == TroopEdition::WithImage;
    std::string out;
    out.reserve(table.source.kept() ? table.source.text->size() + 4096
                                    : static_cast<std::size_t>(table.gTroopCount) * 800 + 64);
    SourceTextWriter writer(table.source, TroopEditionOf(table.source.header) == edition, out);
    writer.header(table.gTroopHeader);
    writer.count(table.gTroopCount, " ");
    RecordRereader again;
    TroopRecord asRead;
    for (std::int32_t i = 0; i < table.gTroopCount; ++i) {
        TroopRecord& t = table.gTroops[static_cast<std::size_t>(i)];
        if (t.id.compare(0, 4, "trp_") != 0) t.id.insert(0, "trp_");
        if (auto bad = BadTroopField(t, edition)) {
            logErr(reporter, kModule, "saveTroopFile", "0",
                   std::string(fileName) + " not saved: " + recordName(i, t) + ": " + *bad + ".");
            return std::nullopt;
        }
        writer.record(
            static_cast<std::size_t>(i),
            [&](std::string& o, std::string_view eol) { appendEntry(o, t, edition, false, eol); },
            [&](std::string_view bytes) {
                return again.read(bytes, [&](TableReader& r) { readTroop(r, asRead, withImage); }) &&
                       sameFileValues(t, asRead, edition);
            });
    }
    return out;
}

static bool saveTroopFileUnguarded(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    return SaveTableFile(
        env, fileName, "saveTroopFile", table.gTroopCount,
        [&] { return FormatTroopFile(table, env.reporter, fileName); }, "save ok.\r\n");
}

bool ReadTroops(TroopTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
                foundation::Progress& progress, std::string_view sourceName) {
    auto result = Guarded(reporter, "LoadTroopFile", false,
                          [&] { return ReadTroopsUnguarded(table, tokens, reporter, progress, sourceName); });
    if (!result) {
        table.incomplete = true;
        foundation::ExplainFailedTableRead(reporter, tokens, "LoadTroopFile", sourceName);
    }
    return result;
}

bool LoadTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "LoadTroopFile", false,
                   [&] { return LoadTroopFileUnguarded(table, env, fileName); });
}

std::optional<std::string> FormatTroopFile(TroopTable& table, foundation::Reporter& reporter,
                                           std::string_view fileName) {
    return Guarded(reporter, "saveTroopFile", std::optional<std::string>(),
                   [&] { return FormatTroopFileUnguarded(table, reporter, fileName); });
}

bool saveTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "saveTroopFile", false,
                   [&] { return saveTroopFileUnguarded(table, env, fileName); });
}

} // namespace ostrel
