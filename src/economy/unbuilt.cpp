#include "economy/energy_refill_claim_service.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/player_level_data.h"
#include "economy/player_level_popup_controller.h"
#include "economy/skill_upgrade_manager.h"

namespace qv {

int SkillUpgradeManager::GetCooldownReduction(int, int) { return 0; }
float SkillUpgradeManager::GetDamageMultiplier(int) { return 1; }
float SkillUpgradeManager::GetEffectMagnitude(float baseMagnitude, int) { return baseMagnitude; }
int GearUpgradeManager::GetEffectivePrimaryValue(const OwnedGearData&) { return 0; }
int GearUpgradeManager::GetEffectiveSecondaryValue(const OwnedGearData&) { return 0; }
GearUpgradeManager::PercentBonuses GearUpgradeManager::GetEquippedPercentBonuses(const PlayerProfile&,
                                                                                 std::string_view) {
    return {};
}
GearUpgradeManager::SpecialPercents GearUpgradeManager::GetEquippedSpecialPercents(const PlayerProfile&,
                                                                                   std::string_view) {
    return {};
}
bool OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(const PlayerProfile&,
                                                                    const TrustedProfileSnapshot&) {
    return false;
}
int PlayerLevelData::NormalizeCurveVersion(int) { return 1; }

void PlayerLevelPopupController::EnsureExists() {}
void PlayerLevelPopupController::ResetForAccountChange() {}

void EnergyRefillClaimService::ResetForAccountChange() {}

}  // namespace qv
