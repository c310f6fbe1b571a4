/*
 * Battles played through BattleSimulation with no scene, judged by their outcome and by a text
 * record of the fight. The fixture builds a squad of three and a stage of three waves; its observe
 * hook gives a fight a new Chronicle, and Replay returns what the latest one wrote. Two runs are
 * then compared as plain strings.
 */
#include "battle/scene/battle_simulation.h"

#include <gmock/gmock.h>

#include <ctime>

#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "support/builders.h"
#include "support/test_battle.h"

namespace qv::test {
namespace {

using enum StatusEffectType;
using testing::HasSubstr;

// Writes down every hit, status and boss ability of a fight.
struct Chronicle : BattlePresenter {
    // Hits and statuses are written without an exclamation mark at the end, so "!\n" in the text
    // shows that a label came through.
    void ShowTurnLabel(const std::string& label, Color) override { text += label + "\n"; }
    void ShowStatus(BattleUnit& unit, StatusEffectType type, float) override {
        text += fmt::format("{} gains {}\n", unit.unitName, type);
    }
    // Reached through OnAttack, not as a presenter call. The stun is read from the target as the
    // event arrives, so one left by an earlier hit is written too.
    void NoteHit(BattleUnit& attacker, BattleUnit& target, int damage) {
        text += fmt::format("{} hits {} for {}{}\n", attacker.unitName, target.unitName, damage,
                            target.IsStunned() ? ", stunned" : "");
    }

    std::string text;
};

class Simulation : public testing::Test {
protected:
    Simulation() {
        const Stats stats{.hp = 30000, .attack = 400, .defense = 100};
        const SkillData bash{.cooldownTurns = 4, .targetEffect = Stun, .targetEffectDuration = 1};
        const SkillData fire{.targetType = TargetType::AllEnemies, .cooldownTurns = 3, .targetEffect = Burn};
        const SkillData ward{.targetType = TargetType::AllAllies,
                             .damageMultiplier = 0,
                             .cooldownTurns = 4,
                             .selfOrAllyEffect = Shield,
                             .selfOrAllyMagnitude = 0.05f};
        simulation.squad = {Recruit(HeroWith("Knight", stats, {bash})), Recruit(HeroWith("Mage", stats, {fire})),
                            Recruit(HeroWith("Seren", stats, {ward}))};
        simulation.observe = [this](Fight& battle) {
            battle.SetPresenter(chronicle = std::make_shared<Chronicle>());
            // The bound call keeps its own share of the chronicle, so a fight can still write to
            // it after the hook has put a new one in the member.
            battle.OnAttack.Subscribe(kForever, std::bind_front(&Chronicle::NoteHit, chronicle));
        };
        const EnemyDefinition wolf{.enemyName = "Wolf", .speed = 130, .skills = {MakeSkill(bash)}};
        const EnemyDefinition king{.enemyName = "King", .hp = 3000, .isBoss = true};
        stage = {.stageNumber = 10, .waves = {{.enemies = {wolf, {}}}, {.enemies = {wolf, wolf}}, {.enemies = {king}}}};
    }

    std::string Replay(uint64_t seed) {
        simulation.seed = seed;
        outcome = simulation.PlayStage({&chapter, &stage});
        return chronicle->text;
    }

    StageData stage;
    ChapterData chapter{.chapterNumber = 1, .stages = {&stage}};
    BattleSimulation simulation;
    BattleSimulation::Outcome outcome;
    std::shared_ptr<Chronicle> chronicle;
};

TEST_F(Simulation, ASeededStagePlaysToItsEndTheSameWayEveryTime) {
    const std::string first = Replay(7);
    EXPECT_TRUE(outcome.victory);
    EXPECT_EQ(outcome.wavesCleared, 3);
    EXPECT_THAT(first, testing::AllOf(HasSubstr("gains Shield"), HasSubstr("stunned"), HasSubstr("!\n")));

    // Without a seed that plays differently, the equality below would also hold if the seed were
    // ignored.
    EXPECT_NE(Replay(8), first);
    EXPECT_EQ(Replay(7), first);
    simulation.frameSeconds = 1.0 / 60;
    EXPECT_EQ(Replay(7), first) << "the frame rate changes nothing";
}

TEST_F(Simulation, ARelicBossFightsWithItsAbilitiesAfterItsEscort) {
    const BossDefinition boss{
        .backgroundChapter = &chapter, .baseAttack = 10000, .abilities = {{BossAbilityType::AoE}}};
    outcome = simulation.PlayRelicBoss(boss, 8);
    EXPECT_FALSE(outcome.victory);
    // The two cleared waves are the escort; the boss then leaves none of the squad alive.
    EXPECT_EQ(outcome.wavesCleared, 2);
    EXPECT_EQ(outcome.Survivors(), 0);
    EXPECT_THAT(chronicle->text, HasSubstr("DEVASTATION!"));
    EXPECT_FALSE(BossContext::IsActive());
}

// A count begun anew for the Mountain would come on top of the actions spent on the Rat and pass
// the cap. An attack of 1 leaves the whole squad standing.
TEST_F(Simulation, TheActionCapCountsAcrossWaves) {
    outcome = simulation.PlayWaves({{MakeEnemy("Rat")}, {MakeEnemy("Mountain", {.hp = 100'000'000, .attack = 1})}});
    EXPECT_FALSE(outcome.victory);
    EXPECT_EQ(outcome.actions, Fight::MAX_COMBAT_ACTIONS);
    EXPECT_EQ(outcome.Survivors(), 3);
}

#ifdef __OPTIMIZE__
constexpr double kLeastSpeedUp = 1000;
#else
// Unoptimised and under the sanitizers a fight is more than five times slower.
constexpr double kLeastSpeedUp = 200;
#endif

// Processor time, so that a busy machine changes little.
TEST_F(Simulation, AFightWithoutViewsRunsFarFasterThanRealTime) {
    // Played before the clock starts, so that work done only on first use is not timed.
    Replay(1);
    const std::clock_t start = std::clock();
    double watched = 0;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        Replay(seed);
        watched += outcome.seconds;
    }
    // Seconds of fight per second of processor time: 300 seconds played in 0.1 give 3000.
    EXPECT_GT(watched * CLOCKS_PER_SEC / static_cast<double>(std::clock() - start), kLeastSpeedUp);
}

}  // namespace
}  // namespace qv::test
