/*
 * Answers price questions for leader abilities through the shared PRICES table and works out the
 * bonus that a level adds.
 */
#include "economy/rules/leader_ability_upgrade_rules.h"

#include <algorithm>

#include "core/profile/player_profile.h"
#include "economy/rules/skill_upgrade_rules.h"

namespace qv::LeaderAbilityUpgradeManager {

int GetTomeCost(int currentLevel) { return PRICES.Step(currentLevel).tomeCost; }
int GetGoldCost(int currentLevel) { return PRICES.Step(currentLevel).goldCost; }
TomeCost GetAggregateCost(int currentLevel, int targetLevel) { return PRICES.Between(currentLevel, targetLevel); }

// The rarity selects which tome counts as payment. Without a hero id the answer is level 1.
int GetMaxAffordableLevel(const PlayerProfile& profile, std::string_view heroId, Rarity rarity) {
    if (heroId.empty()) return 1;
    return PRICES.MaxAffordableLevel(profile, profile.GetLeaderAbilityLevel(heroId),
                                     SkillUpgradeManager::GetRequiredTome(rarity));
}

// Level 1 adds nothing, so a base of 0.10 at level 3 becomes 0.10 + 2 * 0.03 = 0.16.
float GetBonusAddition(int level) { return LEVEL_BONUS_STEP * (std::max(level, 1) - 1); }
float ScaleBonus(float basePct, int level) { return basePct > 0 ? basePct + GetBonusAddition(level) : 0; }

}  // namespace qv::LeaderAbilityUpgradeManager
