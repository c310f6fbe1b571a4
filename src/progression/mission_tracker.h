// Counts what the player does towards the daily missions and achievements.
#pragma once

#include "base/enum.h"
#include "base/event.h"

#include <string_view>

namespace qv {

struct MissionClaimResult;
struct PlayerProfile;

QV_ENUM(MissionEvent, None, GoldGained, BattleWon, BattleStarted, HeroLeveledUp, SkillUsed, GearUpgraded, StageCleared,
        HeroSummoned, PvpAttack);

namespace MissionTracker {

// Counted on the device only with the offline backend; otherwise the server counts.
void OnEvent(MissionEvent event, int amount);
void ApplyLocalEvent(MissionEvent event, int amount);
// Reports what a confirmed claim granted, for the player who claimed it.
void TrackServerRewards(const MissionClaimResult& result, std::string_view source, std::string_view sourceId,
                        std::string_view ownerPlayerId);
// The sigil balance follows the inventory's sigils.
void SyncOrrerySigilBalance(PlayerProfile& profile);
// Hears every report, whoever counts it.
Event<MissionEvent, int>& Reported();

}  // namespace MissionTracker
}  // namespace qv
