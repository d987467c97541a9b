#pragma once
// Operations on the troop table that the editors use: packed skills, tagged reference numbers.
// Each takes the table and the record it works on; none needs a window.

#include <cstdint>
#include <string>

#include "foundation/report.h"
#include "troops/troop_record.h"

namespace ostrel {

// Skill k (1..42) of the troop gTroopIndex: 0..15; 0 when no troop is selected.
std::int32_t GetSkill(const TroopTable& table, int skillNo, foundation::Reporter& reporter);
// Stores value (0..15) as skill k of the troop gTroopIndex; keeps the word's low 32 bits.
void PutSkill(TroopTable& table, std::int16_t value, int skillNo, foundation::Reporter& reporter);

// Decimal text of tag * 2^56 + number, modulo 2^64 (5 troops, 4 items, 8 party templates).
std::string getTXTID(std::int16_t tag, std::int32_t number);

} // namespace ostrel
