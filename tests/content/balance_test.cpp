// What the shipped numbers promise, on a few seeds. quorvane-balance prints the whole table.
#include "balance/encounter.h"
#include "balance/new_player.h"
#include "base/random.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "raid/rules/raid_attempt_rules.h"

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

// Three Epic heroes invested as a hard stage's summary says win it, and lose at half the power that the summary makes.
// Levels alone do not make up for the rest: at level 120 with no gear, talents or skill levels the starters lose the
// first one.
TEST(ContentBalance, EveryHardStageIsWonByTheSquadOfItsSummaryAndLostAtHalfItsPower) {
    constexpr int kFights = 3;
    const Lineup epics{"Seraphine", "Vaelith", "Vespera"};
    for (int chapter = 1; chapter <= HardCampaignBalance::ChapterCount; ++chapter) {
        for (int number = 1; number <= HardCampaignBalance::StagesPerChapter; ++number) {
            const Encounter stage = Encounter::OfStory(chapter, number, true);
            Squad advised(epics);
            advised.Invest(Investment::Advised(chapter, number, true));
            int wins = 0;
            for (int seed = 1; seed <= kFights; ++seed) wins += stage.Fight(advised, seed).victory;
            EXPECT_GT(wins, kFights / 2) << stage.label;
            const int half = HardCampaignBalance::ComputeRecommendedPower(chapter, number) / 2;
            EXPECT_LT(Measure(stage, epics, half, kFights).winRate, 0.5f) << stage.label;
        }
    }

    Squad bare({"Archer_01", "Warrior_01", "Support_01"});
    bare.Profile().ownedGear.clear();
    bare.Profile().heroEquipment.clear();
    bare.Invest({.level = HeroData::kMaxLevel, .stars = HeroData::MAX_STARS});
    const Encounter first = Encounter::OfStory(1, 1, true);
    for (int seed = 1; seed <= kFights; ++seed) EXPECT_FALSE(first.Fight(bare, seed).victory) << seed;
}

// A dungeon's stage and a faction campaign's ask for the power that their preview and squad badge show: each sensible
// squad wins at it and loses at half of it.
TEST(ContentBalance, EveryStageOfEachDungeonAndFactionCampaignIsWonAtItsShownPowerAndLostAtHalf) {
    constexpr int kFights = 3;
    struct WavesOfTheirOwn {
        const char* name;
        const char* labels;
    };
    const WavesOfTheirOwn chapters[] = {{"the Crypt", "10-"},  {"the Sunken Sun", "11-"}, {"the Humans", "21-"},
                                        {"the Undead", "22-"}, {"the Elves", "23-"},      {"the Dwarves", "24-"}};
    std::vector<Encounter> stages = DungeonEncounters();
    for (Encounter& stage : FactionEncounters()) stages.push_back(std::move(stage));
    for (const WavesOfTheirOwn& chapter : chapters) {
        int measured = 0;
        for (const Encounter& stage : stages) {
            if (!stage.label.starts_with(chapter.labels)) continue;
            ++measured;
            for (const Lineup& lineup : stage.lineups) {
                EXPECT_GT(Measure(stage, lineup, stage.recommendedPower, kFights).winRate, 0.5f) << stage.label;
                EXPECT_LT(Measure(stage, lineup, stage.recommendedPower / 2, kFights).winRate, 0.5f) << stage.label;
            }
        }
        EXPECT_EQ(measured, HardCampaignBalance::StagesPerChapter) << chapter.name;
    }
}

TEST(ContentBalance, ASquadIsGrownToThePowerAskedFor) {
    for (const int power : {4500, 12'000, 100'000, 400'000}) {
        EXPECT_NEAR(Squad::AtPower({"Archer_01", "Warrior_01", "Support_01"}, power).Power(), power, 0.05 * power);
    }
}

// Six parties, a roster of 18 heroes, empty the device's Normal pool at a late chapter's power and a guild's share of
// the full pool alike, but not the Hard one; an early player deals too little to matter.
TEST(ContentBalance, OneStrongPlayerEmptiesTheDevicesNormalPoolAndHardWantsMore) {
    constexpr int kParties = 6;
    const RaidBossDefinition& titan = *RaidBossDatabase::GetById("InfernalTitan");
    const int64_t normal = RaidAttemptRules::PoolFor(titan, RaidDifficulty::Normal, 1);
    EXPECT_EQ(normal, RaidAttemptRules::PoolFor(titan, RaidDifficulty::Normal, titan.targetContributorCount) /
                          titan.targetContributorCount);
    const int64_t hard = RaidAttemptRules::PoolFor(titan, RaidDifficulty::Hard, 1);
    EXPECT_GE(kParties * MeasureRaidAttempt(titan, RaidDifficulty::Normal, normal, 120'000, 2), normal);
    EXPECT_LT(kParties * MeasureRaidAttempt(titan, RaidDifficulty::Hard, hard, 120'000, 2), hard);
    EXPECT_LT(kParties * MeasureRaidAttempt(titan, RaidDifficulty::Normal, normal, 40'000, 2), normal / 4);
    // The last tier is the whole share.
    EXPECT_LE(titan.rewardTiers.back().damageThreshold, normal);
    EXPECT_LE(titan.hardRewardTiers.back().damageThreshold, hard);
}

}  // namespace
}  // namespace qv::balance
