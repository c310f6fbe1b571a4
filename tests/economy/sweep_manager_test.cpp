/*
 * Exercises sweeping of campaign stages on a signed-in profile: which sweeps are refused, what
 * they cost and grant, and how a server's answer is taken over. The fixture provides the level
 * table, one hero and 23 energy, and the tests set stars or orders before they sweep. A local
 * sweep changes the profile at once, while ApplyServerResult takes the balances from the snapshot
 * that the answer carries.
 */
#include "economy/sweep_manager.h"

#include "base/clock.h"
#include "base/data_assets.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/power/hard_campaign_balance.h"
#include "core/records/battle_records.h"
#include "economy/rules/player_level_data.h"
#include "support/signed_in_test.h"

namespace qv {
namespace {

using namespace SweepManager;

class Sweeps : public test::SignedInTest {
protected:
    Sweeps() {
        DataAssets::HideFiles();
        DataAssets::Provide("PlayerLevel/Levels", PlayerLevelData{});
        test::InstallHeroes({test::MakeHero("Diza")});
        profile->energy = 23;
    }

    StageData stage{.stageNumber = 7};
};

TEST_F(Sweeps, NeedThreeStarsAndAllTheEnergy) {
    profile->stageStars = {{"3-6", 2}, {"3-7", 3}, {"10-1", 3}, {"21-1", 3}};
    EXPECT_FALSE(Sweep(&stage, 3, 6, 1, *profile));
    EXPECT_FALSE(Sweep(&stage, 10, 1, 1, *profile));
    EXPECT_FALSE(Sweep(&stage, 21, 1, 1, *profile));
    EXPECT_FALSE(Sweep(&stage, 3, 7, 4, *profile));
    // At 6 energy a run, a 32-bit product for INT32_MAX would wrap to -6 and look affordable, so a
    // huge count has to be refused without a charge.
    EXPECT_FALSE(Sweep(&stage, 3, 7, INT32_MAX, *profile));
    EXPECT_EQ(profile->energy, 23);
    EXPECT_EQ(MaxAffordableCount(*profile, 3), 3);

    profile->factionOrders = 7;
    profile->maxFactionOrders = 10;
    EXPECT_EQ(MaxAffordableCount(*profile, 21), 4);
}

TEST_F(Sweeps, GrantWhatTheySumUp) {
    profile->stageStars = {{"3-7", 3}};
    const SweepResult result = Sweep(&stage, 3, 7, 3, *profile).value();
    EXPECT_EQ(profile->energy, 5);
    EXPECT_EQ(result.totalGold, 3 * StageRewardCalculator::Compute(3, 7, &stage).gold);
    EXPECT_EQ(profile->gold, result.totalGold);
    // A level-up can make experience differ from the XP earned, so the equality is required only
    // while the player is still at level 1.
    EXPECT_TRUE(profile->playerLevel > 1 || profile->experience == result.totalXp);
    ASSERT_FALSE(result.materialsEarned.empty());
    for (const auto& [key, count] : result.materialsEarned) EXPECT_EQ(profile->GetItemCount(key), count);
}

TEST_F(Sweeps, AHardStageGivesItsShardsOnceADay) {
    // Walks 7, 8, 9, 10, 1 and on to a stage that has a shard reward, which also makes the later
    // dereference valid.
    while (!HardCampaignBalance::TryGetHeroShardReward(1, stage.stageNumber))
        stage.stageNumber = stage.stageNumber % 10 + 1;
    const ChapterData chapter;
    profile->clearedStages = {"9-10"};
    profile->SetStarsForStage(fmt::format("difficulty/tier_2/campaign/1-{}", stage.stageNumber), 3);
    profile->energy = 32;
    CampaignContext::SelectChapter(&chapter);
    CampaignContext::TrySelectDifficulty(ContentDifficultyTier::Tier2);
    const auto shardsOf = [&](int count) {
        return Sweep(&stage, 1, stage.stageNumber, count, *profile).value().shardsEarned;
    };

    const auto reward = *HardCampaignBalance::TryGetHeroShardReward(1, stage.stageNumber);
    // Two runs in one sweep give a single daily amount. A third run the same day still costs
    // energy but gives no shards: 32 - 3 * 8 = 8.
    EXPECT_EQ(shardsOf(2).at(reward.HeroName), reward.DailyAmount);
    EXPECT_TRUE(shardsOf(1).empty());
    EXPECT_EQ(profile->energy, 8);
    Clock::Advance(TimeSpan::FromHours(12));
    EXPECT_FALSE(shardsOf(1).empty());
    EXPECT_EQ(profile->hardCampaignDailyShardClaims.size(), 1u);
}

TEST_F(Sweeps, TheServersAnswerCountsOnlyWithItsProfile) {
    GoOnline();
    ServerSweepResult answer{.success = true, .totalGold = -4, .materialsEarned = {{"Token", 3}}};
    answer.factionTokensEarned = 5;
    answer.factionTokenItemTypeName = "Token";
    answer.factionWinsRequired = -2;
    EXPECT_FALSE(ApplyServerResult(answer));
    answer.trustedProfile = std::make_shared<TrustedProfileSnapshot>();
    answer.trustedProfile->success = true;
    answer.trustedProfile->gold = 55;
    const SweepResult result = ApplyServerResult(answer).value();
    // Negative numbers come out as zero, and the 3 and 5 given for the same Token key come out as
    // 5, not 8.
    EXPECT_EQ(result.totalGold, 0);
    EXPECT_EQ(result.materialsEarned.at("Token"), 5);
    EXPECT_EQ(result.factionWinsRequired, 0);
    EXPECT_EQ(profile->gold, 55);
}

}  // namespace
}  // namespace qv
