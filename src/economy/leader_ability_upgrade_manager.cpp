/*
 * Raises a hero's leader ability by one level or to a given target. The asynchronous entry checks
 * readiness, then either hands the upgrade to the coordinator's queue or, with the offline
 * backend, runs the local path and saves once that succeeds. The local path takes the payment
 * first and writes the level only if the payment went through, so a refused upgrade leaves the
 * level as it was.
 */
#include "economy/leader_ability_upgrade_manager.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/offline/local_limited_progress_event_state.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/skill_upgrade_manager.h"
#include "economy/upgrade_readiness.h"

namespace qv::LeaderAbilityUpgradeManager {

Task<LeaderUpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, Rarity rarity,
                                          std::optional<int> targetLevel) {
    const int level = profile ? profile->GetLeaderAbilityLevel(heroId) : 1;
    // The dereferences of profile below depend on this refusing a missing one, for which level 1
    // merely stands in.
    if (const auto refusal = RefuseUnlessReady(profile.get(), level)) co_return *refusal;
    if (!GameServices::IsOffline()) {
        co_return OptimisticUpgradeCoordinator::QueueLeaderUpgrade(*profile, heroId, rarity,
                                                                   targetLevel.value_or(level + 1));
    }
    const LeaderUpgradeResult result = TryUpgradeLocal(*profile, heroId, rarity, targetLevel);
    if (result.success) GameServices::SavePlayer();
    co_return result;
}

LeaderUpgradeResult TryUpgradeLocal(PlayerProfile& profile, std::string_view heroId, Rarity rarity,
                                    std::optional<int> targetLevel) {
    const int level = profile.GetLeaderAbilityLevel(heroId);
    const LeaderUpgradeResult result =
        PRICES.Pay(profile, level, targetLevel.value_or(level + 1), SkillUpgradeManager::GetRequiredTome(rarity));
    if (!result.success) return result;
    // Takes the level from the payment's result, not from the target asked for.
    profile.SetLeaderAbilityLevel(heroId, result.newLevel);

    // The price is already gone from the profile, so the balance before is rebuilt by addition:
    // 200 spent with 500 left reports 700, then 500.
    const int gold = result.goldSpent;
    LocalLimitedProgressEventState::RecordAscensionUpgrade(profile, "leader_upgrade", gold, result.newLevel - level);
    AnalyticsTracker::TrackCurrency("gold_spent", "gold", gold, profile.gold + gold, profile.gold, "leader_upgrade",
                                    heroId, "leader");
    return result;
}

LeaderUpgradeResult TryUpgrade(PlayerProfile& profile, std::string_view heroId, Rarity rarity) {
    if (!GameServices::IsOffline()) return UpgradeResult::ServerOnly();
    return TryUpgradeLocal(profile, heroId, rarity);
}

}  // namespace qv::LeaderAbilityUpgradeManager
