#pragma once
// Operations of the party template editor on the table: the list and member lines, adding and
// removing members (used slots stay packed at the front), the copy that starts a new template,
// and the registry records of kept templates and added triggers. No window: the controller
// reads its controls and calls these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/ini.h"
#include "core/foundation/text.h"
#include "core/party_templates/pt_description.h"
#include "core/party_templates/pt_record.h"
#include "core/troops/troop_record.h"

namespace ostrel {

// ptlist line: a blank, the template's number, a blank, its display name.
std::string PartyTemplateListLine(int number, const PartyTemplateRecord& pt);

// Whether a member flags text has the value 1 (a prisoner slot).
bool IsPrisonerFlags(std::string_view flags);

// troopsList line: troop number, name (dispName, or id when it is empty), "(min-max)", and for a
// prisoner " " + prisonerMark. The counts are texts so that the add can show the boxes' texts.
std::string MemberLineText(int troop, const std::string& troopName, std::string_view minText,
                           std::string_view maxText, bool prisoner, std::string_view prisonerMark);
// The line of a used slot; a troop number outside the table is shown without a name.
std::string MemberLine(const PartyTemplateMember& member, const TroopTable& troops,
                       std::string_view prisonerMark);
// The troop's dispName, or its id when the display name is empty; "" outside the table.
std::string TroopNameForLists(const TroopTable& troops, int troop);

// Number of used slots (troop 0 or more).
int UsedMemberCount(const PartyTemplateRecord& pt);

// Puts troop into the first slot whose troop is exactly -1, as member ("0") or prisoner ("1").
// The slot number (0-based), or -1 when no slot is free (nothing changes).
int AddMember(PartyTemplateRecord& pt, int troop, std::int32_t minCount, std::int32_t maxCount, bool prisoner);

// Removes slot k (0-based) and moves the later slots up; the freed last slot becomes troop -1,
// counts 0, flags "0". false when k is not a used slot.
bool RemoveMember(PartyTemplateRecord& pt, int k);

// The new template made from template a into entry b: id and name get "copy" and a appended,
// index b, everything else copied.
PartyTemplateRecord CopyForNewParty(const PartyTemplateRecord& source, int a, int b);

// The registry INI keys RecordNewParty / RecordNewTrigger write, for a command that writes them
// in one transaction with its other files (IniLayer::TextWithKeys).
std::vector<foundation::IniLayer::Key> NewPartyKeys(foundation::IniLayer& ini, const std::string& registryIni,
                                                    int newCount);
std::vector<foundation::IniLayer::Key> NewTriggerKeys(foundation::IniLayer& ini, const std::string& registryIni,
                                                      int templateNumber);
// Registry records (module registry INI). Each returns false when a key could not be written.
// "Party": NewPartyCount + 1 and NewParty<n> = the template count after the keep.
bool RecordNewParty(foundation::IniLayer& ini, const std::string& registryIni, int newCount);
// "Trigger": NewTriggerCount + 1 and Trigger<n> = the spawned template's number.
bool RecordNewTrigger(foundation::IniLayer& ini, const std::string& registryIni, int templateNumber);

// The member count boxes (trpsMin, trpsMax): whole numbers from 1, the minimum never above
// the maximum (a member "(25-3)" is no count the game can spawn).
inline constexpr foundation::BoxRange kMemberCountRange = BoxRangeOf(pt_fields::kMemberMin);
std::optional<std::int32_t> MemberCountValue(std::string_view text);
// The name shown in lists and titles: the display name, or the TXT name when it is empty.
const std::string& PartyTemplateShownName(const PartyTemplateRecord& pt);

// The troop number of a troop picker line in level order: the number at its start.
int TroopNumberOfLine(std::string_view line);

} // namespace ostrel
