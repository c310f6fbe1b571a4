/*
 * Turns the seeded stream's integers into fractions below one and guarded integer ranges.
 */
#include "battle/rules/fight/fight_chance.h"

namespace qv {

// A float holds every integer below 2^24 exactly, so the scaling cannot round up to 1.
float FightChance::Value() { return static_cast<float>(_random.Next(1 << 24)) * 0x1p-24f; }

int FightChance::Range(int lowest, int beyond) { return beyond <= lowest ? lowest : _random.Next(lowest, beyond); }

}  // namespace qv
