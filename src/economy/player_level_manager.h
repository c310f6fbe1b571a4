// Raises the current player's level: on the device from XP, or by taking over the level that the server reports.
#pragma once

#include <cstdint>
#include <optional>

#include "base/event.h"
#include "economy/rules/player_level_data.h"
#include "economy/rules/player_level_rules.h"

namespace qv {

struct PlayerProfile;
struct ServerLevelRewardSummary;
struct TrustedProfileSnapshot;

namespace PlayerLevelManager {

void AddXp(int64_t amount);
// XP that the server has yet to confirm: neither saved nor reported.
void AddProjectedXp(int64_t amount, bool notify);
void ProcessPendingLevelUps();
// True when the profile was on the old curve and has been converted.
bool EnsureCurrentXpCurve(PlayerProfile& profile);
void ApplyAuthoritativeSnapshot(const TrustedProfileSnapshot& snapshot,
                                const std::optional<ServerLevelRewardSummary>& rewardSummary);
int64_t GetCurrentLevelXpFraction(float fraction);

// The level reached and its reward, which is null when it has none and lasts only for the call.
Event<int, const PlayerLevelReward*>& OnLeveledUp();
Event<const PlayerLevelUpSummary&>& OnLevelUpBatchCompleted();
Event<>& OnXpChanged();

}  // namespace PlayerLevelManager
}  // namespace qv
