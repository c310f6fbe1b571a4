#include "arena/ladder_daily_rewards.h"

#include "analytics/analytics_tracker.h"
#include "arena/ladder_reward_tiers.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

constexpr int kMaxAccruedDays = 7;
constexpr const char* kSource = "arena_daily_reward";

}  // namespace

void LadderDailyRewards::AccrueIfNeeded(PlayerProfile& profile, int currentRank) {
    const DateTime today = Clock::UtcNow().Date();
    if (const std::optional<DateTime> last = DateTime::Parse(profile.ladderLastResetUtc)) {
        const int days = (today - last->Date()).Days();
        // A clock that was set back must neither pay nor reopen days that were paid.
        if (days < 1) return;
        for (int day = 1; day <= std::min(days, kMaxAccruedDays); ++day) {
            auto reward = LadderRewardTiers::ForRank(currentRank, last->AddDays(day).DayKey());
            if (reward) profile.pendingLadderRewards.push_back(std::move(*reward));
        }
    }
    profile.ladderLastResetUtc = today.DayKey();
}

void LadderDailyRewards::Grant(PlayerProfile& profile, const PendingLadderReward& reward) {
    const std::string context = fmt::format("rank_{}", reward.rank);
    if (reward.gems > 0) {
        profile.gems += reward.gems;
        AnalyticsTracker::TrackCurrencyEarned("gems", reward.gems, kSource, profile.gems);
        AnalyticsTracker::TrackRewardClaimed(kSource, "Gems", "Gems", reward.gems, context);
    }
    if (reward.shardCount > 0) {
        const std::string hero = LadderRewardTiers::kShardHero;
        profile.AddShards(hero, reward.shardCount);
        AnalyticsTracker::TrackItemEarned("HeroShard:" + hero, reward.shardCount, kSource);
        AnalyticsTracker::TrackRewardClaimed(kSource, "HeroShard", hero, reward.shardCount, context);
    }
}

}  // namespace qv
