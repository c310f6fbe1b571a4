// One buff or debuff on a battle unit.
#pragma once

#include <memory>
#include <string>

#include "base/color.h"
#include "battle/rules/battle_types.h"
#include "core/enums.h"

namespace qv {

struct ActiveStatusEffect {
    StatusEffectType type = StatusEffectType::None;
    // A fraction: of the stat, of maximum health (HealOverTime, Shield) or of the source's attack (Burn).
    float magnitude = 0;
    int turnsRemaining = 0;
    std::string sourceUnitName;
    float shieldHpRemaining = 0;
    int sourceAttack = 0;
    std::weak_ptr<BattleUnit> sourceUnit;
    std::string sourceSkillName;
    // Set on what a unit casts on itself, so that the end of the same action does not shorten it.
    bool skipNextDurationTick = false;
    // Set by a burn's own tick, which has already used up this turn.
    bool durationConsumedThisTurn = false;

    bool IsPositive() const;
    bool IsNegative() const { return !IsPositive(); }
    float MagnitudeCap() const;
    Color DisplayColor() const;
    std::string DisplayGlyph() const;
    std::string FormatDescription() const;
};

}  // namespace qv
