/*
 * Works out from the date stored in the profile which ladder days are still owed, queues their
 * rewards, and adds a queued reward to the balances. Stamping today's date last makes a second
 * call on the same day queue nothing.
 */
#include "arena/rules/ladder_reward_accrual.h"

#include "arena/rules/ladder_reward_tiers.h"
#include "core/profile/player_profile.h"

namespace qv {

void LadderRewardAccrual::AccrueIfNeeded(PlayerProfile& profile, int currentRank, DateTime utcNow) {
    const DateTime today = utcNow.Date();
    if (const std::optional<DateTime> last = DateTime::Parse(profile.ladderLastResetUtc)) {
        const int days = (today - last->Date()).Days();
        // A clock that was set back must neither pay nor reopen days that were paid.
        if (days < 1) return;
        // After ten days away, days 1 to 7 after the stored date are queued and the last three are
        // dropped, because the stamp below still moves to today.
        for (int day = 1; day <= std::min(days, kMaxAccruedDays); ++day) {
            auto reward = LadderRewardTiers::ForRank(currentRank, last->AddDays(day).DayKey());
            if (reward) profile.pendingLadderRewards.push_back(std::move(*reward));
        }
    }
    // A missing or unreadable date queues nothing and only starts the count.
    profile.ladderLastResetUtc = today.DayKey();
}

void LadderRewardAccrual::ApplyGrant(PlayerProfile& profile, const PendingLadderReward& reward) {
    if (reward.gems > 0) profile.gems += reward.gems;
    if (reward.shardCount > 0) profile.AddShards(LadderRewardTiers::kShardHero, reward.shardCount);
}

}  // namespace qv
