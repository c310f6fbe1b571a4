#include "economy/optimistic_upgrade_coordinator.h"

#include "base/math.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"

namespace qv::OptimisticUpgradeCoordinator {

int GetHeroLevelGoldCost(int currentLevel) {
    const int gained = Clamp(currentLevel, 1, HeroData::kMaxLevel) - 1;
    return (2 * gained + 75) * gained + 100;
}

std::vector<std::string> ApplyCanonicalSnapshot(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    const std::pair energyBefore(profile.energy, profile.maxEnergy);
    std::vector<std::string> newHeroIds = profile.ApplyTrustedSnapshot(snapshot);
    if (std::pair(profile.energy, profile.maxEnergy) != energyBefore) EnergyManager::NotifyAuthoritativeChanged();
    return newHeroIds;
}

Event<>& ProfileChanged() {
    static Event<> event;
    return event;
}

Event<>& QueueSettled() {
    static Event<> event;
    return event;
}

}  // namespace qv::OptimisticUpgradeCoordinator
