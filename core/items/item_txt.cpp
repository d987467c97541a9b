#include "core/items/item_txt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/foundation/files.h"
#include "core/foundation/u64.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"

namespace ostrel {

namespace {

constexpr const char* kModule = "Functions";
// id, name, texture, mesh count, flags, attack actions, price, prefix mask, weight, twelve
// numbers and the trigger count: the fewest tokens an item can have.
constexpr int kClassicTokensPerItem = 22;

void readItem(TableReader& r, ItemRecord& it, bool withFactions) {
    it.id.assign(r.word());
    it.name.assign(r.word());
    it.textureName.assign(r.word());
    it.meshCount = r.int32("meshCount");
    if (it.meshCount > kMaxItemMeshes)
        r.stop(foundation::err::SubscriptOutOfRange,
                       "meshCount " + std::to_string(it.meshCount) + " is more than 16");
    if (it.meshCount > 0) {
        it.meshNames.reserve(static_cast<std::size_t>(it.meshCount));
        it.meshFlags.reserve(static_cast<std::size_t>(it.meshCount));
    }
    for (std::int32_t m = 0; m < it.meshCount; ++m) {
        it.meshNames[static_cast<std::size_t>(m)] = r.wordWithTrailingBlanks();
        it.meshFlags[static_cast<std::size_t>(m)].assign(r.word());
    }
    it.flags.assign(r.word());
    it.attackActions.assign(r.word());
    it.price = r.int32("price");
    it.prefixMask.assign(r.word());
    it.weight.assign(r.word());
    it.abundance = r.int32("abundance");
    it.headArmor = r.int32("headArmor");
    it.bodyArmor = r.int32("bodyArmor");
    it.legArmor = r.int32("legArmor");
    it.requirement = r.int32("requirement");
    it.hitPoints = r.int32("hitPoints");
    it.speedRating = r.int32("speedRating");
    it.missileSpeed = r.int32("missileSpeed");
    it.weaponRange = r.int32("weaponRange");
    it.maxAmmo = r.int32("maxAmmo");
    it.thrustDamage = r.int32("thrustDamage");
    it.swingDamage = r.int32("swingDamage");
    if (withFactions) {
        const std::string countText(r.word());
        const std::string countShown = foundation::QuoteForReport(countText);
        const auto n = IntToken32(countText);
        if (!n) r.stop(foundation::err::Overflow, "factions count " + countShown);
        // Each faction needs a token of its own: a count beyond what is left is bad data,
        // not a reason to allocate.
        if (*n < 0 || *n > TokensLeft(r.stream()))
            r.stop(foundation::err::SubscriptOutOfRange,
                   "factions count " + countShown + " is negative or more than the file can hold");
        it.factions.resize(static_cast<std::size_t>(*n));
        for (std::string& f : it.factions)
            f.assign(r.word());
    }
    it.triggerCount = r.int32("triggerCount");
    if (it.triggerCount > kMaxItemTriggers)
        r.stop(foundation::err::SubscriptOutOfRange,
               "triggerCount " + std::to_string(it.triggerCount) + " is more than 32");
    if (it.triggerCount > 0) it.triggerLines.reserve(static_cast<std::size_t>(it.triggerCount));
    for (std::int32_t k = 0; k < it.triggerCount; ++k)
        it.triggerLines[static_cast<std::size_t>(k)] = r.line();
    it.edited = false;
}

// A weight text in plain decimal notation (optional sign, digits with an optional point,
// optional exponent), the only kind that the six-decimal form may replace.
bool isDecimalNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

// The values the file holds of an item (the editor's own fields, such as its display name, and
// slots beyond the counts aside).
bool sameFileValues(const ItemRecord& a, const ItemRecord& b, ItemEdition edition) {
    if (a.id != b.id || a.name != b.name || a.textureName != b.textureName || a.meshCount != b.meshCount ||
        a.flags != b.flags || a.attackActions != b.attackActions || a.price != b.price ||
        a.prefixMask != b.prefixMask || a.weight != b.weight || a.abundance != b.abundance ||
        a.headArmor != b.headArmor || a.bodyArmor != b.bodyArmor || a.legArmor != b.legArmor ||
        a.requirement != b.requirement || a.hitPoints != b.hitPoints || a.speedRating != b.speedRating ||
        a.missileSpeed != b.missileSpeed || a.weaponRange != b.weaponRange || a.maxAmmo != b.maxAmmo ||
        a.thrustDamage != b.thrustDamage || a.swingDamage != b.swingDamage || a.triggerCount != b.triggerCount)
        return false;
    if (edition == ItemEdition::WithFactions && a.factions != b.factions) return false;
    const auto meshes = static_cast<std::size_t>(std::clamp(a.meshCount, 0, kMaxItemMeshes));
    for (std::size_t m = 0; m < meshes; ++m)
        if (a.meshNames[m] != b.meshNames[m] || a.meshFlags[m] != b.meshFlags[m]) return false;
    const auto triggers = static_cast<std::size_t>(std::clamp(a.triggerCount, 0, kMaxItemTriggers));
    for (std::size_t k = 0; k < triggers; ++k)
        if (a.triggerLines[k] != b.triggerLines[k]) return false;
    return true;
}

void appendEntry(std::string& out, const ItemRecord& it, ItemEdition edition, std::string_view eol = "\r\n") {
    const std::string weight = FormatWeight(it.weight);
    const std::int32_t meshes = std::min(it.meshCount, kMaxItemMeshes);
    const std::int32_t triggers = std::min(it.triggerCount, kMaxItemTriggers);
    // Upper bound of the length: texts, numbers at their longest, separators and line ends.
    std::size_t bound = it.id.size() + it.name.size() + it.textureName.size() + it.flags.size() +
                        it.attackActions.size() + it.prefixMask.size() + weight.size() + 20 * kIntTextMax +
                        64;
    for (std::int32_t m = 0; m < meshes; ++m)
        bound += it.meshNames[static_cast<std::size_t>(m)].size() +
                 it.meshFlags[static_cast<std::size_t>(m)].size() + 4;
    for (const std::string& f : it.factions)
        bound += f.size() + 1;
    for (std::int32_t k = 0; k < triggers; ++k)
        bound += it.triggerLines[static_cast<std::size_t>(k)].size() + 2;

    RecordWriter w(out, bound);
    w.put(' ');
    w.put(it.id);
    w.put(' ');
    w.put(it.name);
    w.put(' ');
    w.put(it.textureName);
    w.put(' ');
    w.putInt(it.meshCount);
    w.put(' ');
    for (std::int32_t m = 0; m < meshes; ++m) {
        w.put(' ');
        w.put(it.meshNames[static_cast<std::size_t>(m)]);
        w.put(' ');
        w.put(it.meshFlags[static_cast<std::size_t>(m)]);
        w.put(' ');
    }
    w.put(' ');
    w.put(it.flags);
    w.put(' ');
    w.put(it.attackActions);
    w.put(' ');
    w.putInt(it.price);
    w.put(' ');
    w.put(it.prefixMask);
    w.put(' ');
    w.put(weight);
    w.put(' ');
    for (std::int32_t v :
         {it.abundance, it.headArmor, it.bodyArmor, it.legArmor, it.requirement, it.hitPoints, it.speedRating,
          it.missileSpeed, it.weaponRange, it.maxAmmo, it.thrustDamage}) {
        w.putInt(v);
        w.put(' ');
    }
    w.putInt(it.swingDamage);
    w.put(eol);
    if (edition == ItemEdition::WithFactions) {
        w.put(' ');
        w.putInt(static_cast<std::int64_t>(it.factions.size()));
        w.put(eol);
        if (!it.factions.empty()) {
            for (const std::string& f : it.factions) {
                w.put(' ');
                w.put(f);
            }
            w.put(eol);
        }
    }
    w.putInt(it.triggerCount);
    w.put(eol);
    for (std::int32_t k = 0; k < triggers; ++k) {
        w.put(it.triggerLines[static_cast<std::size_t>(k)]);
        w.put(eol);
    }
    w.put(eol);
}

} // namespace

void ItemTable::reset() {
    gItems.clear();
    source.clear();
    gItemCount = -1;
    gItemHeader = {};
    gItemIndex = -1;
    incomplete = false;
}

ItemEdition ItemEditionOf(const std::array<std::string, 3>& header) {
    return header[0] == "itemsfile" && header[1] == "version" && header[2] == "3" ? ItemEdition::WithFactions
                                                                                  : ItemEdition::Classic;
}

int ItemTypeCode(std::string_view flags) {
    return static_cast<int>(foundation::U64FromDecimal(flags) & 0xFF);
}

bool IsWeightNumber(std::string_view weight) {
    if (!isDecimalNumber(weight)) return false;
    double v = 0.0;
    const char* first = weight.data();
    if (!weight.empty() && weight[0] == '+') ++first;
    const auto parsed = std::from_chars(first, weight.data() + weight.size(), v);
    return parsed.ec == std::errc() && std::isfinite(v);
}

std::string FormatWeight(std::string_view weight) {
    if (!isDecimalNumber(weight)) return std::string(weight);
    double v = 0.0;
    const char* first = weight.data();
    if (!weight.empty() && weight[0] == '+') ++first;
    const auto parsed = std::from_chars(first, weight.data() + weight.size(), v);
    if (parsed.ec != std::errc() || !std::isfinite(v)) return std::string(weight);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return std::string(weight);
    return std::string(buf, r.ptr);
}

static bool ReadItemsUnguarded(ItemTable& table, foundation::TokenStream& tokens,
                               foundation::Reporter& reporter, foundation::Progress& progress,
                               std::string_view sourceName) {
    const std::int32_t selected = table.gItemIndex;
    table.reset();
    table.gItemIndex = selected;
    table.incomplete = true; // until the last check passed

    TableReader r(tokens, reporter, sourceName, "LoadItemFile", "item");
    std::string countText;
    const auto count = r.headerAndCount(table.gItemHeader, kClassicTokensPerItem, countText);
    if (!count) return false;
    const bool withFactions = ItemEditionOf(table.gItemHeader) == ItemEdition::WithFactions;
    if (withFactions && *count * (kClassicTokensPerItem + 1) > TokensLeft(tokens))
        return r.fail(foundation::err::SubscriptOutOfRange,
                      "item count " + foundation::QuoteForReport(countText) + " is negative or more than the file can hold");
    table.gItemCount = *count;
    table.gItems.resize(static_cast<std::size_t>(*count));
    progress.setMaximum(*count);

    std::int32_t i = 0;
    try {
        std::string inform;
        for (; i < *count; ++i) {
            // The item reports name the item being read in the procedure too.
            r.startRecord(i);
            r.setProcedure("LoadItemFile [n=" + std::to_string(i) + "]");
            progress.setValue(i);
            inform.assign("Load... ");
            AppendInt(inform, i);
            inform += ".\r\n";
            progress.setInformText(inform);
            ItemRecord& it = table.gItems[static_cast<std::size_t>(i)];
            // The record's number is 16-bit: the table holds at most 32768 items.
            if (i > 32767) r.stop(foundation::err::Overflow, "item number");
            it.index = static_cast<std::int16_t>(i);
            readItem(r, it, withFactions);
            if (r.pastEnd()) break;
        }
    } catch (const TableReader::Stop& stop) {
        return r.fail(stop);
    }
    if (!r.pastEnd()) r.setProcedure("LoadItemFile");
    if (!r.finish(*count, countText)) return false;
    table.source = r.keptSource(table.gItemHeader, *count);
    table.incomplete = false;
    progress.setInformText("load ok.\r\n");
    return true;
}

static bool LoadItemFileUnguarded(ItemTable& table, ModuleEnv& env, std::string_view fileName) {
    const std::int32_t selected = table.gItemIndex;
    table.reset();
    table.gItemIndex = selected;
    return LoadTableFile(env, fileName, "LoadItemFile", false, [&](foundation::TokenStream& tokens) {
        return ReadItems(table, tokens, env.reporter, env.progress, fileName);
    });
}

std::string ItemEntryText(const ItemRecord& item, ItemEdition edition) {
    std::string out;
    appendEntry(out, item, edition);
    return out;
}

std::optional<std::string> BadItemField(const ItemRecord& it, ItemEdition edition) {
    auto field = [](std::string name) {
        return "field " + name + " is empty or holds a blank or line break";
    };
    auto indexed = [](const char* name, std::int64_t k) {
        return std::string(name) + "(" + std::to_string(k) + ")";
    };
    if (!IsTokenText(it.id)) return field("id");
    if (!IsTokenText(it.name)) return field("name");
    if (!IsTokenText(it.textureName)) return field("textureName");
    if (it.meshCount > kMaxItemMeshes)
        return "meshCount " + std::to_string(it.meshCount) + " is more than 16";
    for (std::int32_t m = 0; m < it.meshCount; ++m) {
        if (!IsTokenTextWithTrailingBlanks(it.meshNames[static_cast<std::size_t>(m)]))
            return field(indexed("meshNames", m));
        if (!IsTokenText(it.meshFlags[static_cast<std::size_t>(m)])) return field(indexed("meshFlags", m));
    }
    if (!IsTokenText(it.flags)) return field("flags");
    if (!IsTokenText(it.attackActions)) return field("attackActions");
    if (!IsTokenText(it.prefixMask)) return field("prefixMask");
    if (!IsTokenText(it.weight)) return field("weight");
    if (edition == ItemEdition::WithFactions) {
        for (std::size_t k = 0; k < it.factions.size(); ++k)
            if (!IsTokenText(it.factions[k])) return field(indexed("factions", static_cast<std::int64_t>(k)));
    }
    if (it.triggerCount > kMaxItemTriggers)
        return "triggerCount " + std::to_string(it.triggerCount) + " is more than 32";
    for (std::int32_t k = 0; k < it.triggerCount; ++k)
        if (!IsLineText(it.triggerLines[static_cast<std::size_t>(k)]))
            return indexed("triggerLines", k) + " is empty or holds a line break";
    return std::nullopt;
}

static std::optional<std::string>
FormatItemFileUnguarded(const ItemTable& table, foundation::Reporter& reporter, std::string_view fileName) {
    if (!CheckTableWritable({"saveItemfile", "item", "items", table.gItemCount, table.gItems.size(),
                             table.incomplete, table.gItemHeader},
                            reporter, fileName))
        return std::nullopt;
    const ItemEdition edition = ItemEditionOf(table.gItemHeader);
    const bool withFactions = edition == ItemEdition::WithFactions;
    std::string out;
    out.reserve(table.source.kept() ? table.source.text->size() + 4096
                                    : static_cast<std::size_t>(table.gItemCount) * 320 + 64);
    SourceTextWriter writer(table.source, ItemEditionOf(table.source.header) == edition, out);
    writer.header(table.gItemHeader);
    writer.count(table.gItemCount, "");
    RecordRereader again;
    ItemRecord asRead;
    for (std::int32_t i = 0; i < table.gItemCount; ++i) {
        const ItemRecord& it = table.gItems[static_cast<std::size_t>(i)];
        if (auto bad = BadItemField(it, edition)) {
            logErr(reporter, kModule, "saveItemfile", "0",
                   std::string(fileName) + " not saved: item " + std::to_string(i) + " (" + foundation::QuoteForReport(it.id, 80) +
                       "): " + *bad + ".");
            return std::nullopt;
        }
        writer.record(
            static_cast<std::size_t>(i), [&](std::string& o, std::string_view eol) { appendEntry(o, it, edition, eol); },
            [&](std::string_view bytes) {
                return again.read(bytes, [&](TableReader& r) { readItem(r, asRead, withFactions); }) &&
                       sameFileValues(it, asRead, edition);
            });
    }
    return out;
}

static bool saveItemfileUnguarded(ItemTable& table, ModuleEnv& env, std::string_view fileName) {
    return SaveTableFile(
        env, fileName, "saveItemfile", table.gItemCount,
        [&] { return FormatItemFile(table, env.reporter, fileName); }, "save ok\r\n");
}

bool ReadItems(ItemTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
               foundation::Progress& progress, std::string_view sourceName) {
    auto result = Guarded(reporter, "LoadItemFile", false,
                          [&] { return ReadItemsUnguarded(table, tokens, reporter, progress, sourceName); });
    if (!result) {
        table.incomplete = true;
        foundation::ExplainFailedTableRead(reporter, tokens, "LoadItemFile", sourceName);
    }
    return result;
}

bool LoadItemFile(ItemTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "LoadItemFile", false,
                   [&] { return LoadItemFileUnguarded(table, env, fileName); });
}

std::optional<std::string> FormatItemFile(const ItemTable& table, foundation::Reporter& reporter,
                                          std::string_view fileName) {
    return Guarded(reporter, "saveItemfile", std::optional<std::string>(),
                   [&] { return FormatItemFileUnguarded(table, reporter, fileName); });
}

bool saveItemfile(ItemTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "saveItemfile", false,
                   [&] { return saveItemfileUnguarded(table, env, fileName); });
}

} // namespace ostrel
