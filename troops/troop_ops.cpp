/*
 * Reads and rewrites the packed skill words of the selected troop and builds tagged reference
 * numbers, using the decimal-text 64-bit helpers. GetSkill and PutSkill share one mapping: skill k
 * sits in word (k - 1) / 8 at nibble (k - 1) % 8, eight 4-bit skills per word.
 */
#include "troops/troop_ops.h"

#include "foundation/u64.h"

namespace ostrel {

namespace {
constexpr const char* kModule = "Functions";
} // namespace

std::int32_t GetSkill(const TroopTable& table, int skillNo, foundation::Reporter& reporter) {
    const std::int32_t t = table.gTroopIndex;
    // Only -1 returns quietly; other bad indexes or skill numbers are reported as subscript out of
    // range.
    if (t == -1) return 0;
    if (t < 0 || static_cast<std::size_t>(t) >= table.gTroops.size() || skillNo < 1 || skillNo > 42) {
        logErr(reporter, kModule, "GetSkill", foundation::err::SubscriptOutOfRange,
               foundation::ErrorDescription(foundation::err::SubscriptOutOfRange));
        return 0;
    }
    // Example: skill 10 is word 1, nibble 1; word "4660" (0x1234) gives (0x1234 >> 4) & 0xF = 3.
    const int w = (skillNo - 1) / 8;
    const int n = (skillNo - 1) % 8;
    const foundation::U64 word = foundation::U64FromDecimal(
        table.gTroops[static_cast<std::size_t>(t)].skillWords[static_cast<std::size_t>(w)]);
    return static_cast<std::int32_t>((word >> (4 * n)) & 0xF);
}

void PutSkill(TroopTable& table, std::int16_t value, int skillNo, foundation::Reporter& reporter) {
    const std::int32_t t = table.gTroopIndex;
    if (t == -1) return;
    if (t < 0 || static_cast<std::size_t>(t) >= table.gTroops.size() || skillNo < 1 || skillNo > 42) {
        logErr(reporter, kModule, "PutSkill", foundation::err::SubscriptOutOfRange,
               foundation::ErrorDescription(foundation::err::SubscriptOutOfRange));
        return;
    }
    // A larger value would spill into the next nibble, so nothing is stored.
    if (value < 0 || value > 15) {
        logErr(reporter, kModule, "PutSkill", 5,
               "Invalid procedure call or argument (skill value " + std::to_string(value) + ")");
        return;
    }
    const int w = (skillNo - 1) / 8;
    const int n = (skillNo - 1) % 8;
    std::string& text = table.gTroops[static_cast<std::size_t>(t)].skillWords[static_cast<std::size_t>(w)];
    // Example: skill 10 set to 7 on "4660" clears the nibble to 0x1204, then 0x1274 is stored as
    // "4724".
    foundation::U64 word = foundation::U64FromDecimal(text) & 0xFFFFFFFFull;
    word &= ~(foundation::U64{0xF} << (4 * n));
    word |= static_cast<foundation::U64>(value) << (4 * n);
    text = foundation::U64ToDecimal(word);
}

std::string getTXTID(std::int16_t tag, std::int32_t number) {
    // The tag's low byte becomes the top byte; the number is added through its decimal text,
    // where a minus sign counts as a zero digit.
    const foundation::U64 top = static_cast<foundation::U64>(static_cast<std::uint16_t>(tag) & 0xFF) << 56;
    // Example: tag 5, number 12 gives "360287970189639692"; tag 261 acts as 5.
    return foundation::U64ToDecimal(
        foundation::U64Add(top, foundation::U64FromDecimal(std::to_string(number))));
}

} // namespace ostrel
