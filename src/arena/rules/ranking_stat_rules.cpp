/*
 * Derives boss kill points and monster counts from stage and boss definitions. A boss definition
 * takes the dungeon formula, and without one the stage id is parsed for the campaign formula. The
 * counts come from the configured waves, with fallbacks where a definition or its enemies are
 * absent.
 */
#include "arena/rules/ranking_stat_rules.h"

#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

int CountPresent(const std::vector<EnemyDefinition>& enemies) { return Count(enemies); }

}  // namespace

int RankingStatRules::RarityWeight(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return 1;
        case Rarity::Uncommon: return 2;
        case Rarity::Rare: return 3;
        case Rarity::Epic: return 5;
        case Rarity::Legendary: return 9;
    }
    // Reached only by a value outside the listed rarities, which then weighs as much as Common.
    return 1;
}

int RankingStatRules::ComputeCampaignBossKillPoints(int chapter, int stage) {
    if (stage != 10 || FactionCampaignProgression::IsFactionChapter(chapter)) return 0;
    return std::max(1, chapter) * 100;
}

int RankingStatRules::ComputeBossDungeonKillPoints(const BossDefinition* boss, int bossStage) {
    if (!boss) return 0;
    // An Epic boss at stage 4 gives 5 * 4 * 100 = 2000 points; a stage below 1 counts as 1.
    return RarityWeight(boss->dropTier) * std::max(1, bossStage) * 100;
}

int RankingStatRules::ComputeBossKillPoints(std::string_view stageId, const BossDefinition* boss, int bossStage) {
    if (boss) return ComputeBossDungeonKillPoints(boss, bossStage);
    int chapter = 0;
    int stage = 0;
    return TryParseCampaignStage(stageId, chapter, stage) ? ComputeCampaignBossKillPoints(chapter, stage) : 0;
}

int RankingStatRules::CountEnemies(const StageData* stage) {
    if (!stage) return 1;
    int count = 0;
    // Waves replace the stage's flat enemy list and are not added to it.
    if (!stage->waves.empty()) {
        for (const EnemyWave& wave : stage->waves) count += CountPresent(wave.enemies);
    } else {
        count = CountPresent(stage->enemies);
    }
    return std::max(1, count);
}

int RankingStatRules::CountFirstWaveEnemies(const StageData* stage) {
    if (!stage) return 0;
    // An empty first wave falls back to the flat list. Unlike CountEnemies this may return 0,
    // which CountBossEnemies needs to recognise a stage without enemies.
    if (!stage->waves.empty() && !stage->waves.front().enemies.empty())
        return CountPresent(stage->waves.front().enemies);
    return CountPresent(stage->enemies);
}

int RankingStatRules::CountBossEnemies(const BossDefinition* boss, int bossStage) {
    if (!boss || !boss->backgroundChapter || boss->backgroundChapter->stages.empty()) return 1;
    const std::vector<const StageData*>& stages = boss->backgroundChapter->stages;
    const int last = Count(stages);
    // Stages count from 1 and the list from 0. With ten stages, bossStage 10 reads the last one
    // for both waves, since 11 is clamped to 10.
    const int a = CountFirstWaveEnemies(stages[Clamp(bossStage, 1, last) - 1]);
    const int b = CountFirstWaveEnemies(stages[Clamp(bossStage + 1, 1, last) - 1]);
    // First waves of 3 and 4 give 3 + 4 + 1 = 8. If only one stage has enemies, its wave counts
    // twice, so 3 gives 7.
    if (a > 0 && b > 0) return a + b + 1;
    if (a > 0) return 2 * a + 1;
    if (b > 0) return 2 * b + 1;
    return 1;
}

bool RankingStatRules::TryParseCampaignStage(std::string_view stageId, int& chapter, int& stage) {
    const std::vector<std::string> parts = Split(stageId, '-');
    // Parts after the second are ignored, so "3-10-2" reads as chapter 3, stage 10. The outputs
    // are written only once both numbers parse, so a failure leaves the caller's values alone.
    if (parts.size() < 2) return false;
    const std::optional<int> parsedChapter = ParseInt(parts[0]);
    const std::optional<int> parsedStage = ParseInt(parts[1]);
    if (!parsedChapter || !parsedStage) return false;
    chapter = *parsedChapter;
    stage = *parsedStage;
    return true;
}

}  // namespace qv
