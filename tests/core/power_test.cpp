/*
 * Fixes the numbers that the power models produce, from a single hero's rating to campaign, boss,
 * arena and hard mode curves. Inputs are either built directly or taken from an installed set of
 * heroes plus a profile that supplies gear and skill levels. Two kinds of check are mixed: worked
 * constants, which must be recalculated when a formula changes, and relations such as rising
 * stages or agreement between two routes, which should survive retuning. Out-of-range input is
 * tested beside the normal cases because some functions clamp it while others return 0 or throw.
 */
#include <gmock/gmock.h>

#include <climits>
#include "core/definitions/owned_hero.h"
#include "core/power/arena_power_model_v2.h"
#include "core/power/content_difficulty_multiplier_profile.h"
#include "core/power/faction_tier1_balance_curve.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/hard_dungeon_balance.h"
#include "core/power/power_model.h"
#include "core/power/progression_advisor.h"
#include "core/records/arena_records.h"
#include "events/boss/rules/boss_definition.h"
#include "support/builders.h"

namespace qv::test {
namespace {

using Arena = ArenaPowerModelV2;
using Hard = HardCampaignBalance;

// Three kits that between them score on every axis.
std::vector<const HeroData*> InstallKits() {
    using enum StatusEffectType;
    using enum TargetType;
    // The second and third skills are made Active here, while the first keeps the default type.
    const auto kit = [](const char* name, SkillData basic, SkillData second, SkillData third) {
        second.skillType = third.skillType = SkillType::Active;
        HeroData hero = MakeHero(name);
        hero.skills = {MakeSkill(basic), MakeSkill(second), MakeSkill(third)};
        return hero;
    };
    HeroData tank =
        kit("Tank", {.targetEffect = SpeedDown},
            {.targetType = Self,
             .damageMultiplier = 0,
             .healMultiplier = 0.1f,
             .cooldownTurns = 3,
             .selfOrAllyEffect = Taunt},
            {.targetType = AllAllies, .damageMultiplier = 0, .cooldownTurns = 4, .selfOrAllyEffect = DefenseUp});
    // The tank alone gets a leader bonus, which makes the order of a team matter in the arena
    // tests below.
    tank.leaderAbility.attackBonusPct = 0.1f;
    // The order Striker, Tank, Healer is relied on: later tests pick heroes by index and pair them
    // with expected values.
    return InstallHeroes({
        kit("Striker", {.targetEffect = Burn, .targetEffectMagnitude = 0.2f},
            {.damageMultiplier = 1.5f, .cooldownTurns = 3, .targetEffect = DefenseDown, .selfOrAllyEffect = AttackUp},
            {.targetType = AllEnemies,
             .damageMultiplier = 0.9f,
             .cooldownTurns = 5,
             .targetEffect = Stun,
             .targetEffectDuration = 1}),
        tank,
        kit("Healer", {},
            {.targetType = SingleAlly,
             .damageMultiplier = 0,
             .healMultiplier = 0.25f,
             .cooldownTurns = 2,
             .selfOrAllyEffect = HealOverTime,
             .selfOrAllyMagnitude = 0.1f},
            {.targetType = AllAllies,
             .damageMultiplier = 0,
             .healMultiplier = 0.15f,
             .cooldownTurns = 4,
             .selfOrAllyEffect = Shield,
             .selfOrAllyMagnitude = 0.2f}),
    });
}

TEST(Power, KitsRateAsWorkedOutFromTheFormulas) {
    const auto heroes = InstallKits();
    // Each pair holds the hero's PowerModel rating, then the arena rating with skill levels 1, 4
    // and 5.
    const std::pair<int, int> expected[] = {{1533, 2218}, {1445, 1958}, {1645, 2653}};
    for (size_t i = 0; i < heroes.size(); ++i) {
        EXPECT_EQ(PowerModel::ComputeHeroCP({heroes[i]}, nullptr), expected[i].first) << heroes[i]->name;
        EXPECT_EQ(Arena::ComputeHeroPower({heroes[i], 1, 1, {}, {1, 4, 5}}), expected[i].second) << heroes[i]->name;
    }
}

TEST(PowerModel, GearAndSkillLevelsMultiplyAHerosPower) {
    const HeroData* hero = InstallHeroes({MakeHero("Diza")}).front();
    const auto profile = MakeProfile({hero->name});
    // Level 0 rates the same as the default level used further down, so a missing level does not
    // zero the power.
    EXPECT_EQ(PowerModel::ComputeHeroCP({hero, 0}, profile.get()), 945);

    profile->ownedGear = {MakeGear("a", GearSlot::Helmet, GearStatType::HP, 38),
                          MakeGear("b", GearSlot::Boots, GearStatType::CritChance, 300)};
    profile->EquipGear(hero->name, "a");
    profile->EquipGear(hero->name, "b");
    profile->SetSkillLevel(hero->name, 0, 2);
    // 945 x 1.2 for health, x 1.5 for a crit chance capped at certainty, x 1.1 for the skill.
    EXPECT_EQ(PowerModel::ComputeHeroCP({hero}, profile.get()), 1871);
}

// Chapter and stage are clamped to the campaign's ends: (0, 0) rates as (1, 1) and (12, 15) as (9,
// 10). The enemy budget likewise takes stage 14 as 10. The faction curve differs: its stage 7
// equals chapter 8, stage 7, but a stage past its end gives 0.
TEST(PowerModel, RecommendationsFollowTheGates) {
    EXPECT_EQ(PowerModel::ComputeRecommendedCP(1, 1), 2769);
    EXPECT_EQ(PowerModel::ComputeRecommendedCP(0, 0), 2769);
    EXPECT_EQ(PowerModel::ComputeRecommendedCP(9, 10), 194768);
    EXPECT_EQ(PowerModel::ComputeRecommendedCP(12, 15), 194768);
    EXPECT_EQ(PowerModel::GetExpectationSummary(1, 5), "2 heroes @ Lv3 | 1-star each | Skills Lv1 | Gear Lv1");
    EXPECT_EQ(PowerModel::GetExpectationSummary(4, 5), "3 heroes @ Lv14 | 4 total stars | Skills Lv2 | Gear Lv3");
    EXPECT_EQ(PowerModel::ComputeEnemyBudgetCP(1, 1), 1932);
    EXPECT_EQ(PowerModel::ComputeEnemyBudgetCP(3, 10), 10437);
    EXPECT_EQ(PowerModel::ComputeEnemyBudgetCP(3, 14), 10437);
    EXPECT_EQ(FactionTier1BalanceCurve::ComputeRecommendedPower(7), PowerModel::ComputeRecommendedCP(8, 7));
    EXPECT_EQ(FactionTier1BalanceCurve::ComputeRecommendedPower(11), 0);
}

// Stage 1 is tied to chapter 2, stage 10 to chapter 5 and stage 20 to hard chapter 7, with the
// stages between them strictly rising. Requests for 0 and 99 are clamped to the first and last
// stage. The tolerance of 1 leaves room for rounding at the gates.
TEST(PowerModel, BossStagesClimbFromGateToGate) {
    BossDefinition boss;
    boss.stage1CampaignGateChapter = 2;
    boss.stageMaxCampaignGateChapter = 5;
    boss.stage20CampaignGateChapter = 7;
    boss.stage20UsesHardCampaignGate = true;
    boss.stageStatMultipliers.assign(20, 1);
    EXPECT_NEAR(PowerModel::ComputeBossRecommendedCP(boss, 0), PowerModel::ComputeRecommendedCP(2, 10), 1);
    EXPECT_NEAR(PowerModel::ComputeBossRecommendedCP(boss, 10), PowerModel::ComputeRecommendedCP(5, 10), 1);
    EXPECT_NEAR(PowerModel::ComputeBossRecommendedCP(boss, 99), Hard::ComputeRecommendedPower(7, 10), 1);
    for (int stage = 2; stage <= 20; ++stage) {
        EXPECT_GT(PowerModel::ComputeBossRecommendedCP(boss, stage),
                  PowerModel::ComputeBossRecommendedCP(boss, stage - 1));
    }
    // The length of this list sets how many stages the boss has. With one left, a request for
    // stage 5 falls back to stage 1 and its gate.
    boss.stageStatMultipliers.resize(1);
    EXPECT_EQ(PowerModel::ComputeBossRecommendedCP(boss, 5), PowerModel::ComputeRecommendedCP(2, 10));
}

TEST(ProgressionAdvisor, AdvisesByChapter) {
    EXPECT_FLOAT_EQ(ProgressionAdvisor::GetWallMultiplier(3), 1.25f);
    EXPECT_FLOAT_EQ(ProgressionAdvisor::GetWallMultiplier(8), 2.744f);
    EXPECT_EQ(ProgressionAdvisor::GetProgressionHint(7), "Recommended: Rare weapons (Lv 4+) — farm Tempest Wyvern.");
    // The limit is 75% of the recommendation, and exactly 750 of 1000 still counts as enough.
    EXPECT_TRUE(ProgressionAdvisor::IsUnderPowered(749, 1000));
    EXPECT_FALSE(ProgressionAdvisor::IsUnderPowered(750, 1000));
}

TEST(DifficultyMultipliers, EnemiesRoundUpRewardsDownAndBothSaturate) {
    // Multipliers are in basis points, so 10000 means unchanged. The same value fills all eight
    // slots, which lets a single profile serve whichever method is under test.
    const auto uniform = [](int bp) { return ContentDifficultyMultiplierProfile("", bp, bp, bp, bp, bp, bp, bp, bp); };
    // 1 x 1.0001 rounds up to 2 for an enemy, while 1 x 1.5 rounds down to 1 for a reward. A
    // negative stat passes through unscaled.
    EXPECT_EQ(uniform(10001).ApplyEnemyHealth(1), 2);
    EXPECT_EQ(uniform(15000).ApplyRepeatableReward(1), 1);
    EXPECT_EQ(uniform(15000).ApplyEnemyAttack(-4), -4);
    // Ten times 300 million is 3 billion, above INT_MAX, so the result stops there instead of
    // wrapping.
    EXPECT_EQ(uniform(100000).ApplyEnemySpeed(300'000'000), INT_MAX);
    EXPECT_EQ(uniform(100000).ApplyScarceReward(300'000'000), INT_MAX);
    // The result fits in 64 bits, but the product before dividing by 10000 is 10^20 and does not.
    // The calculation needs a wider type or another order of steps to get this right.
    EXPECT_EQ(uniform(100000).ApplyEnemyHealth(int64_t{1'000'000'000'000'000}), 10'000'000'000'000'000);
    EXPECT_EQ(uniform(10001).ApplyEnemyHealth(INT64_MAX), INT64_MAX);
    EXPECT_TRUE(uniform(10000).IsIdentity());
    EXPECT_THROW(uniform(0), std::out_of_range);
    EXPECT_THROW(uniform(100001), std::out_of_range);
}

// Gold shows how the curves count stages: ten to a chapter, 700 more at each. Chapter 5, stage 5
// is 44 steps from the start, so 12000 + 44 x 700 = 42800, and the last stage is 89 steps away,
// giving 74300. Hero level follows the same steps from 60 to 120: 60 + 60 x 44 / 89 is 89.7,
// rounded to 90. Rows outside the campaign repeat the nearest end.
TEST(HardBalance, CurvesRunFromTheFirstStageToTheLast) {
    const struct {
        int chapter, stage, heroLevel, gearLevel, gold, xp;
    } cases[] = {{1, 1, 60, 10, 12000, 9000},
                 {0, 0, 60, 10, 12000, 9000},
                 {5, 5, 90, 15, 42800, 14465},
                 {9, 10, 120, 20, 74300, 32886},
                 {12, 15, 120, 20, 74300, 32886}};
    for (const auto& [chapter, stage, heroLevel, gearLevel, gold, xp] : cases) {
        SCOPED_TRACE(chapter);
        EXPECT_EQ(Hard::RecommendedHeroLevel(chapter, stage), heroLevel);
        EXPECT_EQ(Hard::RecommendedGearLevel(chapter, stage), gearLevel);
        EXPECT_EQ(Hard::ComputeGoldReward(chapter, stage), gold);
        EXPECT_EQ(Hard::ComputeXpReward(chapter, stage), xp);
    }
    EXPECT_EQ(Hard::XpToNext(30), 24000);
    EXPECT_EQ(Hard::XpToNext(31), 28123);
    EXPECT_EQ(Hard::ComputeRecommendedPower(1, 1), 214245);
    EXPECT_FLOAT_EQ(Hard::EnemyStrengthMultiplier(9, 10), 1.213f * 3.08f * 1.06f * 1.15f);
    // Stage 15 is not treated as stage 10 here: it loses the last two factors, unlike the reward
    // curves above, which clamp.
    EXPECT_FLOAT_EQ(Hard::EnemyStrengthMultiplier(9, 15), 1.213f * 3.08f);
    EXPECT_EQ(Hard::ScaleEnemySpeed(100, 9, 10), 114);
    EXPECT_EQ(Hard::TryGetHeroShardReward(6, 10).value().HeroName, "Corvin");
    EXPECT_FALSE(Hard::TryGetHeroShardReward(6, 9));
    // Dungeon level 3 pays the gold of hard chapter 2, stage 10, and a level past the end pays 0
    // rather than the last amount.
    EXPECT_EQ(HardDungeonBalance::ComputeGoldReward(3), Hard::ComputeGoldReward(2, 10));
    EXPECT_EQ(HardDungeonBalance::ComputeGoldReward(11), 0);
}

TEST(ArenaPower, RatiosRoundHalfToEven) {
    const std::pair<int64_t, int> tenths[] = {{25, 2}, {35, 4},  {-25, -2},           {-35, -4},
                                              {26, 3}, {-6, -1}, {INT64_MIN, INT_MIN}};
    for (const auto& [numerator, rounded] : tenths) EXPECT_EQ(Arena::RoundRatio(numerator, 10), rounded) << numerator;
    EXPECT_THROW(Arena::RoundRatio(1, 0), std::out_of_range);
}

TEST(ArenaPower, GearIsClampedAndTheLeaderBuffsOnlyOthers) {
    const HeroData hero{.baseAttack = 100, .baseDefense = 50, .leaderAbility = {.attackBonusPct = 0.1f}};
    // Gear bonuses are in basis points. The first hero's 2395 health x 1.15 gives 2754. The second
    // asks for 150000 but gets at most 100000, so 1000 x 11 = 11000. The leader's attack bonus
    // reaches the second hero and not the leader, and the empty third slot yields zeros.
    const auto stats = Arena::ComputeEffectiveStats({{&hero, 10, 3, {1500}, {}, 3}, {&hero, 1, 1, {150000, -500}}, {}});
    EXPECT_EQ(stats.at(0).ToString(), "[2754,239,120,139]");
    EXPECT_EQ(stats.at(1).ToString(), "[11000,116,50,100]");
    EXPECT_EQ(stats.at(2).ToString(), "[0,0,0,0]");
}

TEST(ArenaPower, BestTeamIsTheBestOfEveryLineUp) {
    const auto heroes = InstallKits();
    // Striker appears twice at different levels, and the empty last entry is left out of the
    // search below, so it must not change the best result.
    const std::vector<ArenaPowerHeroInput> roster = {
        {heroes[0], 9, 1}, {heroes[2], 7, 1}, {heroes[1], 8, 1}, {heroes[0], 6, 2}, {}};
    for (int size = 1; size <= 3; ++size) {
        int best = 0;
        // The order must start sorted, since next_permutation reports found as false once it wraps
        // round to that state. Orders are tried, not just sets, because the first place carries
        // the leader bonus.
        std::vector<int> order = {0, 1, 2, 3};
        do {
            std::vector<ArenaPowerHeroInput> team;
            for (int i = 0; i < size; ++i) team.push_back(roster[order[i]]);
            best = std::max(best, Arena::ComputeTeamPower(team));
        } while (std::ranges::next_permutation(order).found);
        EXPECT_EQ(Arena::ComputeBestTeamPower(roster, size), best) << size;
    }
}

TEST(ArenaPower, OwnedTeamAndItsSnapshotAgree) {
    InstallKits();
    const auto profile = MakeProfile({"Striker_01", "Tank_01", "Tank_01"});
    profile->ownedHeroes[0].level = 20;
    profile->ownedGear = {MakeGear("a", GearSlot::Gloves, GearStatType::Attack, 12)};
    profile->EquipGear("Striker_01", "a");
    profile->SetSkillLevel("Striker_01", 1, 4);

    const int power = Arena::ComputeOwnedTeamPower({"Tank_01", "Striker_01"}, *profile);
    // The lists run parallel to the hero ids, so the unknown "gone" must be skipped without
    // shifting the others: level 20, the 12% attack and the skill level 4 all belong to Striker at
    // index 2.
    EXPECT_EQ(Arena::ComputeSnapshotTeamPower({"gone", "Tank_01", "Striker_01"}, {1, 1, 20}, {},
                                              {{}, {}, {.atkPct = 0.12f}}, {{}, {}, {.skillLevels = {1, 4}}}),
              power);
    // The same two heroes are weaker with Striker in front, because Tank's attack bonus then no
    // longer applies.
    EXPECT_LT(Arena::ComputeOwnedTeamPower({"Striker_01", "Tank_01"}, *profile), power);
    // Up to three heroes are allowed and Tank is owned twice, yet the best team equals the pair:
    // the second copy adds nothing.
    EXPECT_EQ(Arena::ComputeBestOwnedAttackTeamPower(*profile, 3), power);
}

}  // namespace
}  // namespace qv::test
