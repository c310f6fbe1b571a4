/*
 * Passes the current time and rank to the accrual rules, and when a pending reward is granted,
 * applies it to the profile and then reports its gems and hero shards to analytics.
 */
#include "arena/ladder_daily_rewards.h"

#include "analytics/analytics_tracker.h"
#include "arena/rules/ladder_reward_accrual.h"
#include "arena/rules/ladder_reward_tiers.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

constexpr const char* kSource = "arena_daily_reward";

}  // namespace

void LadderDailyRewards::AccrueIfNeeded(PlayerProfile& profile, int currentRank) {
    LadderRewardAccrual::AccrueIfNeeded(profile, currentRank, Clock::UtcNow());
}

void LadderDailyRewards::Grant(PlayerProfile& profile, const PendingLadderReward& reward) {
    // Comes first, because the gem event below reads the balance from the profile after the grant.
    LadderRewardAccrual::ApplyGrant(profile, reward);
    const std::string context = fmt::format("rank_{}", reward.rank);
    // Gems and shards are reported separately, and an amount of zero sends nothing. A reward for
    // rank 3 carries the context "rank_3".
    if (reward.gems > 0) {
        AnalyticsTracker::TrackCurrencyEarned("gems", reward.gems, kSource, profile.gems);
        AnalyticsTracker::TrackRewardClaimed(kSource, "Gems", "Gems", reward.gems, context);
    }
    if (reward.shardCount > 0) {
        const std::string hero = LadderRewardTiers::kShardHero;
        AnalyticsTracker::TrackItemEarned("HeroShard:" + hero, reward.shardCount, kSource);
        AnalyticsTracker::TrackRewardClaimed(kSource, "HeroShard", hero, reward.shardCount, context);
    }
}

}  // namespace qv
