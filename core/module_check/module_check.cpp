/*
 * Checks a loaded module's tables for values the game would misread, or that name nothing: troops,
 * items, party templates, factions, their display-name CSV files and the registry INI. CheckModule
 * runs the table checks in a fixed order, then the display-name files of fully read tables, then
 * the registry. Each check builds its own Findings, which appends CheckFinding records to the
 * shared CheckReport, counts errors and warnings and looks each kind's sentence up once. A table
 * whose count is below 0 was not read and is skipped; a table read in part is checked only up to
 * the records readCount finds complete. CountLine, FindingLine and CheckReportJson turn a finished
 * report into text.
 */
#include "core/module_check/module_check.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/foundation/files.h"
#include "core/foundation/report.h"
#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"
#include "core/factions/faction_ops.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"

namespace ostrel {

namespace {

constexpr std::int64_t kMaxTroopNumber = 32767; // the game keeps troop numbers in 16 bits
constexpr int kKnownTypeCodes = 20;             // item types 1 to 20
constexpr std::int32_t kMaxMemberCount = 999999; // what the editor's count boxes hold
// Attack action bits no capability uses: 53 to 62. The bits the editor leaves without a
// caption below them hold the game's carry, shoot and reload codes (real modules set them),
// and bit 63 is set by the module compiler on every 64-bit word.
constexpr foundation::U64 kUnknownActionBits = ((1ull << 10) - 1) << 53;
constexpr foundation::U64 kTroopReference = 0x0500000000000000ull;
// CheckRegistry compares only the top byte of this value with the top byte of each long number in
// triggers.txt.
constexpr foundation::U64 kTemplateReference = 0x0800000000000000ull;
// The guardsmen trigger adds each troop to party 0 with operation 1610.
constexpr std::string_view kGuardsmanOperation = " 1610 3 648518346341351424 ";

// The sentence of a kind in the chosen language. One call per kind, so each key stands
// literally beside its section.
std::string sentenceOf(const TextLookup& t, std::string_view kind) {
    // Kinds are compared one by one, and each call passes LookupText a section, the key and an
    // English sentence. Faction kinds use their own section, "ModuleCheck_FactionMessages".
    if (kind == "tableIncomplete")
        return LookupText(t, "ModuleCheck_Messages", "tableIncomplete",
                          "The file could not be read to its end: only the records read were checked.");
    if (kind == "flagWordOutOfRange")
        return LookupText(t, "ModuleCheck_Messages", "flagWordOutOfRange",
                          "The flag word is not a whole number from 0 to 18446744073709551615 (64 bits): the game "
                          "reads another value.");
    if (kind == "skillWordOutOfRange")
        return LookupText(t, "ModuleCheck_Messages", "skillWordOutOfRange",
                          "The skill word is not a whole number from 0 to 4294967295 (32 bits, 4 per skill): the game "
                          "reads another value.");
    if (kind == "idBlank")
        return LookupText(t, "ModuleCheck_Messages", "idBlank",
                          "The id is empty or holds a blank or line break: the file cannot be saved.");
    if (kind == "idDuplicate")
        return LookupText(t, "ModuleCheck_Messages", "idDuplicate",
                          "Another record of this table has the same id (its number is the value).");
    if (kind == "upgradeNotNumber")
        return LookupText(t, "ModuleCheck_Messages", "upgradeNotNumber", "The upgrade target is not a number.");
    if (kind == "upgradeAbove32767")
        return LookupText(t, "ModuleCheck_Messages", "upgradeAbove32767",
                          "The upgrade target is above 32767: no troop can have that number.");
    if (kind == "upgradeBeyondTable")
        return LookupText(t, "ModuleCheck_Messages", "upgradeBeyondTable",
                          "The upgrade target names no troop: it is beyond the last troop of troops.txt.");
    if (kind == "upgradeSelf")
        return LookupText(t, "ModuleCheck_Messages", "upgradeSelf", "The troop upgrades into itself.");
    if (kind == "inventoryBeyondTable")
        return LookupText(t, "ModuleCheck_Messages", "inventoryBeyondTable",
                          "The inventory slot names no item of item_kinds1.txt.");
    if (kind == "itemTypeUnknown")
        return LookupText(t, "ModuleCheck_Messages", "itemTypeUnknown",
                          "The item type (low byte of the flags) is not one the game knows (1 to 20).");
    if (kind == "attackActionsUnknown")
        return LookupText(t, "ModuleCheck_Messages", "attackActionsUnknown",
                          "The attack actions set bits that no attack action uses (53 to 62).");
    if (kind == "meshCountUnknown")
        return LookupText(t, "ModuleCheck_Messages", "meshCountUnknown", "The mesh count is outside 1 to 16.");
    if (kind == "memberBeyondTable")
        return LookupText(t, "ModuleCheck_Messages", "memberBeyondTable",
                          "The member names no troop: it is beyond the last troop of troops.txt.");
    if (kind == "memberMinAboveMax")
        return LookupText(t, "ModuleCheck_Messages", "memberMinAboveMax",
                          "The member's lowest count is above its highest count.");
    if (kind == "memberCountNegative")
        return LookupText(t, "ModuleCheck_Messages", "memberCountNegative", "The member count is below 0.");
    if (kind == "memberCountTooLarge")
        return LookupText(t, "ModuleCheck_Messages", "memberCountTooLarge",
                          "The member count is above 999999, more than the editor's count boxes hold.");
    if (kind == "displayNameUnmatched")
        return LookupText(t, "ModuleCheck_Messages", "displayNameUnmatched",
                          "This display-name line names no record of its table.");
    if (kind == "spawnTriggerTemplate")
        return LookupText(t, "ModuleCheck_Messages", "spawnTriggerTemplate",
                          "The recorded spawn trigger names a party template beyond party_templates.txt.");
    if (kind == "spawnTriggerMissing")
        return LookupText(t, "ModuleCheck_Messages", "spawnTriggerMissing",
                          "No trigger in triggers.txt spawns this party template any more.");
    if (kind == "dreamTeamTroop")
        return LookupText(t, "ModuleCheck_Messages", "dreamTeamTroop",
                          "The dream team entry names no troop of troops.txt.");
    if (kind == "guardsmanTrigger")
        return LookupText(t, "ModuleCheck_Messages", "guardsmanTrigger",
                          "The recorded guardsmen trigger is not a guardsmen trigger of triggers.txt.");
    if (kind == "relationOutOfRange")
        return LookupText(t, "ModuleCheck_FactionMessages", "relationOutOfRange",
                          "The relation is not a number from -1 to 1.");
    if (kind == "relationsRowLength")
        return LookupText(t, "ModuleCheck_FactionMessages", "relationsRowLength",
                          "The relations row does not hold one relation per faction: the game reads the "
                          "following factions shifted.");
    if (kind == "relationSidesDiffer")
        return LookupText(t, "ModuleCheck_FactionMessages", "relationSidesDiffer",
                          "The two factions' relations with each other differ (this side / the other side).");
    if (kind == "factionBeyondTable")
        return LookupText(t, "ModuleCheck_FactionMessages", "factionBeyondTable",
                          "The faction number names no faction: it is beyond the last faction of factions.txt.");
    // A kind matched by none of the tests above comes back as its own text, so a finding always
    // carries some sentence.
    return std::string(kind);
}

// Appends findings, looking each sentence up once per run.
class Findings {
  public:
    // Holds references only, so the report and the texts must outlive it. Each check function
    // builds its own Findings, so the sentence cache lasts one check.
    Findings(CheckReport& report, const TextLookup& texts) : report_(report), texts_(texts) {}

    void add(CheckSeverity severity, CheckTable table, std::string_view file, std::int32_t record,
             std::string_view id, std::string field, std::string value, std::string_view kind) {
        CheckFinding f;
        f.severity = severity;
        f.table = table;
        f.file.assign(file);
        f.record = record;
        f.id.assign(id);
        f.field = std::move(field);
        f.value = std::move(value);
        f.kind.assign(kind);
        // The first finding of a kind looks its sentence up and keeps it; later findings of that
        // kind copy the kept text.
        auto it = sentences_.find(f.kind);
        if (it == sentences_.end()) it = sentences_.emplace(f.kind, sentenceOf(texts_, kind)).first;
        // Every add counts exactly one finding, either as an error or as a warning, so errors +
        // warnings always equals findings.size().
        f.text = it->second;
        (severity == CheckSeverity::Error ? report_.errors : report_.warnings) += 1;
        report_.findings.push_back(std::move(f));
    }

  private:
    CheckReport& report_;
    const TextLookup& texts_;
    std::unordered_map<std::string, std::string> sentences_;
};

// Clamps a stored count to what the vector can index. Count 10 with 7 records gives 7, count -1
// gives 0, and sizes above INT32_MAX are capped there.
std::int32_t checkedCount(std::int32_t count, std::size_t size) {
    return std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(std::min<std::size_t>(size, INT32_MAX)));
}

// The records a table holds that were read to their end. A table cut short holds placeholders
// for the records after the one its reading stopped in; each record read is numbered as it is
// started (a placeholder keeps 0), so the records read end before the last one started.
template <class Record>
std::int32_t readCount(const std::vector<Record>& records, std::int32_t count, bool incomplete) {
    // When the table was read to its end, every counted record is complete and the clamped count
    // is the answer.
    const std::int32_t n = checkedCount(count, records.size());
    if (!incomplete) return n;
    // Record 0 is not compared, since a placeholder also keeps index 0; the loop starts with
    // record 1.
    std::int32_t started = n > 0 ? 1 : 0;
    using Index = decltype(Record{}.index);
    // The walk stops at the first record whose index differs from its position, which is the first
    // placeholder. The limit test stops it before an index type too small to hold the position.
    while (started < n && records[static_cast<std::size_t>(started)].index == static_cast<Index>(started) &&
           static_cast<std::int64_t>(started) <= std::numeric_limits<Index>::max())
        ++started;
    // The last record started is the one the reading broke off in, so it is dropped. With 5 slots
    // indexed 0, 1, 2, 0, 0 the walk stops at 3 and gives 2 complete records.
    return std::max(started - 1, 0);
}

// A word the game reads as an unsigned number of `bits` bits: decimal digits whose value fits.
// An empty word is none the file can hold (a save refuses it), so it is no finding here.
bool wordFits(std::string_view word, int bits) {
    // An empty word counts as fitting.
    if (word.empty()) return true;
    if (word.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // Leading zeros are stripped before the length comparison. "000" becomes empty and fits; "007"
    // is compared as "7".
    word.remove_prefix(std::min(word.find_first_not_of('0'), word.size()));
    // Words of equal length compare as text the same way they compare as numbers. For 64 bits,
    // "18446744073709551616" has the limit's 20 digits but sorts above it, so it does not fit.
    const std::string_view limit = bits == 64 ? "18446744073709551615" : "4294967295";
    return word.size() < limit.size() || (word.size() == limit.size() && word <= limit);
}

void tableIncomplete(Findings& out, CheckTable table, std::string_view file, std::int32_t read, std::int32_t count) {
    // Record -1 marks a finding about the whole table. Its value reads, for example, "3 of 10
    // records read".
    out.add(CheckSeverity::Error, table, file, -1, "", "",
            std::to_string(read) + " of " + std::to_string(count) + " records read", "tableIncomplete");
}

bool badId(std::string_view id) {
    // Blanks, tabs and line breaks count; other whitespace does not.
    return id.empty() || id.find_first_of(" \t\r\n") != std::string_view::npos;
}

// Ids with blanks and ids used twice (the value names the first record with that id).
class IdCheck {
  public:
    IdCheck(Findings& out, CheckTable table, std::string_view file, std::size_t size)
        : out_(out), table_(table), file_(file) {
        // One slot per checked record, so the map does not rehash while ids are added.
        first_.reserve(size);
    }
    void check(std::int32_t record, const std::string& id) {
        // A bad id is reported and never entered in the map, so two blank ids give two idBlank
        // errors and no idDuplicate.
        if (badId(id)) {
            out_.add(CheckSeverity::Error, table_, file_, record, id, "id", id, "idBlank");
            return;
        }
        // try_emplace keeps the first record's number. A third use of an id still reports that
        // first record, not the second.
        const auto [it, inserted] = first_.try_emplace(id, record);
        if (!inserted)
            out_.add(CheckSeverity::Warning, table_, file_, record, id, "id", std::to_string(it->second),
                     "idDuplicate");
    }

  private:
    Findings& out_;
    CheckTable table_;
    std::string_view file_;
    std::unordered_map<std::string, std::int32_t> first_;
};

void checkUpgrade(Findings& out, const TroopRecord& troop, std::int32_t i, std::int32_t troopCount, int which) {
    // which is 1 or 2; any other value checks upgrade2.
    const std::string& text = which == 1 ? troop.upgrade1 : troop.upgrade2;
    const std::string field = which == 1 ? "upgrade1" : "upgrade2";
    const auto add = [&](CheckSeverity s, std::string_view kind) {
        out.add(s, CheckTable::Troops, "troops.txt", i, troop.id, field, text, kind);
    };
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes an optional leading "-" but no "+", and it stops at the first character
    // that is not a digit.
    const auto [end, ec] = std::from_chars(first, last, value);
    // Text that is empty, has trailing characters ("12a") or does not start as a number ("+5",
    // "x") is no number. An overflow is let through to the next test.
    if (text.empty() || end != last || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return add(CheckSeverity::Error, "upgradeNotNumber");
    if (ec == std::errc::result_out_of_range) {
        // A huge negative number reads as "no upgrade", like any number below 1.
        if (text[0] != '-') add(CheckSeverity::Error, "upgradeAbove32767");
        return;
    }
    // 0 and negative numbers mean no upgrade, so nothing more is checked.
    if (value <= 0) return;
    if (value > kMaxTroopNumber) return add(CheckSeverity::Error, "upgradeAbove32767");
    // The bound is the table's stored count, not the number of records read, so a target in an
    // unread tail is not reported.
    if (value >= troopCount) return add(CheckSeverity::Error, "upgradeBeyondTable");
    // Upgrading into itself is only a warning. The record number i is the troop's own number.
    if (value == i) add(CheckSeverity::Warning, "upgradeSelf");
}

std::vector<std::string_view> fileLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    // Splits at "\n" and drops one trailing "\r". "a\r\n\nb" gives "a", "" and "b"; a final
    // newline adds no empty last line; empty text gives no lines.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // After the last line pos moves past the end, which ends the loop.
        pos = end + 1;
    }
    return lines;
}

// A registry value that means "no troop" / "no trigger": empty, "0" or "-1".
bool noEntry(std::string_view v) {
    // Surrounding blanks are ignored, so " -1 " counts as no entry.
    v = foundation::TrimBlanks(v);
    return v.empty() || v == "0" || v == "-1";
}

bool fileText(const std::string& path, std::string& text) {
    // On every failure the output text is left untouched and false is returned. Callers test the
    // result before using the text.
    if (path.empty()) return false;
    const std::filesystem::path p = PathFromUtf8(path);
    if (!foundation::FileExists(p)) return false;
    auto bytes = foundation::ReadFileBytes(p);
    if (!bytes) return false;
    text = std::move(*bytes);
    return true;
}

// A text field of a finding; bytes that are not UTF-8 are also given as they are, in hex, in
// "<name>_raw", since the text shows each of them as the character of its value.
void appendJsonField(std::string& out, std::string_view name, std::string_view bytes) {
    out += '"';
    out += name;
    out += "\":";
    foundation::AppendJsonString(out, bytes);
    // Valid UTF-8 is written once, as the JSON string alone. Otherwise a "<name>_raw" member
    // follows with the bytes in hex.
    if (foundation::IsValidUtf8(bytes)) return;
    out += ",\"";
    out += name;
    out += "_raw\":\"";
    out += foundation::HexOfBytes(bytes);
    out += '"';
}

} // namespace

void CheckTroops(const TroopTable& troops, const ItemTable& items, CheckReport& report, const TextLookup& texts) {
    // A negative count means troops.txt was not read. CheckModule lists that in notRead, so
    // nothing is checked here.
    if (troops.gTroopCount < 0) return;
    Findings out(report, texts);
    // Only complete records are checked. The table-level finding states how many of the stored
    // count were read.
    const std::int32_t count = readCount(troops.gTroops, troops.gTroopCount, troops.incomplete);
    if (troops.incomplete) tableIncomplete(out, CheckTable::Troops, "troops.txt", count, troops.gTroopCount);
    const std::int32_t itemCount = items.gItemCount;
    IdCheck ids(out, CheckTable::Troops, "troops.txt", static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const TroopRecord& t = troops.gTroops[static_cast<std::size_t>(i)];
        ids.check(i, t.id);
        // Both upgrade slots are checked for every troop, so one troop can give two upgrade
        // findings.
        checkUpgrade(out, t, i, troops.gTroopCount, 1);
        checkUpgrade(out, t, i, troops.gTroopCount, 2);
        // The flag word must fit 64 bits, and each skill word must fit 32 bits.
        if (!wordFits(t.flags, 64))
            out.add(CheckSeverity::Error, CheckTable::Troops, "troops.txt", i, t.id, "flags", t.flags,
                    "flagWordOutOfRange");
        // Each failing skill word is reported with its position k in the field name, as
        // "skillWords(2)".
        for (std::size_t k = 0; k < t.skillWords.size(); ++k)
            if (!wordFits(t.skillWords[k], 32))
                out.add(CheckSeverity::Error, CheckTable::Troops, "troops.txt", i, t.id,
                        "skillWords(" + std::to_string(k) + ")", t.skillWords[k], "skillWordOutOfRange");
        // Without an item table there is no upper bound to test inventory against. The earlier
        // checks still run.
        if (itemCount < 0) continue; // no item table to name
        for (std::size_t k = 0; k < t.inventory.size(); ++k) {
            const std::int32_t item = t.inventory[k].itemId;
            // -1 is an empty slot. Any other negative number, or a number at or past the item
            // count, names no item.
            if (item == -1 || (item >= 0 && item < itemCount)) continue;
            out.add(CheckSeverity::Error, CheckTable::Troops, "troops.txt", i, t.id,
                    "inventory(" + std::to_string(k) + ")", std::to_string(item), "inventoryBeyondTable");
        }
    }
}

void CheckItems(const ItemTable& items, CheckReport& report, const TextLookup& texts) {
    // A negative count means item_kinds1.txt was not read.
    if (items.gItemCount < 0) return;
    Findings out(report, texts);
    constexpr std::string_view file = "item_kinds1.txt";
    const std::int32_t count = readCount(items.gItems, items.gItemCount, items.incomplete);
    if (items.incomplete) tableIncomplete(out, CheckTable::Items, file, count, items.gItemCount);
    IdCheck ids(out, CheckTable::Items, file, static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const ItemRecord& it = items.gItems[static_cast<std::size_t>(i)];
        ids.check(i, it.id);
        // Three words of each item must fit 64 bits. Each failing word is reported under its own
        // field name.
        for (const auto& [field, word] : {std::pair<const char*, const std::string&>{"flags", it.flags},
                                          {"attackActions", it.attackActions},
                                          {"prefixMask", it.prefixMask}})
            if (!wordFits(word, 64))
                out.add(CheckSeverity::Error, CheckTable::Items, file, i, it.id, field, word, "flagWordOutOfRange");
        // Type 0 is only a warning, and item 0 is exempt. A code above kKnownTypeCodes is an
        // error. The value shows the flags with the type read from them, as "123 (type 25)".
        const int type = ItemTypeCode(it.flags);
        // Item 0 is the game's "no item" placeholder and may have no type; above 20 the game
        // misreads the item.
        if ((type == 0 && i > 0) || type > kKnownTypeCodes)
            out.add(type == 0 ? CheckSeverity::Warning : CheckSeverity::Error, CheckTable::Items, file, i, it.id,
                    "flags", it.flags + " (type " + std::to_string(type) + ")", "itemTypeUnknown");
        // Any bit from 53 to 62 in the attack actions gives one warning, however many of those
        // bits are set.
        if (foundation::U64FromDecimal(it.attackActions) & kUnknownActionBits)
            out.add(CheckSeverity::Warning, CheckTable::Items, file, i, it.id, "attackActions", it.attackActions,
                    "attackActionsUnknown");
        // The mesh count must lie from 1 to kMaxItemMeshes.
        if (it.meshCount < 1 || it.meshCount > kMaxItemMeshes)
            out.add(CheckSeverity::Error, CheckTable::Items, file, i, it.id, "meshCount",
                    std::to_string(it.meshCount), "meshCountUnknown");
    }
}

void CheckPartyTemplates(const PartyTemplateTable& templates, const TroopTable& troops, CheckReport& report,
                         const TextLookup& texts) {
    // A negative count means party_templates.txt was not read.
    if (templates.gPTCount < 0) return;
    Findings out(report, texts);
    constexpr std::string_view file = "party_templates.txt";
    const std::int32_t count = readCount(templates.gPartyTemplates, templates.gPTCount, templates.incomplete);
    if (templates.incomplete) tableIncomplete(out, CheckTable::PartyTemplates, file, count, templates.gPTCount);
    IdCheck ids(out, CheckTable::PartyTemplates, file, static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const PartyTemplateRecord& pt = templates.gPartyTemplates[static_cast<std::size_t>(i)];
        ids.check(i, pt.id);
        for (std::size_t k = 0; k < pt.members.size(); ++k) {
            const PartyTemplateMember& m = pt.members[k];
            // A negative troop marks an empty slot. Its counts are not checked.
            if (m.troop < 0) continue; // empty slot
            // Field names take the form "members(3).minCount".
            const std::string slot = "members(" + std::to_string(k) + ").";
            const auto add = [&](CheckSeverity s, const char* field, std::string value, std::string_view kind) {
                out.add(s, CheckTable::PartyTemplates, file, i, pt.id, slot + field, std::move(value), kind);
            };
            // The troop bound is tested only when troops.txt was read. It uses the stored troop
            // count.
            if (troops.gTroopCount >= 0 && m.troop >= troops.gTroopCount)
                add(CheckSeverity::Error, "troop", std::to_string(m.troop), "memberBeyondTable");
            if (m.minCount < 0) add(CheckSeverity::Error, "minCount", std::to_string(m.minCount), "memberCountNegative");
            if (m.maxCount < 0) add(CheckSeverity::Error, "maxCount", std::to_string(m.maxCount), "memberCountNegative");
            if (m.minCount > kMaxMemberCount)
                add(CheckSeverity::Warning, "minCount", std::to_string(m.minCount), "memberCountTooLarge");
            if (m.maxCount > kMaxMemberCount)
                add(CheckSeverity::Warning, "maxCount", std::to_string(m.maxCount), "memberCountTooLarge");
            // The order test is skipped when the highest count is negative, since that value was
            // already reported as below 0.
            if (m.minCount > m.maxCount && m.maxCount >= 0)
                add(CheckSeverity::Warning, "minCount",
                    std::to_string(m.minCount) + " > " + std::to_string(m.maxCount), "memberMinAboveMax");
        }
    }
}

void CheckFactions(const FactionTable& factions, const TroopTable& troops, const PartyTemplateTable& templates,
                   CheckReport& report, const TextLookup& texts) {
    // A negative count means factions.txt was not read. CheckModule decides whether that goes into
    // notRead.
    if (factions.gFactionCount < 0) return;
    Findings out(report, texts);
    constexpr std::string_view file = "factions.txt";
    const std::int32_t count = readCount(factions.gFactions, factions.gFactionCount, factions.incomplete);
    if (factions.incomplete) tableIncomplete(out, CheckTable::Factions, file, count, factions.gFactionCount);
    IdCheck ids(out, CheckTable::Factions, file, static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const FactionRecord& f = factions.gFactions[static_cast<std::size_t>(i)];
        ids.check(i, f.id);
        if (!wordFits(f.flags, 64))
            out.add(CheckSeverity::Error, CheckTable::Factions, file, i, f.id, "flags", f.flags, "flagWordOutOfRange");
        // Rows are read as their lines hold them; the game reads one relation per faction.
        if (!factions.incomplete && f.relations.size() != static_cast<std::size_t>(factions.gFactionCount))
            out.add(CheckSeverity::Error, CheckTable::Factions, file, i, f.id, "relations",
                    std::to_string(f.relations.size()) + " of " + std::to_string(factions.gFactionCount),
                    "relationsRowLength");
        // Every relation is read by RelationValue. One that does not read as a number, or lies
        // outside -1 to 1, is an error at its position k.
        for (std::size_t k = 0; k < f.relations.size(); ++k) {
            const auto v = RelationValue(f.relations[k]);
            if (!v || *v < -1.0 || *v > 1.0)
                out.add(CheckSeverity::Error, CheckTable::Factions, file, i, f.id, "relations(" + std::to_string(k) + ")",
                        f.relations[k], "relationOutOfRange");
        }
    }
    // Mismatched pairs are compared only for a fully read table. Each is reported once, at faction
    // m.a. An empty side shows as "-".
    if (!factions.incomplete)
        for (const RelationMismatch& m : RelationMismatches(factions)) {
            const FactionRecord& a = factions.gFactions[static_cast<std::size_t>(m.a)];
            out.add(CheckSeverity::Warning, CheckTable::Factions, file, m.a, a.id,
                    "relations(" + std::to_string(m.b) + ")",
                    (m.aToB.empty() ? "-" : m.aToB) + " / " + (m.bToA.empty() ? "-" : m.bToA), "relationSidesDiffer");
        }

    // A number past the table is known only when the whole table was read.
    if (factions.incomplete) return;
    // Troops and party templates are checked against the faction count here rather than in their
    // own checks. Only their complete records are looked at.
    const std::int32_t troopCount = readCount(troops.gTroops, troops.gTroopCount, troops.incomplete);
    for (std::int32_t i = 0; i < troopCount; ++i) {
        const TroopRecord& t = troops.gTroops[static_cast<std::size_t>(i)];
        // Only numbers at or past the faction count are reported; the test has no lower bound.
        if (t.faction >= factions.gFactionCount)
            out.add(CheckSeverity::Error, CheckTable::Troops, "troops.txt", i, t.id, "faction",
                    std::to_string(t.faction), "factionBeyondTable");
    }
    const std::int32_t ptCount =
        readCount(templates.gPartyTemplates, templates.gPTCount, templates.incomplete);
    for (std::int32_t i = 0; i < ptCount; ++i) {
        const PartyTemplateRecord& pt = templates.gPartyTemplates[static_cast<std::size_t>(i)];
        const auto n = IntToken32(pt.faction);
        // The faction must be token text made only of digits and "-" that reads as a 32-bit
        // integer. Anything else is not treated as a faction number.
        if (IsTokenText(pt.faction) && pt.faction.find_first_not_of("-0123456789") == std::string::npos && n &&
            *n >= factions.gFactionCount)
            out.add(CheckSeverity::Error, CheckTable::PartyTemplates, "party_templates.txt", i, pt.id, "faction",
                    pt.faction, "factionBeyondTable");
    }
}

void CheckDisplayNameLines(std::string_view file, std::string_view csvText, const std::vector<std::string>& ids,
                           CheckReport& report, const TextLookup& texts) {
    // Every unmatched line is a warning with record -1. The file name given is the CSV file's
    // name.
    Findings out(report, texts);
    std::unordered_set<std::string> known;
    known.reserve(ids.size());
    // Ids are compared in ASCII lower case, so "Trp_Knight|..." matches the record "trp_knight".
    for (const std::string& id : ids) known.insert(foundation::ToLowerAscii(id));
    // A leading UTF-8 byte order mark is skipped, so it does not become part of the first id.
    if (csvText.substr(0, 3) == "\xEF\xBB\xBF") csvText.remove_prefix(3);
    std::size_t number = 0;
    std::string key;
    // number counts every line SplitCsvLines gives, blank ones included, so "line N" matches the
    // line's position in that split.
    for (std::string_view line : SplitCsvLines(csvText)) {
        ++number;
        // A line of spaces only is skipped. Only spaces count as blank here.
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        // The id is everything before the first "|", or the whole line when it has none.
        const std::string_view id = line.substr(0, line.find('|'));
        key = foundation::ToLowerAscii(id);
        if (known.count(key)) continue;
        // Plural names: "<id>_pl|...".
        if (key.size() > 3 && key.compare(key.size() - 3, 3, "_pl") == 0 && known.count(key.substr(0, key.size() - 3)))
            continue;
        out.add(CheckSeverity::Warning, CheckTable::DisplayNames, file, -1, id, "line " + std::to_string(number),
                std::string(line), "displayNameUnmatched");
    }
}

void CheckRegistry(EditorSession& session, CheckReport& report, const TextLookup& texts) {
    const std::string& ini = session.workspace.RegistryIniPath;
    // Without a registry INI there is nothing to check, and the report gets no entry for it.
    if (ini.empty() || !foundation::FileExists(PathFromUtf8(ini))) return;
    Findings out(report, texts);
    const std::string iniFile(foundation::TrimPath(ini));
    // A count in the INI bounds a loop only as far as the file could hold its keys.
    const std::int64_t iniSize =
        static_cast<std::int64_t>(foundation::RegularFileSize(PathFromUtf8(ini)).value_or(0));
    // Reads a count from the INI and clamps it to at least 0 and at most both cap and a quarter of
    // the file size plus one. A 400-byte INI with NewTriggerCount=1000000 loops 101 times.
    const auto boundedCount = [&](std::string_view section, std::string_view key, std::int64_t cap) {
        const auto n = foundation::IntegerToken(foundation::TrimBlanks(session.ini.ReadString(ini, section, key)));
        return std::clamp<std::int64_t>(n.value_or(0), 0, std::min<std::int64_t>(cap, iniSize / 4 + 1));
    };

    // triggers.txt: trigger k is line k + 1; the party templates its triggers spawn.
    std::string triggersText;
    // When triggers.txt cannot be read, the text stays empty: there are no lines, triggerCount is
    // 0 and no template counts as spawned.
    const bool haveTriggers = fileText(session.workspace.ModPath + "triggers.txt", triggersText);
    const std::vector<std::string_view> lines = fileLines(triggersText);
    // The first two lines come before the triggers, so trigger k is lines[k + 1]. Blank lines at
    // the end are not counted. With 5 lines where the last is blank, the count goes from 3 to 2.
    std::size_t triggerCount = lines.size() > 2 ? lines.size() - 2 : 0;
    while (triggerCount > 0 && foundation::TrimBlanks(lines[triggerCount + 1]).empty()) --triggerCount;
    std::unordered_set<std::int64_t> spawned;
    // Every blank-separated word of every trigger line is scanned.
    for (std::size_t k = 2; k < lines.size(); ++k) {
        std::string_view rest = lines[k];
        while (!rest.empty()) {
            const std::size_t a = rest.find_first_not_of(' ');
            if (a == std::string_view::npos) break;
            rest.remove_prefix(a);
            const std::size_t b = std::min(rest.find(' '), rest.size());
            const std::string_view word = rest.substr(0, b);
            rest.remove_prefix(b);
            // A word shorter than 18 characters is below the smallest value with the template top
            // byte, so it is not parsed.
            if (word.size() < 18) continue;
            const foundation::U64 v = foundation::U64FromDecimal(word);
            // The low 32 bits of a matching word are taken as the template number.
            if ((v >> 56) == (kTemplateReference >> 56)) spawned.insert(static_cast<std::int64_t>(v & 0xFFFFFFFFull));
        }
    }

    const std::int32_t ptCount = session.partyTemplates.gPTCount;
    // Each key "Trigger<i>" from 0 up to the bounded NewTriggerCount is read.
    const std::int64_t triggersAdded = boundedCount("Trigger", "NewTriggerCount", INT32_MAX);
    for (std::int64_t i = 0; i < triggersAdded; ++i) {
        const std::string key = "Trigger" + std::to_string(i);
        const std::string value = session.ini.ReadString(ini, "Trigger", key);
        // An empty entry is skipped.
        if (foundation::TrimBlanks(value).empty()) continue;
        const auto n = foundation::IntegerToken(foundation::TrimBlanks(value));
        const std::string field = "[Trigger] " + key;
        // With party templates read, an entry that is no integer, or lies outside the table, is an
        // error. When the templates were not read, neither test runs.
        if (ptCount >= 0 && (!n || *n < 0 || *n >= ptCount)) {
            out.add(CheckSeverity::Error, CheckTable::Registry, iniFile, -1, "", field, value, "spawnTriggerTemplate");
        } else if (n && ptCount >= 0 && haveTriggers && !spawned.count(*n)) {
            const auto& pts = session.partyTemplates.gPartyTemplates;
            // This finding belongs to the template it names, with that record's number and id. The
            // id is left empty when the number lies past the records held.
            out.add(CheckSeverity::Warning, CheckTable::PartyTemplates, iniFile, *n,
                    static_cast<std::size_t>(*n) < pts.size() ? pts[static_cast<std::size_t>(*n)].id : std::string(),
                    field, value, "spawnTriggerMissing");
        }
    }

    const std::int32_t troopCount = session.troops.gTroopCount;
    // The guardsmen count is capped at kDreamTeamSlots and by the INI's size. No entry is checked
    // when troops.txt was not read.
    const std::int64_t guardsmen = boundedCount("Zeb_Team", "GuardsManCount", kDreamTeamSlots);
    for (std::int64_t i = 0; i < guardsmen && troopCount >= 0; ++i) {
        const std::string key = "GuardsMan_" + std::to_string(i);
        const std::string value = session.ini.ReadString(ini, "Zeb_Team", key);
        // An entry that is empty, "0" or "-1" means no troop.
        if (noEntry(value)) continue;
        const auto t = foundation::IntegerToken(foundation::TrimBlanks(value));
        // Anything else must be an integer naming a troop of the stored count.
        if (!t || *t < 0 || *t >= troopCount)
            out.add(CheckSeverity::Error, CheckTable::Registry, iniFile, -1, "", "[Zeb_Team] " + key, value,
                    "dreamTeamTroop");
    }
    const std::string triggerId = session.ini.ReadString(ini, "Zeb_Team", "GuardsManTriggerId");
    if (!noEntry(triggerId)) {
        const auto k = foundation::IntegerToken(foundation::TrimBlanks(triggerId));
        // The id must be a trigger number from 1 to triggerCount. Its line, with one blank added,
        // must hold the operation text. The blank lets the text match at the very end of the line,
        // and the text's own leading blank keeps it from matching inside a longer number.
        const bool holdsGuardsmen =
            k && *k >= 1 && static_cast<std::size_t>(*k) <= triggerCount &&
            (std::string(lines[static_cast<std::size_t>(*k) + 1]) + " ").find(kGuardsmanOperation) !=
                std::string::npos;
        // This also catches the case where triggers.txt could not be read, since triggerCount is 0
        // then.
        if (!holdsGuardsmen)
            out.add(CheckSeverity::Warning, CheckTable::Registry, iniFile, -1, "", "[Zeb_Team] GuardsManTriggerId",
                    triggerId, "guardsmanTrigger");
    }
}

CheckReport CheckModule(EditorSession& session, const TextLookup& texts) {
    CheckReport report;
    // notRead lists the tables whose count shows they were not read. The checks below skip each of
    // them on their own.
    if (session.troops.gTroopCount < 0) report.notRead.emplace_back("troops.txt");
    if (session.items.gItemCount < 0) report.notRead.emplace_back("item_kinds1.txt");
    if (session.partyTemplates.gPTCount < 0) report.notRead.emplace_back("party_templates.txt");
    CheckTroops(session.troops, session.items, report, texts);
    CheckItems(session.items, report, texts);
    CheckPartyTemplates(session.partyTemplates, session.troops, report, texts);
    // A module without factions.txt is no fault: the table is checked only when it was read.
    if (session.factions.incomplete && session.factions.gFactionCount < 0) report.notRead.emplace_back("factions.txt");
    // The faction check runs after the troop and template checks, and it also looks at troops and
    // templates for faction numbers.
    CheckFactions(session.factions, session.troops, session.partyTemplates, report, texts);

    // The display-name files the open read (the first place each is found).
    const auto idsOf = [](const auto& records, std::int32_t count) {
        // Uses the stored count clamped to the vector, not readCount. Only fully read tables reach
        // this lambda.
        std::vector<std::string> ids;
        const std::int32_t n = checkedCount(count, records.size());
        ids.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) ids.push_back(records[static_cast<std::size_t>(i)].id);
        return ids;
    };
    struct NamesFile {
        const char* name;
        CheckTable table;
        bool loaded;
    };
    // Each entry pairs a CSV file with its table. loaded is true only for a table read to its end.
    const NamesFile files[] = {
        // A table read in part cannot tell a line naming a record never read from a stray one.
        {"item_kinds.csv", CheckTable::Items, session.items.gItemCount >= 0 && !session.items.incomplete},
        {"troops.csv", CheckTable::Troops, session.troops.gTroopCount >= 0 && !session.troops.incomplete},
        {"party_templates.csv", CheckTable::PartyTemplates,
         session.partyTemplates.gPTCount >= 0 && !session.partyTemplates.incomplete},
        {"factions.csv", CheckTable::Factions, session.factions.gFactionCount >= 0 && !session.factions.incomplete},
    };
    for (const NamesFile& f : files) {
        if (!f.loaded) continue;
        std::string text;
        bool found = false;
        // Candidates are tried in order, and the first that can be read is checked. A file found
        // nowhere is skipped without a finding.
        for (const std::string& path : CsvFileCandidates(session.workspace, f.name))
            if ((found = fileText(path, text))) break;
        if (!found) continue;
        // The ids come from the table matching the file. party_templates.csv takes the last
        // branch.
        const std::vector<std::string> ids =
            f.table == CheckTable::Items ? idsOf(session.items.gItems, session.items.gItemCount)
            : f.table == CheckTable::Troops
                ? idsOf(session.troops.gTroops, session.troops.gTroopCount)
            : f.table == CheckTable::Factions
                ? idsOf(session.factions.gFactions, session.factions.gFactionCount)
                : idsOf(session.partyTemplates.gPartyTemplates, session.partyTemplates.gPTCount);
        CheckDisplayNameLines(f.name, text, ids, report, texts);
    }

    // The registry is checked last. It reads the session's tables and the INI but changes neither.
    CheckRegistry(session, report, texts);
    return report;
}

std::string_view SeverityName(CheckSeverity severity) {
    // Any value other than Error is named "warning".
    return severity == CheckSeverity::Error ? "error" : "warning";
}

std::string_view CheckTableName(CheckTable table) {
    switch (table) {
    case CheckTable::Troops: return "troops";
    case CheckTable::Items: return "items";
    case CheckTable::PartyTemplates: return "party_templates";
    case CheckTable::Factions: return "factions";
    case CheckTable::DisplayNames: return "display_names";
    case CheckTable::Registry: return "registry";
    }
    // A value outside the listed cases gets an empty name.
    return "";
}

std::string CountLine(const CheckReport& report) {
    // For example: "2 errors, 1 warnings; not read, so not checked: ..." followed by each unread
    // file, quoted.
    std::string line = std::to_string(report.errors) + " errors, " + std::to_string(report.warnings) + " warnings";
    if (!report.notRead.empty()) {
        line += "; not read, so not checked:";
        for (const std::string& file : report.notRead) line += " " + foundation::QuoteForReport(file, 80);
    }
    return line;
}

std::string FindingLine(const CheckFinding& f) {
    std::string line(SeverityName(f.severity));
    line += ' ';
    line += foundation::QuoteForReport(f.file, 80);
    // Parts are left out when they do not apply: the record when it is negative, and the id, field
    // or value when they are empty.
    if (f.record >= 0) line += " record " + std::to_string(f.record);
    if (!f.id.empty()) line += " " + foundation::QuoteForReport(f.id, 80);
    if (!f.field.empty()) line += " " + foundation::QuoteForReport(f.field, 80);
    // The value is shown in double quotes after " = ", for example 'error troops.txt record 4 ...
    // = "40000": ...'.
    if (!f.value.empty()) line += " = \"" + foundation::QuoteForReport(f.value, 80) + "\"";
    line += ": ";
    line += foundation::QuoteForReport(f.text, 400);
    return line;
}

std::string CheckReportJson(const CheckReport& report) {
    // The counts come first, then the findings array, with each finding starting on its own line.
    std::string out = "{\"errors\":" + std::to_string(report.errors) +
                      ",\"warnings\":" + std::to_string(report.warnings) + ",\"findings\":[";
    bool first = true;
    for (const CheckFinding& f : report.findings) {
        // A comma goes before every finding but the first, so the array stays valid JSON.
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"severity\":\"";
        out += SeverityName(f.severity);
        out += "\",\"table\":\"";
        out += CheckTableName(f.table);
        out += "\",";
        appendJsonField(out, "file", f.file);
        out += ",\"record\":" + std::to_string(f.record) + ',';
        appendJsonField(out, "id", f.id);
        out += ',';
        appendJsonField(out, "field", f.field);
        out += ',';
        appendJsonField(out, "value", f.value);
        out += ',';
        appendJsonField(out, "kind", f.kind);
        out += ',';
        appendJsonField(out, "text", f.text);
        out += '}';
    }
    out += ']';
    // The notRead member is written only when some table was not read.
    if (!report.notRead.empty()) {
        out += ",\"notRead\":[";
        for (std::size_t i = 0; i < report.notRead.size(); ++i) {
            if (i > 0) out += ',';
            foundation::AppendJsonString(out, report.notRead[i]);
        }
        out += ']';
    }
    // The document ends with a newline.
    out += "}\n";
    return out;
}

// The same lookup the checks use, so a caller gets the exact sentence a finding of that kind
// carries.
std::string CheckSentence(const TextLookup& texts, std::string_view kind) { return sentenceOf(texts, kind); }

} // namespace ostrel
