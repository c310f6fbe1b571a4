// Battle pass claims and experience, as the device decides them offline and the service online.
#pragma once

#include <string>
#include <string_view>

#include "progression/rules/battle_pass_season.h"

namespace qv {

struct PlayerProfile;

namespace BattlePassRules {

// The most pass experience that one UTC day may earn online.
constexpr int kDailyXpCap = 120;
// Premium sales close this long before the season ends.
constexpr int kPremiumPurchaseCutoffHours = 48;

std::string BuildRequestId(std::string_view value);
// The same tier and track of the same season always give the same id.
std::string BuildBattlePassRequestId(std::string_view seasonId, int tierNumber, bool premium);

// Why the tier's reward cannot be claimed ("reward_unavailable", "tier_locked", "premium_required",
// "already_claimed"), or empty when it can. A reward that names no item or hero is unavailable.
std::string ClaimObstacle(const PlayerProfile& profile, const BattlePassTier& tier, bool premium);
std::string MessageOf(std::string_view code);
// Grants the reward and marks the tier claimed; refuses, changing nothing, what `ClaimObstacle` refuses. With
// `unlockHeroes`, shards that complete a hero unlock it.
bool Claim(PlayerProfile& profile, const BattlePassTier& tier, bool premium, bool unlockHeroes);
void Grant(PlayerProfile& profile, const BattlePassReward& reward, bool unlockHeroes);
// Takes a granted reward back, never below zero; true when a balance changed.
bool TakeBack(PlayerProfile& profile, std::string_view rewardType, std::string_view rewardKey, int amount);

// The experience one day may still earn under the cap (0 means no cap), and what is left to the season's ceiling.
int CreditableXp(int amount, int currentXp, int xpMax, int dailyCap, int dailyUsed);

}  // namespace BattlePassRules
}  // namespace qv
