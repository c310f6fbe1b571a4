/*
 * Works out a boss's stage figures, speed and shard category from its authored fields, with
 * fallbacks where a list is empty or a curve is not set.
 */
#include "events/boss/rules/boss_definition.h"

#include "base/collections.h"
#include "base/math.h"

namespace qv {

int BossDefinition::TotalStages() const { return Count(stageStatMultipliers); }

float BossDefinition::GetStatMultiplier(int stage) const {
    // With the default eight multipliers, stage 0 gives 1, stage 3 gives 1.75 and stage 12 gives
    // 5.2.
    return stageStatMultipliers.empty() ? 1.0f : stageStatMultipliers[Clamp(stage, 1, TotalStages()) - 1];
}

int BossDefinition::GetCombatSpeed(int) const { return std::max(1, baseSpeed); }

float BossDefinition::GetOverrideStageDropChance(int stage) const {
    if (stageMaxDropChance <= 0) return -1;
    // The curve peaks at the last stage or stage 10, whichever is earlier; fewer than two stages
    // count as 10, which keeps the range from being empty. Chances of 0.2 and 0.6 over five stages
    // give 0.4 at stage 3.
    const int lastStage = TotalStages() < 2 ? LegacyStageCount : std::min(LegacyStageCount, TotalStages());
    return Lerp(stage1DropChance, stageMaxDropChance, InverseLerp(1, lastStage, stage));
}

bool BossDefinition::HasBonusShardAtStage(int stage) const {
    return !bonusHeroShardName.empty() && bonusHeroShardChance > 0 && stage == bonusHeroShardAtStage;
}

ItemCategory BossDefinition::GetRelicShardCategory() const {
    if (useDropCategoryOverride) return dropCategoryOverride;
    return dropTier == Rarity::Legendary ? ItemCategory::RelicShardLegendary : ItemCategory::RelicShardEpic;
}

}  // namespace qv
