/*
 * Bulk edits for the module tester: scaling one troop attribute or proficiency over every troop,
 * strengthening and re-equipping troops whose id or name holds a key, giving a horse to troops
 * without one, multiplying food and ammunition counts by ten, and scaling party template member
 * counts. Each loop runs over the smaller of a table's count and its vector's size. Every change
 * goes through the session's editTroop, editItem or editPartyTemplate with a closure. The Count
 * functions apply the same selection tests without changing anything. Arithmetic that could leave
 * 16 or 32 bits is checked first: the troop and item batches stop at the first such record and
 * keep the earlier changes, while the party template scaling checks every count before changing
 * any.
 */
#include "core/module_tester/batch.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"
#include "core/party_templates/pt_txt.h"

namespace ostrel {

namespace {

// Rounds half to even into 32 bits; nullopt outside.
std::optional<std::int32_t> RoundTo32(double v) {
    // Infinity and NaN, for instance from a huge leading number times batchVal, cannot become an
    // integer, so they fail like an out-of-range value.
    if (!std::isfinite(v)) return std::nullopt;
    // For example 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    const double r = std::nearbyint(v); // the default rounding mode: ties to even
    // Both int32 limits are exact doubles, so exactly -2147483648..2147483647 is admitted and
    // 2147483648.0 is refused.
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// Names a troop in reports as "troop 5 (id)".
std::string TroopName(const TroopRecord& t, std::int32_t index) {
    return "troop " + std::to_string(index) + " (" + t.id + ")";
}

// The field of a batch type: an attribute, a proficiency, or none.
struct BatchField {
    // Set for Str, Agi, Int and Cha; null for a proficiency.
    std::int16_t TroopRecord::*attribute = nullptr;
    // Index into TroopRecord::wp, 0..6, for a proficiency type; -1 for an attribute.
    int wp = -1;
};

std::optional<BatchField> BatchFieldOf(std::string_view type) {
    if (type == "Str") return BatchField{&TroopRecord::strength, -1};
    if (type == "Agi") return BatchField{&TroopRecord::agility, -1};
    if (type == "Int") return BatchField{&TroopRecord::intelligence, -1};
    if (type == "Cha") return BatchField{&TroopRecord::charisma, -1};
    // kBatchTypes[5] to kBatchTypes[11] map to wp entries 0 to 6 in that order.
    for (int i = 0; i < 7; ++i)
        if (type == kBatchTypes[5 + i]) return BatchField{nullptr, i};
    // Any other type names no field, and BatchModify then changes nothing.
    return std::nullopt;
}

} // namespace

std::optional<std::string> BatchAdjust(std::string_view text, std::int32_t batchVal, std::int32_t& min,
                                       std::int32_t& max, foundation::Reporter& reporter) {
    // min and max are references, so a reversed pair is swapped for the caller too; in BatchModify
    // the first call's swap holds for every later troop.
    if (max < min) std::swap(min, max);
    // Text "12" with batchVal 3 gives 36; with min 0 and max 30 the clamp below returns "30".
    const auto a = RoundTo32(foundation::LeadingNumber(text) * static_cast<double>(batchVal));
    // The product is checked before clamping, so an overflow is reported even when the clamp would
    // have brought it inside min..max.
    if (!a) {
        logErr(reporter, kModTesterModule, "BatchAdjust", foundation::err::Overflow,
               std::string(foundation::ErrorDescription(foundation::err::Overflow)) + " (" + std::string(text) +
                   " * " + std::to_string(batchVal) + ")");
        return std::nullopt;
    }
    std::int32_t v = *a;
    if (v < min)
        v = min;
    else if (v > max)
        v = max;
    return std::to_string(v);
}

BatchResult BatchModify(EditorSession& session, std::string_view type, std::int32_t batchVal, std::int32_t min,
                        std::int32_t max) {
    BatchResult result;
    const auto field = BatchFieldOf(type);
    // An unknown type returns the default result without touching any troop.
    if (!field) return result;
    TroopTable& table = session.troops;
    const std::string what = "batch " + std::string(type);
    // Bounded by both the declared count and the records held, so a short table never indexes past
    // the vector.
    for (std::int32_t t = 0; t < table.gTroopCount && static_cast<std::size_t>(t) < table.gTroops.size(); ++t) {
        TroopRecord& troop = table.gTroops[static_cast<std::size_t>(t)];
        // Attributes become decimal text and proficiencies keep their stored text, so BatchAdjust
        // reads both the same way.
        const std::string current = field->attribute ? std::to_string(troop.*(field->attribute)) : troop.wp[static_cast<std::size_t>(field->wp)];
        const auto adjusted = BatchAdjust(current, batchVal, min, max, session.reporter);
        std::optional<std::int16_t> number;
        // An attribute is only stored when IntegerToken16 yields a 16-bit value for the adjusted
        // text; otherwise it is handled as an overflow below.
        if (adjusted && field->attribute) number = foundation::IntegerToken16(*adjusted);
        if (!adjusted || (field->attribute && !number)) {
            logErr(session.reporter, kModTesterModule, "cmdBatchModify_Click", foundation::err::Overflow,
                   std::string(foundation::ErrorDescription(foundation::err::Overflow)) + ": " + std::string(type) +
                       " of " + TroopName(troop, t) + " = " + (adjusted ? *adjusted : current + " * " + std::to_string(batchVal)) +
                       "; stopped there, the troops before it are changed");
            // The first failing troop ends the batch; edits to earlier troops stay, and stoppedAt
            // tells the caller which troop was not changed.
            result.completed = false;
            result.stoppedAt = t;
            return result;
        }
        // result.changed counts only the troops for which editTroop reports a change; the closure
        // returns false when the field already holds the new value.
        const bool changed = session.editTroop(
            t, what,
            [&](TroopRecord& r) {
                if (field->attribute) {
                    if (r.*(field->attribute) == *number) return false;
                    r.*(field->attribute) = *number;
                } else {
                    std::string& wp = r.wp[static_cast<std::size_t>(field->wp)];
                    if (wp == *adjusted) return false;
                    wp = *adjusted;
                }
                return true;
            },
            EditorSession::Mark::No);
        if (changed) ++result.changed;
    }
    return result;
}

std::optional<std::int16_t> fnPowerNpcAttrib(std::int16_t attribNum, foundation::RandomSource& random,
                                             foundation::Reporter& reporter) {
    // Doubled in 32 bits, so an int16 attribute cannot overflow here: attribute 8 gives d 16,
    // which is over 10, so 16 plus getRnd(4, 6); attribute 3 gives 6 plus getRnd(6, 10).
    const std::int32_t d = 2 * static_cast<std::int32_t>(attribNum);
    const std::int32_t v = d > 10 ? d + foundation::getRnd(random, 4, 6) : d + foundation::getRnd(random, 6, 10);
    // The result must fit back into 16 bits: attribute 20000 doubles to 40000, which is logged and
    // yields nullopt, and PowerNpc then keeps the old value.
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max() ||
        d > std::numeric_limits<std::int16_t>::max() || d < std::numeric_limits<std::int16_t>::min()) {
        logErr(reporter, kModTesterModule, "fnPowerNpcAttrib", foundation::err::Overflow,
               std::string(foundation::ErrorDescription(foundation::err::Overflow)) + " (" +
                   std::to_string(attribNum) + ")");
        return std::nullopt;
    }
    return static_cast<std::int16_t>(v);
}

std::string fnPowerNpcWP(std::string_view strWP, foundation::RandomSource& random) {
    const double w = foundation::LeadingNumber(strWP);
    // Proficiencies at or below 168 get the larger bonus getRnd(50, 100), higher ones getRnd(20,
    // 70).
    const double add = w <= 168 ? foundation::getRnd(random, 50, 100) : foundation::getRnd(random, 20, 70);
    return foundation::NumberText(w + add);
}

bool IsHeroTroop(const TroopRecord& troop) {
    // flags is kept as decimal text; it is parsed into 64 bits, and bit 4 decides whether the
    // troop counts as a hero.
    return foundation::U64TestBit(foundation::U64FromDecimal(troop.flags), 4);
}

namespace {
bool PowerNpcMatches(const TroopRecord& troop, const PowerNpcOptions& options, const std::string& key) {
    // With onlyNPC set, only hero troops can match; the key is then searched case-sensitively as a
    // substring of the id or the name.
    if (options.onlyNPC && !IsHeroTroop(troop)) return false;
    return troop.id.find(key) != std::string::npos || troop.name.find(key) != std::string::npos;
}
} // namespace

std::int32_t CountPowerNpc(const EditorSession& session, const PowerNpcOptions& options) {
    const TroopTable& table = session.troops;
    // An empty key is read as "npc", the same default PowerNpc uses, so this count equals what
    // PowerNpc returns for the same options.
    const std::string key = options.key.empty() ? std::string("npc") : options.key;
    std::int32_t count = 0;
    const std::int32_t n = std::min<std::int32_t>(table.gTroopCount, static_cast<std::int32_t>(table.gTroops.size()));
    for (std::int32_t t = 0; t < n; ++t)
        if (PowerNpcMatches(table.gTroops[static_cast<std::size_t>(t)], options, key)) ++count;
    return count;
}

std::int32_t PowerNpc(EditorSession& session, const PowerNpcOptions& options, foundation::RandomSource& random) {
    TroopTable& table = session.troops;
    const std::string key = options.key.empty() ? std::string("npc") : options.key;
    std::int32_t count = 0;
    const std::int32_t n = std::min<std::int32_t>(table.gTroopCount, static_cast<std::int32_t>(table.gTroops.size()));
    for (std::int32_t t = 0; t < n; ++t) {
        const TroopRecord& troop = table.gTroops[static_cast<std::size_t>(t)];
        if (!PowerNpcMatches(troop, options, key)) continue;
        // A matching troop is counted even when neither option is set, and then nothing is edited.
        if (options.strengthen || options.withPlayerItems) {
            // Troop 0's slots as they are when this troop's turn comes (troop 0 may match first).
            const auto playerItems = table.gTroops[0].inventory;
            session.editTroop(
                t, "strengthen",
                [&](TroopRecord& r) {
                    if (options.strengthen) {
                        // Values are drawn in the fixed order strength, agility, intelligence,
                        // charisma, then each proficiency, so a seeded RandomSource repeats the
                        // same results.
                        for (std::int16_t TroopRecord::*a : {&TroopRecord::strength, &TroopRecord::agility,
                                                             &TroopRecord::intelligence, &TroopRecord::charisma})
                            if (auto v = fnPowerNpcAttrib(r.*a, random, session.reporter)) r.*a = *v;
                        r.level = 1;
                        for (std::string& wp : r.wp) wp = fnPowerNpcWP(wp, random);
                    }
                    if (options.withPlayerItems) r.inventory = playerItems;
                    // Reports a change every time, even when the copied inventory equals the old
                    // one.
                    return true;
                },
                EditorSession::Mark::No);
        }
        ++count;
    }
    return count;
}

std::int32_t HorseToGive(const ItemTable& items) {
    std::int32_t horse = -1;
    const std::int32_t n = std::min<std::int32_t>(items.gItemCount, static_cast<std::int32_t>(items.gItems.size()));
    for (std::int32_t i = 0; i < n; ++i) {
        const ItemRecord& it = items.gItems[static_cast<std::size_t>(i)];
        // Later matches overwrite earlier ones: if items 3 and 7 both have type code 1 and
        // requirement 1, item 7 is given; -1 when none qualifies.
        if (ItemTypeCode(it.flags) == 1 && it.requirement == 1) horse = i;
    }
    return horse;
}

namespace {

// Calls give(troop, slot) for every troop without a horse that has an empty slot, with the
// horse to give; returns how many times give returned true.
template <class Give>
std::int32_t ForEachTroopWithoutHorse(const EditorSession& session, Give give) {
    const std::int32_t horse = HorseToGive(session.items);
    // No qualifying horse means no troop is offered one, and the count is 0.
    if (horse < 0) return 0;
    const ItemTable& items = session.items;
    const std::int32_t itemCount = std::min<std::int32_t>(items.gItemCount, static_cast<std::int32_t>(items.gItems.size()));
    // The type of every item once, not once per inventory slot.
    std::vector<char> isHorse(static_cast<std::size_t>(std::max(itemCount, 0)));
    for (std::int32_t i = 0; i < itemCount; ++i)
        isHorse[static_cast<std::size_t>(i)] = ItemTypeCode(items.gItems[static_cast<std::size_t>(i)].flags) == 1;
    std::int32_t given = 0;
    const TroopTable& table = session.troops;
    const std::int32_t n = std::min<std::int32_t>(table.gTroopCount, static_cast<std::int32_t>(table.gTroops.size()));
    for (std::int32_t t = 0; t < n; ++t) {
        const TroopRecord& troop = table.gTroops[static_cast<std::size_t>(t)];
        int empty = -1;
        bool hasHorse = false;
        // Scans the first 64 slots up to the first empty one (itemId -1); slots after that are not
        // looked at, and a troop with no empty slot among the 64 is skipped.
        for (int s = 0; s < 64; ++s) {
            const std::int32_t id = troop.inventory[static_cast<std::size_t>(s)].itemId;
            if (id == -1) {
                empty = s;
                break;
            }
            // Other negative ids and ids past the item table are not treated as horses.
            if (id < 0 || id >= itemCount) continue;
            if (isHorse[static_cast<std::size_t>(id)]) {
                hasHorse = true;
                break;
            }
        }
        if (hasHorse || empty < 0) continue;
        // give receives the troop number, its first empty slot and the horse item number; only
        // true returns are counted.
        if (give(t, empty, horse)) ++given;
    }
    return given;
}

} // namespace

std::int32_t MoreHorse(EditorSession& session) {
    return ForEachTroopWithoutHorse(session, [&](std::int32_t t, int empty, std::int32_t horse) {
        return session.editTroop(
            t, "horse",
            [&](TroopRecord& r) {
                r.inventory[static_cast<std::size_t>(empty)].itemId = horse;
                return true;
            },
            EditorSession::Mark::No);
    });
}

std::int32_t CountMoreHorse(const EditorSession& session) {
    // Walks the same troops and slots MoreHorse would fill but changes nothing, so it counts every
    // troop MoreHorse would offer a horse.
    return ForEachTroopWithoutHorse(session, [](std::int32_t, int, std::int32_t) { return true; });
}

namespace {

// Multiplies the ammunition of the items that `select` picks by ten (and applies more);
// stops with a report at an item whose count would leave 32 bits.
template <class Select, class More>
std::int32_t TimesTen(EditorSession& session, std::string_view procedure, std::string_view what, Select select,
                      More more, bool* completed) {
    // Set before the loop, so a caller passing a flag reads true unless an overflow stops the run.
    if (completed) *completed = true;
    ItemTable& items = session.items;
    std::int32_t changed = 0;
    const std::int32_t n = std::min<std::int32_t>(items.gItemCount, static_cast<std::int32_t>(items.gItems.size()));
    for (std::int32_t i = 0; i < n; ++i) {
        const ItemRecord& it = items.gItems[static_cast<std::size_t>(i)];
        if (!select(ItemTypeCode(it.flags))) continue;
        // Computed in 64 bits: maxAmmo 300000000 gives 3000000000, past the int32 maximum
        // 2147483647, and stops the run at that item.
        const std::int64_t ammo = static_cast<std::int64_t>(it.maxAmmo) * 10;
        if (ammo > std::numeric_limits<std::int32_t>::max() || ammo < std::numeric_limits<std::int32_t>::min()) {
            logErr(session.reporter, kModTesterModule, procedure, foundation::err::Overflow,
                   std::string(foundation::ErrorDescription(foundation::err::Overflow)) + ": item " +
                       std::to_string(i) + " (" + it.id + ") " + std::to_string(it.maxAmmo) +
                       " * 10; stopped there, the items before it are changed");
            if (completed) *completed = false;
            // Items before this one keep their new counts, and the return value counts them.
            return changed;
        }
        if (session.editItem(
                i, what,
                [&](ItemRecord& r) {
                    r.maxAmmo = static_cast<std::int32_t>(ammo);
                    // The extra change runs inside the same edit as the new count, so the record
                    // takes both together.
                    more(r);
                    return true;
                },
                EditorSession::Mark::No))
            ++changed;
    }
    return changed;
}

} // namespace

namespace {
bool IsFood(int type) {
    // Only the remainder modulo 16 counts, so type codes 11 and 27 are both selected.
    return type % 16 == 11;
}
bool IsAmmo(int type) {
    // Only the type codes 5, 6 and 18 are selected; CountAmmo and MoreAmmo share this test.
    return type == 5 || type == 6 || type == 18;
}
template <class Select>
std::int32_t CountItems(const ItemTable& items, Select select) {
    std::int32_t count = 0;
    const std::int32_t n = std::min<std::int32_t>(items.gItemCount, static_cast<std::int32_t>(items.gItems.size()));
    for (std::int32_t i = 0; i < n; ++i)
        if (select(ItemTypeCode(items.gItems[static_cast<std::size_t>(i)].flags))) ++count;
    return count;
}
} // namespace

std::int32_t CountFood(const ItemTable& items) {
    return CountItems(items, IsFood);
}

std::int32_t CountAmmo(const ItemTable& items) {
    return CountItems(items, IsAmmo);
}

std::int32_t WeakenFood(EditorSession& session, bool* completed) {
    return TimesTen(
        session, "cmdWeakeningFood_Click", "lighter food", IsFood,
        [](ItemRecord& r) { r.weight = foundation::NumberText(std::floor(foundation::LeadingNumber(r.weight) / 10.0)); },
        completed);
}

std::int32_t MoreAmmo(EditorSession& session, bool* completed) {
    return TimesTen(
        session, "cmdBT1_Click", "more ammunition", IsAmmo,
        [](ItemRecord&) {}, completed);
}

bool WriteScaledPartyTemplates(EditorSession& session, double minF, double maxF, std::string_view stepName,
                               std::int32_t* changed) {
    constexpr const char* procedure = "cmdMoreP_Click";
    if (changed) *changed = 0;
    PartyTemplateTable& t = session.partyTemplates;
    // A negative count or a partly read table refuses the whole scaling, and changed stays 0.
    if (t.gPTCount < 0 || t.incomplete) {
        logErr(session.reporter, kModTesterModule, procedure, "0",
               "party_templates.txt was not read completely: the party sizes were not changed");
        return false;
    }
    // Every scaled count first: one beyond 32 bits changes nothing at all.
    std::vector<std::pair<std::int32_t, decltype(PartyTemplateRecord::members)>> scaled;
    for (std::int32_t i = 0; i < t.gPTCount; ++i) {
        const PartyTemplateRecord& pt = t.gPartyTemplates[static_cast<std::size_t>(i)];
        auto members = pt.members;
        bool differs = false;
        for (std::size_t k = 0; k < members.size(); ++k) {
            PartyTemplateMember& m = members[k];
            // Member slots with a negative troop number keep their counts.
            if (m.troop < 0) continue;
            const auto lo = ScaleCount(m.minCount, minF);
            const auto hi = ScaleCount(m.maxCount, maxF);
            // One overflowing count returns before any template is edited, since edits start only
            // after this loop; the member is reported 1-based, as k + 1.
            if (!lo || !hi) {
                logErr(session.reporter, kModTesterModule, procedure, foundation::err::Overflow,
                       "Overflow (template " + std::to_string(i) + " (" + foundation::QuoteForReport(pt.id, 80) +
                           "), member " + std::to_string(k + 1) +
                           ": scaled count beyond 32 bits); the party sizes were not changed");
                return false;
            }
            differs = differs || *lo != m.minCount || *hi != m.maxCount;
            m.minCount = *lo;
            m.maxCount = *hi;
        }
        // Only templates with at least one changed count are edited and counted.
        if (differs) scaled.emplace_back(i, std::move(members));
    }
    // With nothing to change, no step is opened, nothing is saved, and the result is true.
    if (scaled.empty()) return true;
    // The scope lasts until the function returns, so every template edit and the save below fall
    // inside this one step.
    const EditorSession::StepScope step(session, std::string(stepName));
    for (auto& [i, members] : scaled)
        session.editPartyTemplate(i, "party size", [&](PartyTemplateRecord& r) {
            r.members = members;
            return true;
        });
    // Set before the save, so it holds the number of edited templates even when the save fails.
    if (changed) *changed = static_cast<std::int32_t>(scaled.size());
    // Saved at once, as part of the same step: an undo takes the counts and the file back.
    return session.saveTables({TableKind::PartyTemplates}, {}, EditorSession::Written::AsStep, stepName)
        .partyTemplates;
}

} // namespace ostrel
