// One scripted ability of a relic or campaign boss.
#pragma once

#include "base/record.h"

namespace qv {

// Enrage, Heal and Shield fire once, when the boss's health falls; the others follow a schedule.
QV_ENUM(BossAbilityType, None, Cleave, AoE, Enrage, Heal, Shield, Stun);

struct BossAbilityConfig {
    BossAbilityType type = BossAbilityType::None;
    // Both count the boss's own turns.
    int triggerEveryNTurns = 3;
    int firstTurnOffset = 2;

    QV_RECORD(type, triggerEveryNTurns, firstTurnOffset)
};

}  // namespace qv
