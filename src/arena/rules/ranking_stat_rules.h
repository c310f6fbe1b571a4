// What a won battle or a sweep adds to the lifetime rankings: the monsters that fell and the boss kill points.
#pragma once

#include <string_view>

#include "core/enums.h"

namespace qv {

struct BossDefinition;
struct StageData;

class RankingStatRules {
public:
    // Common 1, Uncommon 2, Rare 3, Epic 5, Legendary 9.
    static int RarityWeight(Rarity rarity);
    // A chapter's tenth stage is its boss: 100 points a chapter, none in a faction chapter.
    static int ComputeCampaignBossKillPoints(int chapter, int stage);
    static int ComputeBossDungeonKillPoints(const BossDefinition* boss, int bossStage);
    // With a boss, its dungeon's points; otherwise those of a campaign stage id such as "3-10".
    static int ComputeBossKillPoints(std::string_view stageId, const BossDefinition* boss, int bossStage);
    // At least 1.
    static int CountEnemies(const StageData* stage);
    static int CountFirstWaveEnemies(const StageData* stage);
    // The waves of the background chapter before the boss, and the boss.
    static int CountBossEnemies(const BossDefinition* boss, int bossStage);
    static bool TryParseCampaignStage(std::string_view stageId, int& chapter, int& stage);
};

}  // namespace qv
