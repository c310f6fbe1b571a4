// Battle pass claims and experience, as the device decides them offline and the service online.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What the premium track pays over the season, and how many of its rewards the player's experience has reached and
// they have not yet claimed. The featured hero's shards, and the tiers that pay them, are counted apart.
struct PremiumTrackSummary {
    int rewards = 0;
    int ready = 0;
    int heroShards = 0;
    int64_t gold = 0;
    int64_t gems = 0;
    int64_t chests = 0;                  // rewards whose item is a chest
    std::vector<std::string> heroTiers;  // tier numbers
    std::string heroIcon;                // the first hero reward's
};
PremiumTrackSummary SummarizePremiumTrack(const BattlePassData& season, const PlayerProfile* profile,
                                          std::string_view heroKey);
// The premium rewards that the player's experience has reached and they have not claimed; none without a player.
int CountReadyPremiumRewards(const BattlePassData& season, const PlayerProfile* profile);

// The experience one day may still earn under the cap (0 means no cap), and what is left to the season's ceiling.
int CreditableXp(int amount, int currentXp, int xpMax, int dailyCap, int dailyUsed);

}  // namespace BattlePassRules
}  // namespace qv
