// Upgrading a piece of gear.
#include "economy/gear_upgrade_manager.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "progression/mission_tracker.h"
#include "tutorial/gear_onboarding.h"

namespace qv::GearUpgradeManager {
namespace {

// Both levels are the current one, so a caller that subtracts them sees no gain. Plain shortages
// leave the code empty and carry only a message.
GearUpgradeResult Refused(const OwnedGearData& gear, std::string message, std::string_view code = {}) {
    return {.previousLevel = gear.level,
            .newLevel = gear.level,
            .errorCode = std::string(code),
            .errorMessage = std::move(message)};
}

GearUpgradeResult ArtifactRefusal(const OwnedGearData& gear) {
    return Refused(gear, "Artifacts cannot be upgraded", ArtifactUpgradeUnavailableErrorCode);
}

// Used when there is no profile or no owned piece, hence no level to report.
GearUpgradeResult NothingToUpgrade() { return {.errorMessage = "Cannot upgrade gear"}; }

// Call it after the gold is taken, because the earlier balance is found by adding the cost back:
// 500 left after spending 120 is reported as 620 to 500. The mission counts levels, so 3 to 5
// counts as 2.
void Report(const PlayerProfile& profile, const OwnedGearData& gear, const GearUpgradeResult& result) {
    AnalyticsTracker::TrackGearUpgrade(gear, result.previousLevel, result.newLevel, result.goldSpent);
    AnalyticsTracker::TrackCurrency("gold_spent", "gold", result.goldSpent, profile.gold + result.goldSpent,
                                    profile.gold, "gear_upgrade", gear.instanceId, "gear");
    MissionTracker::OnEvent(MissionEvent::GearUpgraded, result.newLevel - result.previousLevel);
    GearOnboarding::NotifyUpgradePerformed();
}

}  // namespace

Task<GearUpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, OwnedGearData gear, int targetLevel) {
    if (IsArtifactUpgradeUnavailable(gear)) co_return ArtifactRefusal(gear);
    if (!GameServices::ActiveBackend()) co_return Refused(gear, "Upgrade service is not ready", "backend_unavailable");
    if (!profile) co_return NothingToUpgrade();
    // Online, this function itself changes neither gold nor level; the coordinator's answer is
    // passed on as it is.
    if (!GameServices::IsOffline())
        co_return OptimisticUpgradeCoordinator::QueueGearUpgrade(*profile, gear, targetLevel);

    const GearUpgradeResult result = TryUpgradeLocalResult(*profile, gear, targetLevel);
    // A refusal has changed nothing, so only a success is saved.
    if (result.success) GameServices::SavePlayer();
    co_return result;
}

Task<GearUpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, OwnedGearData gear) {
    // The piece is copied, not moved, because its level is read in the same call and the order in
    // which arguments are evaluated is not fixed.
    return TryUpgradeAsync(std::move(profile), gear, gear.level + 1);
}

// Makes every check before it takes anything, so a refusal leaves gold, materials and level as
// they were. Saving is left to the caller.
GearUpgradeResult TryUpgradeLocalResult(PlayerProfile& profile, const OwnedGearData& gear, int targetLevel) {
    OwnedGearData* owned = profile.GetGearByInstanceId(gear.instanceId);
    if (!owned) return NothingToUpgrade();
    // Checked again on the profile's own piece, since the caller's copy may differ and the local
    // functions lead here without passing TryUpgradeAsync.
    if (IsArtifactUpgradeUnavailable(*owned)) return ArtifactRefusal(*owned);
    const int target = std::min(targetLevel, MAX_GEAR_LEVEL);
    // This also stops an outdated copy: one at level 4 asks for 5 while the owned piece is at 5
    // already, so nothing is charged.
    if (target <= owned->level) return Refused(*owned, "Already at max level");

    // Reckoned from the owned piece's level, not from the copy's.
    const AggregateCost cost = GetAggregateCost(*owned, target);
    if (profile.gold < cost.goldCost) return Refused(*owned, "Not enough gold");
    if (!HasMaterials(profile, cost.materials)) return Refused(*owned, "Not enough upgrade materials");

    GearUpgradeResult result{
        .success = true, .previousLevel = owned->level, .newLevel = target, .goldSpent = cost.goldCost};
    profile.gold -= cost.goldCost;
    for (const MaterialRequirement& row : cost.materials) {
        profile.RemoveItem(ToString(row.category), row.amount);
        result.materialsSpent.push_back({ToString(row.category), row.amount});
    }
    // Raised only after the result has recorded the old level, and before Report reads the piece.
    owned->level = target;
    Report(profile, *owned, result);
    return result;
}

bool TryUpgradeLocal(PlayerProfile& profile, const OwnedGearData& gear) {
    // The target comes from the level of the piece passed in, so an outdated copy can be refused.
    return TryUpgradeLocalResult(profile, gear, gear.level + 1).success;
}

bool TryUpgrade(PlayerProfile& profile, const OwnedGearData& gear) {
    return GameServices::IsOffline() && TryUpgradeLocal(profile, gear);
}

}  // namespace qv::GearUpgradeManager
