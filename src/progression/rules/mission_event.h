// The gameplay events that missions count.
#pragma once

#include "base/enum.h"

namespace qv {

QV_ENUM(MissionEvent, None, GoldGained, BattleWon, BattleStarted, HeroLeveledUp, SkillUsed, GearUpgraded, StageCleared,
        HeroSummoned, PvpAttack);

}  // namespace qv
