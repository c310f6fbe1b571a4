/*
 * Checks and pays out the star milestones of a boss. ClaimAsync tests the context and passes the
 * claim to the coordinator, while Claim makes the full set of checks, applies the rewards and
 * marks the milestone. Offline, the rewards are paid through Grant and the profile is saved.
 * Online, only an instant claim gets through, and it projects the rewards instead.
 */
#include "campaign/boss_star_reward_manager.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/strings.h"
#include "campaign/chapter_star_reward_manager.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "events/boss/rules/boss_definition.h"

namespace qv::BossStarRewardManager {
namespace {

namespace Stars = ChapterStarRewardManager;
using ClaimResult = ChapterStarRewardClaimResult;

// An empty result means the claim may go on. The profile is compared by address, so a copy, or an
// object the game services have since replaced, is refused even if its contents match.
std::optional<ClaimResult> RefuseBadContext(const BossDefinition* boss, const PlayerProfile* profile) {
    if (!boss || IsBlank(boss->bossId)) return Stars::InvalidRequestFailure();
    if (!profile || profile != GameServices::Player().get() || !GameServices::ActiveBackend())
        return Stars::StateUnavailableFailure();
    return std::nullopt;
}

}  // namespace

// A quick test that does not ask whether the threshold is a real milestone; Claim does.
bool CanClaim(const BossDefinition* boss, const PlayerProfile& profile, int threshold) {
    return boss && CountEarnedStars(boss, profile) >= threshold &&
           !profile.IsBossStarRewardClaimed(boss->bossId, threshold);
}

// The task shares ownership of the profile, but boss is a bare pointer that must stay valid until
// the task has run.
Task<ClaimResult> ClaimAsync(const BossDefinition* boss, std::shared_ptr<PlayerProfile> profile, int threshold) {
    if (const auto refusal = RefuseBadContext(boss, profile.get())) co_return *refusal;
    co_return OptimisticClaimCoordinator::ClaimBossStarInstant(boss, *profile, threshold);
}

ClaimResult Claim(const BossDefinition* boss, PlayerProfile& profile, int threshold, bool instant) {
    if (const auto refusal = RefuseBadContext(boss, &profile)) return *refusal;
    const bool offline = GameServices::IsOffline();
    if (!offline && !instant) return Stars::ServerClaimRequiredFailure();
    // Must come before the star count, which a made-up threshold such as 0 would pass.
    if (!Contains(GetMilestones(boss), threshold)) return Stars::InvalidRequestFailure();
    if (profile.IsBossStarRewardClaimed(boss->bossId, threshold)) return Stars::AlreadyClaimedFailure();
    if (CountEarnedStars(boss, profile) < threshold) return Stars::NotEnoughStarsFailure();

    const std::vector<ChapterStarReward> rewards = GetRewards(boss, threshold, GetMaxStars(boss));
    const std::string context = fmt::format("boss_{}_stars_{}", boss->bossId, threshold);
    // Offline decides first: an instant claim made offline is still paid through Grant.
    const auto give = offline ? Grant : Stars::ProjectReward;
    for (const ChapterStarReward& reward : rewards) give(profile, reward, "boss_star_reward", context);
    profile.MarkBossStarRewardClaimed(boss->bossId, threshold);
    // Saved after the mark, so the stored profile holds the rewards and the claim together.
    if (offline) GameServices::SavePlayer();
    return {.success = true, .message = Stars::RewardSummary(rewards), .rewards = rewards};
}

void Grant(PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source, std::string_view context) {
    if (reward.amount < 1) return;
    if (reward.type == ChapterStarRewardType::Energy) {
        // Bosses pay no energy.
        AnalyticsTracker::TrackRewardClaimed(source, ToString(reward.type), reward.id, reward.amount, context);
        // Leaves before Pay: the energy is reported as claimed, but the profile is unchanged.
        return;
    }
    Pay(profile, reward);
    Stars::TrackGranted(profile, reward, source, context);
}

}  // namespace qv::BossStarRewardManager
