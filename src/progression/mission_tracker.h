// Counts what the player does towards the daily missions and achievements.
#pragma once

#include "base/enum.h"
#include "base/event.h"

namespace qv {

QV_ENUM(MissionEvent, None, GoldGained, BattleWon, BattleStarted, HeroLeveledUp, SkillUsed, GearUpgraded, StageCleared,
        HeroSummoned, PvpAttack);

namespace MissionTracker {

// Counted on the device only with the offline backend; otherwise the server counts.
void OnEvent(MissionEvent event, int amount);
void ApplyLocalEvent(MissionEvent event, int amount);
// Hears every report, whoever counts it.
Event<MissionEvent, int>& Reported();

}  // namespace MissionTracker
}  // namespace qv
