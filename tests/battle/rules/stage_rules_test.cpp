/*
 * Checks the rules that turn a chapter and a stage into a stage id, a strength ramp for enemies,
 * and rewards. The chosen difficulty tier lives in the campaign context and not in the arguments,
 * so the same call can answer differently once the hard tier is selected. Tests that need both
 * tiers therefore check the normal one first. Random drops are judged by the ranges seen over many
 * rolls.
 */
#include <gmock/gmock.h>

#include "battle/fight/battle_stage_authority.h"
#include "battle/rules/campaign_enemy_scaling.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/hard_dungeon_balance.h"
#include "support/builders.h"
#include "support/scripted_backend.h"

namespace qv::test {
namespace {

using enum ItemCategory;
using testing::ElementsAre;
using Rewards = StageRewardCalculator;

// One story chapter, one dungeon, and one dungeon on the hard balance; the flags, not the numbers
// alone, decide which rules apply.
const ChapterData kChapterThree{.chapterNumber = 3};
const ChapterData kCrypt{.chapterNumber = 10, .configuredStagesOnly = true, .dungeonId = "crypt"};
const ChapterData kSunkenSun{
    .chapterNumber = 11, .configuredStagesOnly = true, .dungeonId = "sunkenSun", .usesHardCampaignBalance = true};

void SelectHardTier() {
    const auto profile = MakeProfile();
    // The clear is recorded before the tier is asked for, and the request must succeed. A failed
    // assertion leaves only this helper, so the calling test would go on in the normal tier and
    // fail further down.
    profile->clearedStages.push_back("9-10");
    CampaignContext::SelectChapter(&kChapterThree);
    ASSERT_TRUE(CampaignContext::TrySelectDifficulty(ContentDifficultyTier::Tier2, profile.get()));
}

// "UpgradeIronOre 8-12" for each material, over many rolls.
std::vector<std::string> RangesOf(const std::function<Rewards::MaterialDrops()>& roll) {
    // The map keeps materials in enum order, which is the order the expectations rely on. Each set
    // is sorted, so its first and last entries are the least and greatest amounts rolled.
    std::map<ItemCategory, std::set<int>> amounts;
    // The result holds what was seen, not what is possible, so there must be enough rolls for both
    // ends of a range to come up.
    for (int i = 0; i < 200; ++i) {
        for (const auto& drop : roll()) amounts[drop.category].insert(drop.amount);
    }
    std::vector<std::string> ranges;
    for (const auto& [category, seen] : amounts)
        ranges.push_back(fmt::format("{} {}-{}", category, *seen.begin(), *seen.rbegin()));
    return ranges;
}

TEST(BattleStageAuthority, NamesTheStageByItsMode) {
    const ScriptedBackend server;
    const auto profile = MakeProfile();
    // Takes the stage by value, so a test can write it in place and its address still holds during
    // the call.
    const auto id = [&](const ChapterData& chapter, StageData stage) {
        return BattleStageAuthority::Resolve(&chapter, &stage, &server, profile.get());
    };
    // The override replaces the number in the normal tier, giving 3-2. The hard tier below ignores
    // it and gives Hard_3-7 for the same stage.
    EXPECT_EQ(id(kChapterThree, {.stageNumber = 7, .gameplayStageNumberOverride = 2}), "3-2");
    EXPECT_EQ(id(kCrypt, {.stageNumber = 4}), "") << "the server has not reported a week";
    // Dungeon ids carry the week the profile holds, and until there is one the id is empty. The
    // sunken dungeon also puts its own id in front of the week.
    profile->trustedDungeonProgressWeek = 12;
    EXPECT_EQ(id(kCrypt, {.stageNumber = 4}), "Dungeon_12_4");
    EXPECT_EQ(id(kSunkenSun, {.stageNumber = 4}), "Dungeon_sunkenSun_12_4");

    SelectHardTier();
    EXPECT_EQ(id(kChapterThree, {.stageNumber = 7, .gameplayStageNumberOverride = 2}), "Hard_3-7");
    EXPECT_EQ(id(kChapterThree, {.stageNumber = 11}), "");
}

TEST(CampaignEnemyScaling, ReliefAppliesOnlyInItsOwnContext) {
    // The ramps are compared exactly, so an adjusted one is written as the float product. For 2-4
    // the factor 0.94 needs both flags, while for 2-3 the 0.95 needs only the first. Stages 0 and
    // 12 still get a ramp.
    const struct {
        int chapter, stage;
        bool plain, main;
        float ramp;
    } cases[] = {{2, 4, true, true, 1.397253f * 0.94f},  {2, 4, true, false, 1.397253f},
                 {2, 3, true, false, 1.308148f * 0.95f}, {2, 3, false, false, 1.308148f},
                 {9, 10, true, true, 1.158113f * 1.08f}, {4, 0, true, true, 0.622f},
                 {4, 12, true, true, 0.913143f},         {12, 3, true, true, 0.9f}};
    for (const auto& [chapter, stage, plain, main, ramp] : cases) {
        EXPECT_EQ(CampaignEnemyScaling::StageRamp(chapter, stage, plain, main), ramp) << chapter << "-" << stage;
    }
    EXPECT_FLOAT_EQ(CampaignEnemyScaling::StageProfile(1, 5).attack, 1.648f);
    EXPECT_EQ(CampaignEnemyScaling::StageProfile(2, 11).health, 0.58f);
}

TEST(StageRewards, FollowTheTierWithinTheStory) {
    const StageData authored{.recommendedPower = 5000};
    const auto normal = Rewards::Compute(3, 4, &authored);
    // Gold at stage 4 is 310 per chapter: 3 * 310 = 930. The authored power of 5000 is kept here,
    // but the hard tier below puts its own in place of it.
    EXPECT_EQ((std::array{normal.gold, normal.xp, normal.recommendedPower}), (std::array{930, 600, 5000}));
    EXPECT_FALSE(normal.HasShard());
    const auto boss = Rewards::Compute(3, 10);
    EXPECT_EQ((std::array{boss.gold, boss.xp}), (std::array{3300, 2100}));
    EXPECT_TRUE(boss.isBoss && boss.HasShard());

    SelectHardTier();
    EXPECT_EQ(Rewards::Compute(3, 4).gold, HardCampaignBalance::ComputeGoldReward(3, 4));
    EXPECT_EQ(Rewards::Compute(3, 4, &authored).recommendedPower, HardCampaignBalance::ComputeRecommendedPower(3, 4));
    // Chapter 12 lies outside the story's hard tier, so it still pays by the normal rule, 12 * 310
    // = 3720, though the hard tier is selected.
    EXPECT_EQ(Rewards::Compute(12, 4).gold, 12 * 310);
}

TEST(StageRewards, FactionAndHardDungeonStagesPayAsTheirAnchors) {
    const ChapterData core{.chapterNumber = 21}, ascendant{.chapterNumber = 25};
    // A faction stage pays what its anchor pays, so 21-10 has to equal 9-10, whatever that amount
    // is.
    EXPECT_EQ(Rewards::ComputeForChapter(&core, 10).gold, Rewards::Compute(9, 10).gold);
    EXPECT_EQ(Rewards::ComputeForChapter(&ascendant, 1).materialDrops.at(0).category, UpgradeMythrilShard);
    EXPECT_EQ(Rewards::ComputeForChapter(&kSunkenSun, 4).gold, HardDungeonBalance::ComputeGoldReward(4));
    EXPECT_EQ(Rewards::GetDungeonXp(&kSunkenSun, 4), HardDungeonBalance::ComputeXpReward(4));
}

TEST(StageRewards, MaterialsStayInTheirRanges) {
    EXPECT_THAT(RangesOf([] { return Rewards::ComputeMaterialDrops(1, 10, true); }),
                ElementsAre("UpgradeIronOre 8-12"));
    EXPECT_THAT(RangesOf([] { return Rewards::ComputeMaterialDrops(3, 4, false); }),
                ElementsAre("UpgradeIronOre 4-6", "UpgradeSteelIngot 2-3"));
    EXPECT_THAT(RangesOf([] { return Rewards::ComputeHardMaterialDrops(9, 10); }),
                ElementsAre("UpgradeMythrilShard 50-56", "UpgradeStardust 26-30"));
    // "1-1" means a fixed amount: each roll that gave the material gave exactly one.
    EXPECT_THAT(RangesOf([] { return Rewards::ComputeDungeonMaterialDrops(7); }),
                ElementsAre("UpgradeMythrilShard 2-3", "UpgradeStardust 1-1"));
    EXPECT_THAT(Rewards::GetExpectedMaterialCategories(5, false),
                ElementsAre(UpgradeIronOre, UpgradeSteelIngot, UpgradeMythrilShard));
}

TEST(StageRewards, DungeonsPayMoreOnAFirstClear) {
    EXPECT_EQ(Rewards::GetDungeonGold(&kCrypt, 10), 1770);
    EXPECT_EQ(Rewards::GetDungeonXp(10), 795);
    // A stage without such a reward gives an empty result, as a story chapter does for the hero
    // reward below.
    EXPECT_FALSE(Rewards::GetDungeonFirstClearTome(3));
    EXPECT_EQ(Rewards::GetDungeonFirstClearTome(&kSunkenSun, 10), (Rewards::MaterialDrop{SkillTomeLegendary, 2}));
    EXPECT_EQ(Rewards::GetDungeonFirstClearRelicShards(&kCrypt, 4), (Rewards::MaterialDrop{RelicShardUncommon, 5}));
    EXPECT_EQ(Rewards::TryGetDungeonStageHeroReward(&kCrypt, 9)->count, 15);
    EXPECT_EQ(Rewards::TryGetDungeonStageHeroReward(&kSunkenSun, 3)->heroName, "Vespera");
    EXPECT_FALSE(Rewards::TryGetDungeonStageHeroReward(&kChapterThree, 3));
}

TEST(StageRewards, AShardGoesToCommonHeroesMostAndToExclusiveOnesNever) {
    InstallHeroes({MakeHero("Ignaris"), MakeHero("Plain", Rarity::Common), MakeHero("Grand", Rarity::Epic)});
    std::map<std::string, int> picks;
    for (int i = 0; i < 1000; ++i) ++picks[Rewards::PickShardRecipient()];
    // Two names out of three heroes, so one is never picked. This has to come before the lookup
    // below, which would add an entry for a missing name.
    EXPECT_EQ(picks.size(), 2u);
    // For 1000 picks at 80 percent the standard deviation is about 12.6, so 50 leaves room for
    // roughly four of them.
    EXPECT_NEAR(picks["Plain"], 800, 50);
}

}  // namespace
}  // namespace qv::test
