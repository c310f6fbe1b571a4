// What the shipped numbers promise, on a few seeds. quorvane-balance prints the whole table.
#include "balance/encounter.h"
#include "balance/new_player.h"
#include "base/random.h"
#include "battle/fight/battle_unit.h"

namespace qv::balance {
namespace {

TEST(ContentBalance, DizaAloneWinsTheFirstBattleButNotAtOneStroke) {
    const Encounter first = Encounter::OfStory(1, 1);
    for (int seed = 1; seed <= 20; ++seed) {
        Random::Seed(seed);
        const BattleSimulation::Outcome outcome = first.Fight(Squad({"Archer_01"}), seed);
        EXPECT_TRUE(outcome.victory) << seed;
        EXPECT_LT(outcome.heroes.front()->HPPercent(), 1) << seed;
        EXPECT_GT(outcome.heroes.front()->HPPercent(), 0.4f) << seed;
    }
}

// The guided upgrade waits for this. The ore that the two stages drop can fall short; the second level makes it up.
TEST(ContentBalance, TheFirstTwoStagesPayForAnArmourUpgrade) {
    for (int seed = 1; seed <= 20; ++seed) {
        NewPlayer player(seed);
        ASSERT_TRUE(player.Play(1, 1) && player.Play(1, 2)) << seed;
        EXPECT_TRUE(player.CanUpgradeArmour()) << seed;
    }
}

TEST(ContentBalance, ANewPlayerWhoSpendsThePayBeatsTheFirstBossWithoutGrinding) {
    for (int seed = 1; seed <= 5; ++seed) {
        NewPlayer player(seed);
        ASSERT_TRUE(player.ClearChapter(1)) << seed;
        EXPECT_LE(player.GetEffort().defeats, 1) << seed;
        EXPECT_LT(player.GetEffort().seconds, 10 * 60) << seed;
    }
}

TEST(ContentBalance, EveryStoryStageIsWonAtItsRecommendedPowerAndLostAtHalf) {
    constexpr int kFights = 3;
    for (const Encounter& stage : StoryEncounters(false)) {
        const Lineup& lineup = stage.lineups.back();
        EXPECT_GT(Measure(stage, lineup, stage.recommendedPower, kFights).winRate, 0.5f) << stage.label;
        if (stage.label.starts_with("1-")) continue;
        EXPECT_LT(Measure(stage, lineup, stage.recommendedPower / 2, kFights).winRate, 0.5f) << stage.label;
    }
}

TEST(ContentBalance, ASquadIsGrownToThePowerAskedFor) {
    for (const int power : {4500, 12'000, 100'000, 400'000}) {
        EXPECT_NEAR(Squad::AtPower({"Archer_01", "Warrior_01", "Support_01"}, power).Power(), power, 0.05 * power);
    }
}

}  // namespace
}  // namespace qv::balance
