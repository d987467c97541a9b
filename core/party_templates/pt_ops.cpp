/*
 * Builds the text the party template editor shows and applies its edits to one template record:
 * list and member lines, adding into the first free slot, removing with later slots moved up, the
 * copy that starts a new template, and the registry INI counters. The registry helpers come in
 * pairs. The Record functions write their two keys at once. The Keys functions return the same two
 * keys, so a caller can write them together with other files. Both read the current count n first,
 * so each call adds record n and raises the count to n+1.
 */
#include "core/party_templates/pt_ops.h"

#include <charconv>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/module/line_file.h"

namespace ostrel {

std::string PartyTemplateListLine(int number, const PartyTemplateRecord& pt) {
    return " " + std::to_string(number) + " " + PartyTemplateShownName(pt);
}

// Only a text that WholeNumberLine reads as exactly 1 counts as a prisoner; "0", any other value
// or a text it does not read gives false.
bool IsPrisonerFlags(std::string_view flags) {
    const auto v = WholeNumberLine(flags);
    return v && *v == 1;
}

// Example: troop 12 named X, texts "3" and "8", prisoner, gives "12 X (3-8)" followed by a blank
// and the mark.
std::string MemberLineText(int troop, const std::string& troopName, std::string_view minText,
                           std::string_view maxText, bool prisoner, std::string_view prisonerMark) {
    std::string line = std::to_string(troop) + " " + troopName + " (";
    line += minText;
    line += "-";
    line += maxText;
    line += ")";
    if (prisoner) {
        line += " ";
        line += prisonerMark;
    }
    return line;
}

// Both the declared gTroopCount and the vector's size bound the index, so a count larger than the
// loaded vector cannot index past it.
std::string TroopNameForLists(const TroopTable& troops, int troop) {
    if (troop < 0 || troop >= troops.gTroopCount || static_cast<std::size_t>(troop) >= troops.gTroops.size())
        return {};
    const TroopRecord& t = troops.gTroops[static_cast<std::size_t>(troop)];
    return t.dispName.empty() ? t.id : t.dispName;
}

std::string MemberLine(const PartyTemplateMember& member, const TroopTable& troops,
                       std::string_view prisonerMark) {
    return MemberLineText(member.troop, TroopNameForLists(troops, member.troop), std::to_string(member.minCount),
                          std::to_string(member.maxCount), IsPrisonerFlags(member.flags), prisonerMark);
}

// Any negative troop counts as empty here, not only -1.
int UsedMemberCount(const PartyTemplateRecord& pt) {
    int n = 0;
    for (const auto& m : pt.members)
        if (m.troop >= 0) ++n;
    return n;
}

// Only a troop of exactly -1 counts as free, while UsedMemberCount treats any negative as empty.
// The slot number returned is 0-based.
int AddMember(PartyTemplateRecord& pt, int troop, std::int32_t minCount, std::int32_t maxCount, bool prisoner) {
    for (std::size_t s = 0; s < pt.members.size(); ++s) {
        PartyTemplateMember& m = pt.members[s];
        if (m.troop != -1) continue;
        m.troop = troop;
        m.minCount = minCount;
        m.maxCount = maxCount;
        m.flags = prisoner ? "1" : "0";
        return static_cast<int>(s);
    }
    return -1;
}

// Example: used slots 0..2 and k = 1; slot 2 moves into 1, the empty slots 3..5 each move up one,
// and slot 5 is reset, so the used slots stay packed at the front.
bool RemoveMember(PartyTemplateRecord& pt, int k) {
    if (k < 0 || k >= static_cast<int>(pt.members.size()) || pt.members[static_cast<std::size_t>(k)].troop < 0)
        return false;
    for (std::size_t s = static_cast<std::size_t>(k); s + 1 < pt.members.size(); ++s)
        pt.members[s] = pt.members[s + 1];
    pt.members.back() = PartyTemplateMember{-1, 0, 0, "0"};
    return true;
}

// Example: a = 4 on id "pt_x" gives "pt_xcopy4". Members, flags and dispName are copied unchanged
// from the source.
PartyTemplateRecord CopyForNewParty(const PartyTemplateRecord& source, int a, int b) {
    PartyTemplateRecord r = source;
    r.index = b;
    r.id = source.id + "copy" + std::to_string(a);
    r.name = source.name + "copy" + std::to_string(a);
    return r;
}

namespace {

// Reads the count n, then writes n+1 and the key prefix+n. The && skips the record when the count
// could not be written.
bool countAndRecord(foundation::IniLayer& ini, const std::string& registryIni, std::string_view section,
                    std::string_view countKey, const std::string& prefix, int value) {
    const std::int32_t n = ini.ReadInt(registryIni, section, countKey);
    return ini.WriteString(registryIni, section, countKey, std::to_string(n + 1)) &&
           ini.WriteString(registryIni, section, prefix + std::to_string(n), std::to_string(value));
}

} // namespace

namespace {

// The same keys and values as countAndRecord, returned instead of written; the INI is only read
// here.
std::vector<foundation::IniLayer::Key> countAndRecordKeys(foundation::IniLayer& ini, const std::string& registryIni,
                                                          const std::string& section, const std::string& countKey,
                                                          const std::string& prefix, int value) {
    const std::int32_t n = ini.ReadInt(registryIni, section, countKey);
    return {{section, countKey, std::to_string(n + 1)}, {section, prefix + std::to_string(n), std::to_string(value)}};
}

} // namespace

std::vector<foundation::IniLayer::Key> NewPartyKeys(foundation::IniLayer& ini, const std::string& registryIni,
                                                    int newCount) {
    return countAndRecordKeys(ini, registryIni, "Party", "NewPartyCount", "NewParty", newCount);
}

std::vector<foundation::IniLayer::Key> NewTriggerKeys(foundation::IniLayer& ini, const std::string& registryIni,
                                                      int templateNumber) {
    return countAndRecordKeys(ini, registryIni, "Trigger", "NewTriggerCount", "Trigger", templateNumber);
}

bool RecordNewParty(foundation::IniLayer& ini, const std::string& registryIni, int newCount) {
    return countAndRecord(ini, registryIni, "Party", "NewPartyCount", "NewParty", newCount);
}

bool RecordNewTrigger(foundation::IniLayer& ini, const std::string& registryIni, int templateNumber) {
    return countAndRecord(ini, registryIni, "Trigger", "NewTriggerCount", "Trigger", templateNumber);
}

// The line is trimmed and from_chars reads the leading number (a minus allowed), ignoring what
// follows, so "17 name" gives 17; a line that does not start with a number gives -1.
int TroopNumberOfLine(std::string_view line) {
    const std::string_view t = foundation::TrimBlanks(line);
    int v = -1;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() ? v : -1;
}

// Narrows to 32 bits once WholeNumberIn has held the value to the box range taken from kMemberMin.
std::optional<std::int32_t> MemberCountValue(std::string_view text) {
    const auto v = foundation::WholeNumberIn(text, kMemberCountRange);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// Returns a reference into pt, valid only while the record lives.
const std::string& PartyTemplateShownName(const PartyTemplateRecord& pt) {
    return pt.dispName.empty() ? pt.name : pt.dispName;
}

} // namespace ostrel
