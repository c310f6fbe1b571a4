// Upgrading leader abilities: offline at once, online through the upgrade queue. The prices and bonuses are the
// rules'.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "economy/rules/leader_ability_upgrade_rules.h"
#include "engine/async/task.h"

namespace qv::LeaderAbilityUpgradeManager {

// Without a target these aim at the next level.
// The task is complete on return. Online the upgrade is queued; offline it is applied and the profile saved.
Task<LeaderUpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, Rarity rarity,
                                          std::optional<int> targetLevel = {});
LeaderUpgradeResult TryUpgradeLocal(PlayerProfile& profile, std::string_view heroId, Rarity rarity,
                                    std::optional<int> targetLevel = {});
// With the offline backend only, and without saving.
LeaderUpgradeResult TryUpgrade(PlayerProfile& profile, std::string_view heroId, Rarity rarity);

}  // namespace qv::LeaderAbilityUpgradeManager
