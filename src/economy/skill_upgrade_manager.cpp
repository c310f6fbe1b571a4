/*
 * Pays for skill levels on the device when the game is offline, and hands the upgrade to
 * OptimisticUpgradeCoordinator when it is online. TryUpgradeLocal is the one place here that pays
 * and sets the level; both other entry points reach it only after their offline check. Saving is
 * left to TryUpgradeAsync, so a caller of the other two has to save the profile itself.
 */
#include "economy/skill_upgrade_manager.h"

#include "analytics/analytics_tracker.h"
#include "analytics/balance_telemetry.h"
#include "app/game_services.h"
#include "backend/offline/local_limited_progress_event_state.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/upgrade_readiness.h"
#include "tutorial/skill_onboarding.h"

namespace qv::SkillUpgradeManager {
namespace {

// Call this after the payment: the gold balance before the upgrade is rebuilt as the present gold
// plus what was spent. With 700 left after paying 300, the event reports 1,000 to 700.
void Report(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tome,
            const UpgradeResult& result) {
    const int gold = result.goldSpent;
    LocalLimitedProgressEventState::RecordAscensionUpgrade(profile, "skill_upgrade", gold,
                                                           result.newLevel - result.previousLevel);
    BalanceTelemetry::RecordSpend("skill", ToString(tome), result.tomesSpent, gold);
    AnalyticsTracker::TrackSkillUpgrade(heroId, skillIndex, result.previousLevel, result.newLevel, tome,
                                        result.tomesSpent, gold);
    AnalyticsTracker::TrackCurrency("gold_spent", "gold", gold, profile.gold + gold, profile.gold, "skill_upgrade",
                                    heroId, "skill");
    SkillOnboarding::NotifyUpgradePerformed();
}

}  // namespace

Task<UpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, int skillIndex,
                                    ItemCategory tomeType, std::optional<int> targetLevel) {
    // A null profile is given level 1 and still passed on as null. The dereferences below rely on
    // RefuseUnlessReady turning it away.
    const int level = profile ? profile->GetSkillLevel(heroId, skillIndex) : 1;
    if (const auto refusal = RefuseUnlessReady(profile.get(), level)) co_return *refusal;
    if (!GameServices::IsOffline()) {
        co_return OptimisticUpgradeCoordinator::QueueSkillUpgrade(*profile, heroId, skillIndex, tomeType,
                                                                  targetLevel.value_or(level + 1));
    }
    const UpgradeResult result = TryUpgradeLocal(*profile, heroId, skillIndex, tomeType, targetLevel);
    if (result.success) GameServices::SavePlayer();
    co_return result;
}

// Does not look at the offline state, so that check is the caller's.
UpgradeResult TryUpgradeLocal(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType,
                              std::optional<int> targetLevel) {
    const int level = profile.GetSkillLevel(heroId, skillIndex);
    const ItemCategory tome = NormalizeTomeType(tomeType);
    const UpgradeResult result = PRICES.Pay(profile, level, targetLevel.value_or(level + 1), tome);
    // A failed payment leaves before the level is set and before anything is reported.
    if (!result.success) return result;
    // Takes the level from the payment's result, not from the requested target, so the level set
    // is the one that was paid for.
    profile.SetSkillLevel(heroId, skillIndex, result.newLevel);
    Report(profile, heroId, skillIndex, tome, result);
    return result;
}

UpgradeResult TryUpgrade(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType) {
    if (!GameServices::IsOffline()) return UpgradeResult::ServerOnly();
    return TryUpgradeLocal(profile, heroId, skillIndex, tomeType);
}

}  // namespace qv::SkillUpgradeManager
