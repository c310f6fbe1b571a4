// The analytics of a rank reward, apart from the tiers, which the service shares and which report nothing.
#include <fmt/format.h>

#include "analytics/analytics_tracker.h"
#include "core/profile/player_profile.h"
#include "events/weekly_event_reward_tiers.h"

namespace qv {

void RankRewardContents::Track(const PlayerProfile& profile, const std::string& source) const {
    const std::string context = fmt::format("rank_{}", rank);
    if (gems > 0) {
        AnalyticsTracker::TrackCurrencyEarned("gems", gems, source, profile.gems);
        AnalyticsTracker::TrackRewardClaimed(source, "Gems", "Gems", gems, context);
    }
    for (const auto& [key, count] : items) {
        if (key.empty() || count < 1) continue;
        AnalyticsTracker::TrackItemEarned(key, count, source);
        AnalyticsTracker::TrackRewardClaimed(source, "Item", key, count, context);
    }
}

}  // namespace qv
