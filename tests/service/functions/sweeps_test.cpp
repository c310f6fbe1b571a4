/*
 * Drives the service's sweep function as a client would and holds its answers against the shared
 * reward and energy rules. The fixture gives the player energy, starred stages and the top player
 * level, and its helper sends one sweep under a chosen request id. The tests then compare the
 * answer with the stored profile read before and after, so a change has to show in both. A request
 * id seen before brings back the first answer, so each new sweep within a test needs an id of its
 * own.
 */
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/campaign_difficulty_progression.h"
#include "core/power/hard_campaign_balance.h"
#include "core/records/battle_records.h"
#include "economy/rules/energy_rules.h"
#include "economy/rules/player_level_data.h"
#include "function_fixture.h"

namespace qv::test {
namespace {

class SweepsTest : public FunctionTest {
protected:
    SweepsTest() {
        ChangeProfile([&](PlayerProfile& profile) {
            profile.energy = 100;
            // Regeneration counts from the test's own clock, so no energy comes back until a test
            // moves now, and the energy spent can be compared exactly.
            profile.lastEnergyRegenUtc = now.ToIso();
            profile.SetStarsForStage("1-3", 3);
            // One star short of what a sweep needs, for the not_enough_stars case below.
            profile.SetStarsForStage("1-4", 2);
            profile.SetStarsForStage("Boss_IceGolem_1", 3);
            profile.SetStarsForStage(CampaignDifficultyProgression::GetStageKey(ContentDifficultyTier::Tier2, 1, 10),
                                     3);
            profile.playerLevel = PlayerLevelDatabase::GetActive()->maxLevel;  // so no level-up pays in between
        });
    }

    // Two calls that leave out the id are the same request to the service. The replay check relies
    // on that; tests that sweep several times pass different ids.
    ServerSweepResult Sweep(const std::string& stageId, int count, const std::string& requestId = "sweep-1") {
        return CallFor<ServerSweepResult>("RequestSweep",
                                          SweepRequest{.requestId = requestId, .stageId = stageId, .count = count});
    }
};

TEST_F(SweepsTest, AThreeStarStageIsSweptForItsPriceAndAReplayGrantsNothingMore) {
    const PlayerProfile before = Profile();
    const ServerSweepResult swept = Sweep("1-3", 4);
    ASSERT_TRUE(swept.success) << swept.errorCode;
    EXPECT_EQ(swept.requestId, "sweep-1");
    EXPECT_EQ(swept.stageId, "1-3");
    EXPECT_EQ(swept.battlesRun, 4);
    // Prices are per battle, so four runs cost and pay four times the rule's figure for one. The
    // expected pay takes three stars' stage 1-3 as chapter 1, stage 3.
    EXPECT_EQ(swept.energySpent, 4 * EnergyRules::StageCost(1));
    EXPECT_EQ(swept.totalGold, 4 * StageRewardCalculator::Compute(1, 3).gold);
    EXPECT_EQ(swept.totalXp, 4 * StageRewardCalculator::Compute(1, 3).xp);
    ASSERT_TRUE(swept.trustedProfile);
    EXPECT_EQ(swept.trustedProfile->gold, before.gold + swept.totalGold);

    const PlayerProfile after = Profile();
    EXPECT_EQ(after.energy, before.energy - swept.energySpent);
    EXPECT_EQ(after.gold, before.gold + swept.totalGold);
    EXPECT_GT(after.progressionRevision, before.progressionRevision);
    // Each run clears the stage once for the missions.
    EXPECT_EQ(after.GetMissionProgress("Mission_Achv_ClearStages50"),
              before.GetMissionProgress("Mission_Achv_ClearStages50") + 4);

    // The whole answer is compared as text, trusted profile included, so the replay must return
    // what was first answered and not a newly built result.
    EXPECT_EQ(ToJsonText(Sweep("1-3", 4)), ToJsonText(swept));
    EXPECT_EQ(Profile().gold, after.gold);
    EXPECT_EQ(Sweep("1-3", 5).errorCode, "invalid_request");  // the same id for another sweep
}

TEST_F(SweepsTest, RefusesSweepsThePlayerCannotMakeAndChangesNothing) {
    // A count of 33 is refused as a malformed request, while 30 gets as far as the energy check,
    // so the largest count accepted lies from 30 to 32. Stages 1-5 and Boss_IceGolem_2 have no
    // stars recorded, and 1-4 has two.
    const struct {
        std::string stageId;
        int count;
        std::string errorCode;
    } cases[] = {
        {"", 1, "invalid_request"},        {"1-3", 0, "invalid_request"},
        {"1-3", 33, "invalid_request"},    {"12-99", 1, "invalid_stage"},
        {"PvP_rival", 1, "invalid_stage"}, {"1-4", 1, "not_enough_stars"},
        {"1-5", 1, "not_enough_stars"},    {"Boss_IceGolem_2", 1, "not_enough_stars"},
        {"1-3", 30, "not_enough_energy"},
    };
    const PlayerProfile before = Profile();
    int id = 0;
    for (const auto& refused : cases) {
        // A fresh id for each case keeps one refusal from being answered with another's.
        const ServerSweepResult answer = Sweep(refused.stageId, refused.count, "refused-" + std::to_string(++id));
        EXPECT_FALSE(answer.success) << refused.stageId;
        EXPECT_EQ(answer.errorCode, refused.errorCode) << refused.stageId << " x" << refused.count;
        EXPECT_EQ(answer.stageId, refused.stageId);
    }
    // Comparing the full profile catches a change in any field, not only in energy or gold.
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(before));
}

TEST_F(SweepsTest, ABossStageIsSweptForItsOwnEnergyAndAHardStagesShardsComeOnceADay) {
    const PlayerProfile before = Profile();
    const ServerSweepResult boss = Sweep("Boss_IceGolem_1", 2, "boss");
    ASSERT_TRUE(boss.success) << boss.errorCode;
    EXPECT_EQ(boss.battlesRun, 2);
    EXPECT_GT(boss.totalGold, 0);
    EXPECT_EQ(Profile().energy, before.energy - boss.energySpent);

    const auto daily = HardCampaignBalance::TryGetHeroShardReward(1, 10);
    ASSERT_TRUE(daily);
    // A hero missing from the map counts as 0 shards, so a sweep that earns none need not list the
    // hero.
    const auto shards = [&](const ServerSweepResult& result) {
        const auto found = result.shardsEarned.find(daily->HeroName);
        return found == result.shardsEarned.end() ? 0 : found->second;
    };
    const ServerSweepResult first = Sweep("Hard_1-10", 1, "hard-1");
    ASSERT_TRUE(first.success) << first.errorCode;
    EXPECT_EQ(first.energySpent, HardCampaignBalance::EnergyCost);
    EXPECT_EQ(shards(first), daily->DailyAmount);
    // The new id makes this a second sweep on the same day. Under "hard-1" it would replay the
    // first answer, shards and all, and hide the daily limit.
    EXPECT_EQ(shards(Sweep("Hard_1-10", 1, "hard-2")), 0);
    // A full 24 hours reaches the next calendar day whatever hour the clock starts from.
    now = now.AddHours(24);
    EXPECT_EQ(shards(Sweep("Hard_1-10", 1, "hard-3")), daily->DailyAmount);
}

// The game sweeps a hard stage with the hard campaign chosen, and prices it as one; the service, which has no choice of
// its own, prices it from the stage alone, the same.
TEST_F(SweepsTest, AHardStageIsSweptForTheHardCampaignsPay) {
    const ServerSweepResult swept = Sweep("Hard_1-10", 2, "hard");
    ASSERT_TRUE(swept.success) << swept.errorCode;
    EXPECT_EQ(swept.totalGold, 2 * HardCampaignBalance::ComputeGoldReward(1, 10));
    EXPECT_EQ(swept.totalXp, 2 * HardCampaignBalance::ComputeXpReward(1, 10));
    // Were the two prices equal, the checks above could not tell which campaign's rule the service
    // had used.
    EXPECT_NE(HardCampaignBalance::ComputeGoldReward(1, 10), StageRewardCalculator::Compute(1, 10).gold);
}

}  // namespace
}  // namespace qv::test
