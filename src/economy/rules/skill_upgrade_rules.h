// Skill levels: their price in tomes and gold, and what they do to a skill's damage, effects and cooldown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/enums.h"
#include "economy/rules/tome_upgrade.h"

namespace qv::SkillUpgradeManager {

inline constexpr int MAX_SKILL_LEVEL = TomePrices::kMaxLevel;
inline constexpr int GOLD_COST_PER_STEP = 5000;
inline constexpr TomePrices PRICES{.goldPerStep = GOLD_COST_PER_STEP};

struct EffectPercentUpgrade {
    int currentPercent = 0;
    int nextPercent = 0;
};

int GetUpgradeCost(int currentLevel);  // in tomes
int GetGoldCost(int currentLevel);
TomeCost GetAggregateCost(int fromLevel, int toLevel);
int GetMaxAffordableLevel(const PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType);

ItemCategory GetRequiredTome(Rarity rarity);
ItemCategory NormalizeTomeType(ItemCategory tomeType);
std::string GetTomeLabel(ItemCategory tomeType);
std::string GetTomeItemName(ItemCategory tomeType);

float GetDamageMultiplier(int skillLevel);
float GetEffectMagnitude(float baseMagnitude, int skillLevel);
bool HasScalableEffectMagnitude(StatusEffectType effect);
// Nothing when the next level would not show a higher percentage.
std::optional<EffectPercentUpgrade> TryGetEffectPercentUpgrade(StatusEffectType effect, float baseMagnitude,
                                                               int currentLevel);
std::string GetEffectUpgradeLabel(StatusEffectType effect);
int GetCooldownReduction(int skillLevel, int baseCooldown);

}  // namespace qv::SkillUpgradeManager
