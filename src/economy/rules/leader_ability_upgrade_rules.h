// Leader ability levels: their price in tomes and gold, and what they add to the leader's bonus.
#pragma once

#include <string_view>

#include "core/enums.h"
#include "economy/rules/tome_upgrade.h"

namespace qv::LeaderAbilityUpgradeManager {

inline constexpr int MAX_LEADER_LEVEL = TomePrices::kMaxLevel;
inline constexpr int GOLD_COST_PER_STEP = 50'000;
inline constexpr float LEVEL_BONUS_STEP = 0.03f;
inline constexpr TomePrices PRICES{.goldPerStep = GOLD_COST_PER_STEP, .refusalNamesGoldHeld = true};

using LeaderUpgradeResult = UpgradeResult;

int GetTomeCost(int currentLevel);
int GetGoldCost(int currentLevel);
TomeCost GetAggregateCost(int currentLevel, int targetLevel);
int GetMaxAffordableLevel(const PlayerProfile& profile, std::string_view heroId, Rarity rarity);

float GetBonusAddition(int level);
// A bonus that the ability does not have stays 0.
float ScaleBonus(float basePct, int level);

}  // namespace qv::LeaderAbilityUpgradeManager
