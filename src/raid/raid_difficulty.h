// The two tiers of a guild raid.
#pragma once

#include "base/enum.h"

namespace qv {

// Any value but Hard reads as Normal.
QV_ENUM(RaidDifficulty, Normal, Hard);

// What client and server must agree on before a hard raid is fought.
struct RaidDifficultyContract {
    static constexpr int Version = 1;
    static constexpr const char* HardCombatRevision = "duzezo-hard-combat-v1";
};

}  // namespace qv
