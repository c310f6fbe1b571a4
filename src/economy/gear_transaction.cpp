/*
 * Applies a gear upgrade to the profile ahead of the server and later compares the server's answer
 * with it. Project buys the levels and builds the request, while TryAbsorb folds a following
 * upgrade of the same piece into this one as long as neither has been sent. The levels, gold and
 * materials recorded along the way serve the comparison, the reservations and the analytics, so
 * they have to change together with the request.
 */
#include <fmt/format.h>

#include "analytics/gameplay_events.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/rules/upgrade_purchases.h"
#include "economy/upgrade_transactions.h"

namespace qv::OptimisticUpgradeCoordinator {

GearTransaction::GearTransaction(std::shared_ptr<PlayerProfile> profile, std::string instanceId, int intentLevels)
    : UpgradeTransaction(std::move(profile), intentLevels), _instanceId(std::move(instanceId)) {}

bool GearTransaction::Project() {
    ErrorMessage.clear();
    // Cleared so that a repeated projection does not keep the materials of the one before, even if
    // it is refused.
    _materials.clear();
    PlayerProfile& profile = *Profile();
    const OwnedGearData* gear = profile.GetGearByInstanceId(_instanceId);
    const bool upgradable = gear && !GearUpgradeManager::IsArtifactUpgradeUnavailable(*gear);
    // A missing piece or an artifact gets target 0, and the text of the refusal then comes from
    // the purchase.
    const int target = upgradable ? ResolveAuthorizedTarget(gear->level, GearUpgradeManager::MAX_GEAR_LEVEL) : 0;
    const UpgradePurchases::Purchase purchase = UpgradePurchases::BuyGearLevels(profile, _instanceId, target);
    // Runs before the refusal check, so the recorded levels and gold belong to this purchase even
    // if nothing was bought.
    if (upgradable) {
        PreviousLevel = purchase.previousLevel;
        NewLevel = purchase.newLevel;
        GoldSpent = purchase.goldSpent;
    }
    if (!purchase.Bought()) return Refuse(purchase.errorMessage);
    _materials = purchase.materials;
    BuildRequest("gear_upgrade", {}, -1, _instanceId);
    return true;
}

bool GearTransaction::TryAbsorb(UpgradeTransaction& next) {
    auto* other = dynamic_cast<GearTransaction*>(&next);
    // A sent request can no longer change, so both must be unsent. The levels must also join up: 4
    // to 5 can take in 5 to 6, but not 6 to 7.
    if (!other || HasBeenSent || other->HasBeenSent || Request.requestId.empty() || other->Request.requestId.empty() ||
        other->Profile() != Profile() || other->_instanceId != _instanceId || other->PreviousLevel != NewLevel) {
        return false;
    }
    // An upgrade from 4 to 5 for 100 gold that takes in 5 to 6 for 120 becomes 4 to 6 for 220,
    // with materials added up per key.
    NewLevel = other->NewLevel;
    GoldSpent += other->GoldSpent;
    for (const auto& [key, amount] : other->_materials) _materials[key] += amount;
    // The authorised target and the request move along with NewLevel; otherwise the server would
    // be asked for fewer levels than the profile shows.
    ExtendAuthorizedTarget(NewLevel);
    Request.requestedLevels = NewLevel - PreviousLevel;
    Request.targetLevel = NewLevel;
    return true;
}

bool GearTransaction::IsExactConfirmation(const TrustedUpgradeResult& result) const {
    if (!MatchesCommon(result) || result.goldSpent != GoldSpent) return false;
    std::map<std::string, int, std::less<>> spent;
    for (const TrustedMaterialSpend& row : result.materialsSpent) {
        // Rows without a positive amount are left out, so a material listed at 0 does not spoil
        // the comparison. A missing, extra or different amount does.
        if (row.amount > 0) spent[row.itemKey] = row.amount;
    }
    return spent == _materials;
}

bool GearTransaction::IsProjectionVisible() const {
    const OwnedGearData* gear = Profile()->GetGearByInstanceId(_instanceId);
    // At least, not exactly: a later upgrade may already have raised the piece further.
    return gear && gear->level >= NewLevel;
}

void GearTransaction::TrackConfirmed() {
    const PlayerProfile& profile = *Profile();
    if (const OwnedGearData* gear = profile.GetGearByInstanceId(_instanceId))
        AnalyticsTracker::TrackGearUpgrade(*gear, PreviousLevel, NewLevel, GoldSpent);
    if (GoldSpent > 0) {
        // The balance before is worked out from the present one: 900 gold now and 100 spent are
        // reported as 1000 to 900.
        AnalyticsTracker::TrackCurrency("gold_spent", "gold", GoldSpent, profile.gold + GoldSpent, profile.gold,
                                        "gear_upgrade", _instanceId, "gear");
    }
}

std::vector<std::string> GearTransaction::ReservedItemKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, amount] : _materials) keys.push_back(key);
    return keys;
}

int GearTransaction::GetReservedItem(std::string_view itemKey) const {
    const auto found = _materials.find(itemKey);
    // A material that this upgrade does not use reserves 0, and the result is never negative.
    return found == _materials.end() ? 0 : std::max(0, found->second);
}

std::optional<DurableUpgradeIntent> GearTransaction::DurableIntent() const {
    return DurableUpgradeIntent{.requestId = Request.requestId,
                                .action = Request.action,
                                .gearInstanceId = _instanceId,
                                .previousLevel = PreviousLevel,
                                .targetLevel = NewLevel};
}

std::string GearTransaction::Subject() const {
    const OwnedGearData* gear = Profile()->GetGearByInstanceId(_instanceId);
    return fmt::format("{} Lv.{}", gear ? std::string(ToString(gear->slot)) : std::string("Gear"), NewLevel);
}

std::vector<TrustedMaterialSpend> GearTransaction::MaterialRows() const {
    std::vector<TrustedMaterialSpend> rows;
    for (const auto& [key, amount] : _materials) rows.push_back({key, amount});
    return rows;
}

}  // namespace qv::OptimisticUpgradeCoordinator
