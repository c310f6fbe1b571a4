// Leader ability levels: their price in tomes and gold, and what they add to the leader's bonus.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/enums.h"
#include "economy/tome_upgrade.h"
#include "engine/async/task.h"

namespace qv::LeaderAbilityUpgradeManager {

inline constexpr int MAX_LEADER_LEVEL = TomePrices::kMaxLevel;
inline constexpr int GOLD_COST_PER_STEP = 50'000;
inline constexpr float LEVEL_BONUS_STEP = 0.03f;

using LeaderUpgradeResult = UpgradeResult;

int GetTomeCost(int currentLevel);
int GetGoldCost(int currentLevel);
TomeCost GetAggregateCost(int currentLevel, int targetLevel);
int GetMaxAffordableLevel(const PlayerProfile& profile, std::string_view heroId, Rarity rarity);

float GetBonusAddition(int level);
// A bonus that the ability does not have stays 0.
float ScaleBonus(float basePct, int level);

// Without a target these aim at the next level.
// The task is complete on return. Online the upgrade is queued; offline it is applied and the profile saved.
Task<LeaderUpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, Rarity rarity,
                                          std::optional<int> targetLevel = {});
LeaderUpgradeResult TryUpgradeLocal(PlayerProfile& profile, std::string_view heroId, Rarity rarity,
                                    std::optional<int> targetLevel = {});
// With the offline backend only, and without saving.
LeaderUpgradeResult TryUpgrade(PlayerProfile& profile, std::string_view heroId, Rarity rarity);

}  // namespace qv::LeaderAbilityUpgradeManager
