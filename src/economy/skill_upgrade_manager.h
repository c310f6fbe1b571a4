// Skill levels: their price in tomes and gold, and what they do to a skill's damage, effects and cooldown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/enums.h"
#include "economy/tome_upgrade.h"
#include "engine/async/task.h"

namespace qv::SkillUpgradeManager {

inline constexpr int MAX_SKILL_LEVEL = TomePrices::kMaxLevel;
inline constexpr int GOLD_COST_PER_STEP = 5000;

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

// Without a target these aim at the next level.
// The task is complete on return. Online the upgrade is queued; offline it is applied and the profile saved.
Task<UpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, int skillIndex,
                                    ItemCategory tomeType, std::optional<int> targetLevel = {});
UpgradeResult TryUpgradeLocal(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType,
                              std::optional<int> targetLevel = {});
// With the offline backend only, and without saving.
UpgradeResult TryUpgrade(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType);

}  // namespace qv::SkillUpgradeManager
