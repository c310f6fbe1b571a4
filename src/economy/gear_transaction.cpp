#include "analytics/gameplay_events.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/upgrade_transactions.h"

namespace qv::OptimisticUpgradeCoordinator {

GearTransaction::GearTransaction(std::shared_ptr<PlayerProfile> profile, std::string instanceId, int intentLevels)
    : UpgradeTransaction(std::move(profile), intentLevels), _instanceId(std::move(instanceId)) {}

bool GearTransaction::Project() {
    ErrorMessage.clear();
    _materials.clear();
    PlayerProfile& profile = *Profile();
    OwnedGearData* gear = profile.GetGearByInstanceId(_instanceId);
    if (!gear) return Refuse("Gear is no longer available");
    if (GearUpgradeManager::IsArtifactUpgradeUnavailable(*gear)) return Refuse("Artifacts cannot be upgraded");
    PreviousLevel = gear->level;
    NewLevel = ResolveAuthorizedTarget(gear->level, GearUpgradeManager::MAX_GEAR_LEVEL);
    if (PreviousLevel >= NewLevel) return Refuse("Already at max level");

    const GearUpgradeManager::AggregateCost cost = GearUpgradeManager::GetAggregateCost(*gear, NewLevel);
    GoldSpent = cost.goldCost;
    if (profile.gold < GoldSpent) return Refuse("Not enough gold");
    for (const GearUpgradeManager::MaterialRequirement& row : cost.materials) {
        const std::string key = ToString(row.category);
        _materials[key] += row.amount;
        if (profile.GetItemCount(key) < _materials[key]) {
            _materials.clear();
            return Refuse("Not enough upgrade materials");
        }
    }

    profile.gold -= GoldSpent;
    for (const auto& [key, amount] : _materials) profile.RemoveItem(key, amount);
    gear->level = NewLevel;
    BuildRequest("gear_upgrade", {}, -1, _instanceId);
    return true;
}

bool GearTransaction::TryAbsorb(UpgradeTransaction& next) {
    auto* other = dynamic_cast<GearTransaction*>(&next);
    if (!other || HasBeenSent || other->HasBeenSent || Request.requestId.empty() || other->Request.requestId.empty() ||
        other->Profile() != Profile() || other->_instanceId != _instanceId || other->PreviousLevel != NewLevel) {
        return false;
    }
    NewLevel = other->NewLevel;
    GoldSpent += other->GoldSpent;
    for (const auto& [key, amount] : other->_materials) _materials[key] += amount;
    ExtendAuthorizedTarget(NewLevel);
    Request.requestedLevels = NewLevel - PreviousLevel;
    Request.targetLevel = NewLevel;
    return true;
}

bool GearTransaction::IsExactConfirmation(const TrustedUpgradeResult& result) const {
    if (!MatchesCommon(result) || result.goldSpent != GoldSpent) return false;
    std::map<std::string, int, std::less<>> spent;
    for (const TrustedMaterialSpend& row : result.materialsSpent) {
        if (row.amount > 0) spent[row.itemKey] = row.amount;
    }
    return spent == _materials;
}

bool GearTransaction::IsProjectionVisible() const {
    const OwnedGearData* gear = Profile()->GetGearByInstanceId(_instanceId);
    return gear && gear->level >= NewLevel;
}

void GearTransaction::TrackConfirmed() {
    const PlayerProfile& profile = *Profile();
    if (const OwnedGearData* gear = profile.GetGearByInstanceId(_instanceId))
        AnalyticsTracker::TrackGearUpgrade(*gear, PreviousLevel, NewLevel, GoldSpent);
    if (GoldSpent > 0) {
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
    return found == _materials.end() ? 0 : std::max(0, found->second);
}

std::optional<DurableUpgradeIntent> GearTransaction::DurableIntent() const {
    return DurableUpgradeIntent{.requestId = Request.requestId,
                                .action = Request.action,
                                .gearInstanceId = _instanceId,
                                .previousLevel = PreviousLevel,
                                .targetLevel = NewLevel};
}

std::vector<TrustedMaterialSpend> GearTransaction::MaterialRows() const {
    std::vector<TrustedMaterialSpend> rows;
    for (const auto& [key, amount] : _materials) rows.push_back({key, amount});
    return rows;
}

}  // namespace qv::OptimisticUpgradeCoordinator
