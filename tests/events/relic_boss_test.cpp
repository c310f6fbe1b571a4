/*
 * Checks the rules behind the relic bosses without a scene: stage scaling, rolled rewards, shard
 * tiers and the selected stage id. Definitions are built in place with the fields a test needs,
 * and random rewards are judged by averages over many rolls.
 */
#include <gtest/gtest.h>

#include "base/data_assets.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_reward_calculator.h"

namespace qv {
namespace {

TEST(BossDefinition, StagesOutsideItsListTakeTheNearestEnd) {
    BossDefinition boss{.stage1DropChance = 0.2f, .stageMaxDropChance = 0.8f};
    EXPECT_EQ(boss.GetStatMultiplier(0), 1);
    EXPECT_EQ(boss.GetStatMultiplier(25), 5.2f);
    boss.stageStatMultipliers.resize(20);
    // Stage 4 fits an even climb over nine steps: 0.2 + 0.6 * 3 / 9 = 0.4. The list of 20 does not
    // stretch it, as nineteen steps would give less than 0.3.
    EXPECT_FLOAT_EQ(boss.GetOverrideStageDropChance(4), 0.4f);
    EXPECT_FLOAT_EQ(boss.GetOverrideStageDropChance(15), 0.8f);
    // An empty list has no nearest end, so the multiplier falls back to a neutral 1.
    boss.stageStatMultipliers.clear();
    EXPECT_EQ(boss.GetStatMultiplier(3), 1);
}

TEST(BossRewards, ThePreviewMatchesWhatIsRolled) {
    const BossDefinition boss{.dropTier = Rarity::Legendary};
    const struct {
        int stage;
        const char* text;
        // Gold fits 500 plus 250 a stage, with a negative stage counted as 0: stage 9 gives 500 +
        // 2250 = 2750. It still grows at stage 35, where the shards stay at two.
        int gold;
    } cases[] = {{-3, "55% x1", 500},       {9, "95% x1", 2750},         {10, "x1 GUARANTEED", 3000},
                 {13, "x1 + 30% x1", 3750}, {20, "x2 GUARANTEED", 5500}, {35, "x2 GUARANTEED", 9250}};
    constexpr int kRolls = 1000;
    for (const auto& [stage, text, gold] : cases) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(BossRewardCalculator::GetRelicShardRewardText(stage), text);
        EXPECT_EQ(BossRewardCalculator::Compute(&boss, stage).gold, gold);
        double shards = 0;
        for (int roll = 0; roll < kRolls; ++roll) {
            for (const BossRelicDrop& drop : BossRewardCalculator::Compute(&boss, stage).drops) {
                ASSERT_EQ(drop.category, ItemCategory::RelicShardLegendary);
                shards += drop.amount;
            }
        }
        // At a 55% chance the mean of 1000 rolls strays by about 0.016, so 0.05 leaves room for
        // roughly three deviations. Fewer rolls would need a wider margin.
        EXPECT_NEAR(shards / kRolls, BossRewardCalculator::GetExpectedRelicShardCount(stage), 0.05);
    }
}

TEST(BossRewards, TheDemonAddsTomesAndHeroShardsUnlessInactive) {
    BossDefinition demon{.bossId = "Demon02"};
    int tomes = 0, heroDrops = 0;
    for (int roll = 0; roll < 1000; ++roll) {
        const BossDropPreview rewards = BossRewardCalculator::Compute(&demon, 10);
        // Looks at the last drop alone, so the tome has to come after the shards. Stage 10
        // guarantees a shard, which keeps the list from being empty here.
        tomes += rewards.drops.back().category == ItemCategory::SkillTomeEpic;
        heroDrops += !rewards.heroShardName.empty() && rewards.heroShardAmount > 0;
    }
    // About one roll in ten gives a tome; the spread over 1000 rolls is near 9.5, so 30 is about
    // three deviations.
    EXPECT_NEAR(tomes, 100, 30);
    EXPECT_NEAR(heroDrops, 60, 25);
    // An inactive boss pays nothing at all, not even the fixed gold, which would be 3000 at this
    // stage.
    demon.isActive = false;
    EXPECT_EQ(BossRewardCalculator::Compute(&demon, 10).gold, 0);
}

TEST(BossRewards, TheShardTierFollowsTheBossOrItsOverride) {
    BossDefinition boss{.dropTier = Rarity::Legendary};
    EXPECT_EQ(BossRewardCalculator::GetRelicShardDisplayName(boss.GetRelicShardCategory()), "Legendary Relic Shard");
    boss.useDropCategoryOverride = true;
    boss.dropCategoryOverride = ItemCategory::RelicShardRare;
    EXPECT_EQ(BossRewardCalculator::GetRelicShardDisplayName(boss.GetRelicShardCategory()), "Rare Relic Shard");
    EXPECT_EQ(BossRewardCalculator::GetRelicShardDisplayName(ItemCategory::Gear), "Gear");

    boss.bonusHeroShardName = "Zirezo";
    // A name alone is not enough: the bonus also needs a chance above zero, and even then stage 10
    // has it while 9 does not.
    EXPECT_FALSE(boss.HasBonusShardAtStage(10));
    boss.bonusHeroShardChance = 0.5f;
    EXPECT_TRUE(boss.HasBonusShardAtStage(10));
    EXPECT_FALSE(boss.HasBonusShardAtStage(9));
    // No real chance can be -1, so it tells callers that the boss sets no override.
    EXPECT_EQ(BossDefinition{}.GetOverrideStageDropChance(5), -1);
}

TEST(BossSelection, NeedsABossAndAStage) {
    // Hides the files on disk before the database is asked, so the boss provided here is the one
    // it finds.
    DataAssets::HideFiles();
    DataAssets::Provide("Bosses/Golem", BossDefinition{.bossId = "IceGolem"});
    // Ids are matched with their case.
    EXPECT_FALSE(BossDatabase::GetById("icegolem"));
    const BossDefinition* golem = BossDatabase::GetById("IceGolem");

    BossContext::Select(golem, 0);
    EXPECT_EQ(BossContext::GetStageId(), "");
    BossContext::Select(golem, 7);
    EXPECT_EQ(BossContext::GetStageId(), "Boss_IceGolem_7");
}

}  // namespace
}  // namespace qv
