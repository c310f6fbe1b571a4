// The fight's own stream of chance: every roll of a fight (a critical hit, an enemy's choice of prey, a boss's cleave)
// comes from it, so that a seed gives the same fight whatever the animations and particles draw meanwhile.
#pragma once

#include <cstdint>

#include "base/seeded_random.h"

namespace qv {

class FightChance {
public:
    explicit FightChance(uint64_t seed = 1) : _random(Fold(seed)) {}

    void Seed(uint64_t seed) { _random = SeededRandom(Fold(seed)); }

    float Value();                      // 0 … 1, below 1
    int Range(int lowest, int beyond);  // below `beyond`; `lowest` when the range is empty

private:
    static int Fold(uint64_t seed) { return static_cast<int>(static_cast<uint32_t>(seed ^ (seed >> 32))); }

    SeededRandom _random;
};

}  // namespace qv
