/*
 * Checks how battles turn into ranking totals: the pure counting rules first, then their effect on
 * a signed-in profile and a fake backend. The rule tests call static methods and need no session.
 * The RankingStats tests read the totals from the profile and the submissions from the backend,
 * and show that both change offline but stay untouched once the game is online.
 */
#include <gtest/gtest.h>

#include "arena/ranking_stats_manager.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "events/boss/rules/boss_definition.h"
#include "support/signed_in_test.h"

namespace qv {
namespace {

using Stats = RankingStatsManager;

// Gives one wave per size, filled with default enemies; flatEnemies fill the stage's own list,
// which is separate from the waves.
StageData StageWithWaves(std::vector<int> waveSizes, int flatEnemies = 0) {
    StageData stage;
    for (const int size : waveSizes) stage.waves.push_back({.enemies = std::vector<EnemyDefinition>(size)});
    stage.enemies.resize(flatEnemies);
    return stage;
}

TEST(RankingStatRules, BossPointsOfABattle) {
    BossDefinition legendary;
    legendary.dropTier = Rarity::Legendary;
    const struct {
        const char* stageId;
        const BossDefinition* boss;
        int bossStage, points;
    } cases[] = {{"4-10", nullptr, 0, 400}, {"4-9", nullptr, 0, 0},  {"1-10", nullptr, 0, 100},
                 {"22-10", nullptr, 0, 0},  {"boss", nullptr, 0, 0}, {"x", &legendary, 4, 3600}};
    for (const auto& c : cases)
        EXPECT_EQ(Stats::ComputeBossKillPoints(c.stageId, c.boss, c.bossStage), c.points) << c.stageId;
}

TEST(RankingStatRules, EnemiesOfStagesAndBossFights) {
    // The empty wave makes the two counts differ: the total is 1, while the first-wave count takes
    // the 4 flat enemies.
    const StageData emptyWave = StageWithWaves({0}, 4);
    EXPECT_EQ(Stats::CountEnemies(&emptyWave), 1);
    EXPECT_EQ(Stats::CountFirstWaveEnemies(&emptyWave), 4);
    const StageData three = StageWithWaves({3, 4, 1});
    EXPECT_EQ(Stats::CountEnemies(&three), 8);
    EXPECT_EQ(Stats::CountEnemies(nullptr), 1);

    std::vector<StageData> stages(6, StageWithWaves({2}));
    stages[5] = StageWithWaves({3});
    ChapterData chapter;
    // The chapter keeps pointers into the vector, so stages must not grow or go away after this
    // loop.
    for (const StageData& stage : stages) chapter.stages.push_back(&stage);
    BossDefinition boss;
    boss.backgroundChapter = &chapter;
    EXPECT_EQ(Stats::CountBossEnemies(&boss, 6), 7);  // both counts from the last stage: 2 × 3 + 1
    EXPECT_EQ(Stats::CountBossEnemies(&boss, 5), 6);  // 2 + 3 + 1
    EXPECT_EQ(Stats::CountBossEnemies(nullptr, 1), 1);
}

class RankingStats : public test::SignedInTest {};

TEST_F(RankingStats, OfflineVictoriesAndSweepsCountAndAreSent) {
    // A defeat sends nothing, even with 9 kills.
    Stats::RecordBattleFinished(false, "4-10", 9, nullptr, 0);
    EXPECT_EQ(backend->On(&IBackendService::SubmitRankingStats).Calls(), 0);
    Stats::RecordBattleFinished(true, "4-10", 6, nullptr, 0);
    EXPECT_EQ(std::tuple(profile->totalMonsterKills, profile->bossKillPoints, profile->totalBossKills),
              std::tuple(6, 400, 1));

    const StageData stage = StageWithWaves({3, 4, 1});
    // Five sweeps of 8 enemies add 40 kills to the 6, five boss kills of 300 points add 1500 to
    // the 400.
    Stats::RecordCampaignSweep(*profile, &stage, 3, 10, 5);
    EXPECT_EQ(std::tuple(profile->totalMonsterKills, profile->bossKillPoints, profile->totalBossKills),
              std::tuple(46, 1900, 6));
    // The new totals are sent, not what the sweep added.
    EXPECT_EQ(backend->On(&IBackendService::SubmitRankingStats).LastRequest(), 46);
    EXPECT_EQ(std::get<1>(backend->On(&IBackendService::SubmitRankingStats).Arguments(1)), 1900);
}

TEST_F(RankingStats, TheServerCountsItsOwnBattles) {
    GoOnline();
    Stats::RecordBattleFinished(true, "4-10", 6, nullptr, 0);
    EXPECT_EQ(std::tuple(profile->totalMonsterKills, profile->bossKillPoints), std::tuple(0, 0));
    EXPECT_EQ(backend->On(&IBackendService::SubmitRankingStats).Calls(), 0);
}

}  // namespace
}  // namespace qv
