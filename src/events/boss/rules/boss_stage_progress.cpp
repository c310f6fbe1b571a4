/*
 * Derives a boss's stage progress from the player's record of cleared stages, keeping no state of
 * its own. A stage becomes a key, the key is looked up in the profile, and unlocking, counting and
 * finding the next stage all rest on that lookup.
 */
#include "events/boss/rules/boss_stage_progress.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/profile/player_profile.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_reward_calculator.h"

namespace qv::BossStageProgress {

std::string BossStageKey(const BossDefinition& boss, int stage) {
    return fmt::format("Boss_{}_{}", boss.bossId, stage);
}

int StageCount(const BossDefinition* boss) { return boss ? std::max(1, boss->TotalStages()) : 1; }

// False when the boss or the profile is null, which leaves stage 1 as the open one.
bool IsCleared(const BossDefinition* boss, const PlayerProfile* profile, int stage) {
    return boss && profile && profile->IsStageCleared(BossStageKey(*boss, stage));
}

bool IsUnlocked(const BossDefinition* boss, const PlayerProfile* profile, int stage) {
    return stage <= 1 || IsCleared(boss, profile, stage - 1);
}

int ClearedStageCount(const BossDefinition* boss, const PlayerProfile* profile) {
    int cleared = 0;
    // Checks each stage on its own, so a gap does not end the count: stages 1 and 3 cleared give
    // 2.
    for (int stage = 1; stage <= StageCount(boss); ++stage) cleared += IsCleared(boss, profile, stage) ? 1 : 0;
    return cleared;
}

int FirstUnclearedStage(const BossDefinition* boss, const PlayerProfile* profile) {
    const int stages = StageCount(boss);
    for (int stage = 1; stage <= stages; ++stage) {
        if (!IsCleared(boss, profile, stage)) return stage;
    }
    return stages;
}

float BossDropChance(const BossDefinition* boss, int stage) {
    return boss ? BossRewardCalculator::GetRelicShardDropChance(stage) : 1.0f;
}

bool IsLocked(const BossDefinition& boss, int playerLevel) { return playerLevel < boss.requiredPlayerLevel; }

std::string LockedReason(const BossDefinition& boss) {
    return fmt::format("Reach Lv {} to challenge {}.", boss.requiredPlayerLevel, boss.displayName);
}

}  // namespace qv::BossStageProgress
