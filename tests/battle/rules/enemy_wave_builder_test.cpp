/*
 * Builds enemy units from a choice of chapter, stage, tier and stage id, and compares their stats
 * with the budget they should share. Expected values call the same balance functions as the game,
 * so those curves may be retuned while the proportions between units stay pinned. The party and
 * the profile are further inputs, and both may be absent. Relic boss waves come from a separate
 * function, tested at the end.
 */
#include "battle/rules/enemy_wave_builder.h"
#include "core/profile/current_player.h"

#include "battle/rules/campaign_enemy_scaling.h"
#include "battle/rules/stage_data.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/power_model.h"
#include "events/boss/rules/boss_definition.h"
#include "support/test_battle.h"

namespace qv::test {
namespace {

const ChapterData kChapterThree{.chapterNumber = 3};
const ChapterData kCrypt{.chapterNumber = 10, .configuredStagesOnly = true, .dungeonId = "crypt"};

// Three waves that weigh 1, 1 and 2.
StageData MakeStage(int number) {
    // The boss doubles health, attack and defense, which makes it weigh 2 of the stage's 4. Hence
    // the tests divide by 4 for a grunt and by 2 for the boss.
    const EnemyDefinition grunt{.hp = 100, .attack = 10, .defense = 10, .speed = 120, .attackImpactVfx = "slash"};
    const EnemyDefinition boss{.hp = 200, .attack = 20, .defense = 20, .isBoss = true};
    return {.stageNumber = number, .waves = {{.enemies = {grunt}}, {.enemies = {grunt}}, {.enemies = {boss}}}};
}

// at(0) throws when the wave is empty, so a missing unit fails the test instead of reading past
// the end.
BattleUnitPtr FirstOf(const StageChoice& choice, int wave, const std::vector<OwnedHero>& party = {}) {
    return EnemyWaveBuilder(choice, party, CurrentPlayer::Get().get()).BuildEnemyUnitsForWave(wave).at(0);
}

TEST(EnemyWaveBuilder, SharesTheStagesBudgetByAuthoredWeight) {
    const StageData stage = MakeStage(2);
    const StageChoice choice{&kChapterThree, &stage};
    // What health, attack and defense have in common. Each then takes its own share below, and the
    // final 4 is the total weight of the waves.
    const double scale = 1.3 * 1.3 * PowerModel::ComputeEnemyBudgetCP(3, 2) * CampaignEnemyScaling::For(3) * 0.825;
    const BattleUnitPtr grunt = FirstOf(choice, 1);
    EXPECT_NEAR(grunt->maxHP, scale * 0.92 * 1.08 / 4, 1);
    EXPECT_NEAR(grunt->attack, scale * 0.3 * 1.03 / 4, 1);
    EXPECT_NEAR(grunt->defense, scale * 0.05 / 4, 1);
    EXPECT_EQ(grunt->attackImpactVfx, "slash");
    // Reads current health against maximum health, so it shows both the double weight and that a
    // unit starts unhurt.
    EXPECT_NEAR(FirstOf(choice, 2)->currentHP, 2 * grunt->maxHP, 1);
    // Wave 0 weighs the same as wave 1, so the ratio shows the party: with one hero, 1.05 stands
    // where an empty party gives 1.3.
    EXPECT_NEAR(FirstOf(choice, 0, {Recruit(HeroWith("Alone"))})->maxHP, grunt->maxHP * 1.05 / 1.3, 1);
    // The waves are 0 to 2. One past the end gives an empty list, and a null profile is accepted.
    EXPECT_TRUE(EnemyWaveBuilder(choice, {}, nullptr).BuildEnemyUnitsForWave(3).empty());
}

TEST(EnemyWaveBuilder, EnemiesWithoutWeightStillLive) {
    // The weights add up to nothing and there is no chapter, yet health and attack are raised to 1
    // and the negative defense to 0.
    const StageData stage{.enemies = {{.hp = 0, .attack = 0, .defense = -5}}};
    const BattleUnitPtr enemy = FirstOf({.stage = &stage}, 0);
    EXPECT_EQ((std::array{enemy->maxHP, enemy->attack, enemy->defense}), (std::array{1, 1, 0}));
}

TEST(EnemyWaveBuilder, TheHardTierHasItsOwnCurves) {
    const StageData stage = MakeStage(10);
    const BattleUnitPtr boss = FirstOf({&kChapterThree, &stage, true}, 2);
    using Hard = HardCampaignBalance;
    EXPECT_NEAR(boss->maxHP,
                1.3 * 1.25 * 0.93 * Hard::ComputeEnemyBudgetCP(3, 10) * Hard::EnemyStrengthMultiplier(3, 10) *
                    Hard::EnemyEnduranceShapeMultiplier(3, 10) / 2,
                1);
    EXPECT_TRUE(boss->useHardCampaignPresentation);
}

TEST(EnemyWaveBuilder, ADungeonsLastStageTakesTheApprovedWeeksElement) {
    const StageData stage = MakeStage(10);
    // The week, 13, is taken from the stage id. The element it gives goes to the guard in wave 1
    // as well as to the boss.
    const StageChoice choice{&kCrypt, &stage, false, "Dungeon_13_10"};
    const EncounterRules rules = EnemyWaveBuilder(choice, {}, nullptr).ResolveEncounterRules();
    EXPECT_EQ(rules.bossElement, DungeonWeeklyRotation::GetElementForWeek(13));
    EXPECT_EQ(rules.bossDamageMultiplier, 1.075f);
    EXPECT_FALSE(rules.campaignPressureEnabled);

    const BattleUnitPtr guard = FirstOf(choice, 1), boss = FirstOf(choice, 2);
    EXPECT_EQ(guard->enemyElement, rules.bossElement);
    EXPECT_EQ(guard->speed, 110);
    EXPECT_EQ(boss->speed, 149);
    // On top of the weights the boss gets 1.25 and the guard 0.75: a guard of 300 goes with a boss
    // of 1000. An error of 1 in the guard's rounding grows to 2.67 here, so the tolerance is wider
    // than elsewhere.
    EXPECT_NEAR(boss->maxHP / 1.25, 2 * guard->maxHP / 0.75, 4);
}

TEST(EnemyWaveBuilder, AnOverpoweredPartyMeetsFasterSofterEnemies) {
    StageData stage = MakeStage(4);
    const std::vector<OwnedHero> party{Recruit(HeroWith("H", {.speed = 200}))};
    // Only the recommended power changes between the two builds. The choice holds a pointer to the
    // stage, so each value has to be set before its build.
    stage.recommendedPower = 1'000'000;
    const BattleUnitPtr even = FirstOf({&kCrypt, &stage}, 0, party);
    stage.recommendedPower = 1;
    const BattleUnitPtr outclassed = FirstOf({&kCrypt, &stage}, 0, party);
    EXPECT_EQ(even->speed, 120);
    EXPECT_GE(outclassed->speed, 180);
    EXPECT_LT(outclassed->attack, even->attack);
}

TEST(EnemyWaveBuilder, TheLeadersSpeedBonusCountsForTheOthersOnly) {
    HeroData leader = HeroWith("L", {.speed = 105});
    leader.leaderAbility.speedBonusPct = 0.1f;
    // If the leader's bonus counted for himself, the answer would be 105 * 1.1 = 115.5. The 110
    // comes from the other hero, who does get it.
    EXPECT_EQ(EnemyWaveBuilder::ResolveFastestPartyCombatSpeed({Recruit(leader), Recruit(HeroWith("F"))}, nullptr),
              110);
}

// An ascendant stage fights the enemies of the hard stage that it borrows, reshaped only where its campaign says.
TEST(EnemyWaveBuilder, AnAscendantStageFightsItsHardStageReshaped) {
    namespace Factions = FactionCampaignProgression;
    struct Case {
        int chapter;
        int stage;
        float hp;
        float attack;
    };
    // The last two numbers are the health and attack expected relative to the hard stage. A hard
    // enemy with 1000 health has 1250 in 27-10 and 920 in 25-10, while 25-4 and 27-3 leave it as
    // it is.
    for (const auto [chapter, stage, hp, attack] : {Case{25, 4, 1, 1}, Case{27, 3, 1, 1}, Case{27, 10, 1.25f, 1.05f},
                                                    Case{25, 10, 0.92f, 0.78f}, Case{28, 5, 0.81f, 0.73f}}) {
        SCOPED_TRACE(fmt::format("{}-{}", chapter, stage));
        const ChapterData* faction = ChapterData::Load(Factions::ChapterAssetPath(chapter));
        ASSERT_TRUE(faction);
        const StageChoice ascendant{faction, faction->StageAt(stage)};
        const auto anchor = Factions::TryResolveBalanceAnchor(chapter, stage)->anchor;
        const ChapterData* story = ChapterData::LoadStory(anchor.CampaignChapter);
        const StageChoice hard{story, story->StageAt(anchor.CampaignStage), true};
        const EnemyWaveBuilder built(ascendant, {}, nullptr);
        // Compares pointers: the ascendant stage has to fight the very stage object of the story
        // chapter, not a copy that happens to match.
        ASSERT_EQ(built.CombatStage(), hard.stage);
        const BattleUnits mine = built.BuildEnemyUnitsForWave(0);
        const BattleUnits theirs = EnemyWaveBuilder(hard, {}, nullptr).BuildEnemyUnitsForWave(0);
        ASSERT_EQ(mine.size(), theirs.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            // Both sides are rounded before they are compared, so the slack is 2 plus a
            // thousandth: 102 for a unit with 100,000 health. Defense and speed are not reshaped
            // and must match exactly.
            EXPECT_NEAR(mine[i]->maxHP, hp * theirs[i]->maxHP, 2 + 0.001 * mine[i]->maxHP);
            EXPECT_NEAR(mine[i]->attack, attack * theirs[i]->attack, 2 + 0.001 * mine[i]->attack);
            EXPECT_EQ(mine[i]->defense, theirs[i]->defense);
            EXPECT_EQ(mine[i]->speed, theirs[i]->speed);
        }
    }
}

TEST(RelicBossWaves, TwoWavesOfItsChapterComeFirstWhenThereAreAny) {
    const StageData manned = MakeStage(1), deserted;
    // Stages count from 1 here, so 1 below means the manned stage and 2 the deserted one.
    const ChapterData chapter{.stages = {&manned, &deserted}};
    const BossDefinition boss{.backgroundChapter = &chapter};

    const auto waves = BuildRelicBossWaves(boss, 1, {});
    // The manned stage has three waves, but only two are taken, and the boss's own wave comes
    // last. With none to take, the boss stands alone.
    ASSERT_EQ(waves.size(), 3u);
    EXPECT_NE(waves[0].at(0), waves[1].at(0));

    const auto alone = BuildRelicBossWaves(boss, 2, {});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].at(0)->maxHP, 16200);
}

}  // namespace
}  // namespace qv::test
