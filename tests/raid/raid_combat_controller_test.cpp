/*
 * Plays whole raid fights on a test battle and checks what the raid controller does on the boss's
 * turns. Start selects the raid, starts the battle, begins the controller and clears the context
 * again, in that order. From then on the controller's events fill the lists of fired abilities,
 * warnings and phases, which the tests compare after stepping to a given boss turn. The second
 * fixture builds on the first to play the Devour, which a hero can answer only by hand and in
 * time.
 */
#include "raid/raid_combat_controller.h"

#include <gmock/gmock.h>

#include "raid/raid_context.h"
#include "support/test_battle.h"
#include "support/test_time.h"

namespace qv::test {
namespace {

using enum RaidMechanic;
using testing::ElementsAre;

// One boss against slow heroes, fought as a raid over a pool of 1,000.
class RaidCombat : public BattleTest {
protected:
    void Start(std::vector<OwnedHero> heroes, int bossSpeed = 100) {
        boss.attack = 100;
        boss.speed = bossSpeed;
        // The pool must be selected before Begin. The context is cleared right after it, so the
        // rest of the fight runs on what the controller has taken over.
        RaidContext::Select(&boss, 1000, RaidDifficulty::Normal, 1000);
        auto unit = MakeEnemy("Duzezo", {.hp = 1000, .attack = boss.attack, .speed = boss.speed});
        unit->isBoss = true;
        battle.StartBattle(heroes, {unit});
        controller = &RaidCombatController::Begin(boss, battle.enemyUnits[0]);
        RaidContext::Clear();
        // Listening starts after Begin, so the lists hold nothing that was raised while the
        // controller was being set up. An entry is the boss turn followed by the mechanic, such as
        // "2 EnrageAoE".
        controller->AbilityFired.Subscribe(battle, [this](const RaidAbility& ability) {
            fired.push_back(fmt::format("{} {}", controller->BossTurn(), ability.mechanic));
        });
        RaidCombatController::OnTelegraph.Subscribe(battle, [this](const std::string& text) {
            warned.push_back(fmt::format("{} {}", controller->BossTurn(), text));
        });
        RaidCombatController::OnPhaseChanged.Subscribe(
            battle, [this](const RaidPhase& phase, int index) { phases.push_back(index); });
    }

    // Keeps the boss from adding its ordinary attacks to the damage under test. Its turns are
    // still counted and its raid abilities still fire.
    void StunBoss() { Enemy().ApplyStatusEffect({.type = StatusEffectType::Stun, .turnsRemaining = 99}); }

    // Also stops once the attempt is resolved, so a test may ask for a turn beyond the limit and
    // then read the end reason.
    void ToBossTurn(int turn) {
        ASSERT_TRUE(StepUntil([&] { return controller->BossTurn() >= turn || controller->Resolved(); }));
    }

    RaidBossDefinition boss;
    RaidCombatController* controller = nullptr;
    std::vector<std::string> fired, warned;
    std::vector<int> phases;
};

TEST_F(RaidCombat, ThePoolDrivesThePhasesAndTheTurnLimitEndsTheAttempt) {
    boss.attemptTurnLimit = 4;
    boss.phases = {{.abilities = {{.mechanic = EnrageAoE, .telegraphText = "Cinders!", .magnitude = 0.5f}}},
                   {.hpThreshold = 0.5f,
                    .attackMultiplier = 2,
                    .phaseBanner = "HUNGER",
                    .abilities = {{.mechanic = HealBlock, .triggerEveryNTurns = 1, .firstTurnOffset = 1}}}};
    Start({Recruit(HeroWith("A", {.hp = 5000, .speed = 1})), Recruit(HeroWith("B", {.hp = 5000, .speed = 1}))});
    StunBoss();
    ToBossTurn(2);
    // The first ability sets no timing of its own, and by default it fires on boss turn 2. Its
    // warning comes one turn ahead.
    EXPECT_THAT(fired, ElementsAre("2 EnrageAoE"));
    EXPECT_THAT(warned, ElementsAre("1 Cinders!"));
    // The hit is attack 100 times magnitude 0.5, so each hero loses 50 of 5,000.
    EXPECT_EQ(Hero(0).currentHP, 4950);
    EXPECT_EQ(Hero(1).currentHP, 4950);

    // 500 of 1,000 is exactly the threshold of 0.5, which already belongs to the second phase. The
    // change shows on the boss's next turn.
    Enemy().currentHP = 500;  // the guild's damage crosses the threshold
    ToBossTurn(3);
    EXPECT_THAT(phases, ElementsAre(1));
    // The phase's multiplier of 2 works on the base attack of 100.
    EXPECT_EQ(Enemy().attack, 200);
    // Turns within a phase are counted from 1 again. That is why HealBlock, with an offset of 1,
    // fires on boss turn 3, the first of the new phase.
    EXPECT_EQ(controller->CurrentPhaseBossTurn(), 1);
    EXPECT_TRUE(Hero(0).HasHealBlock());
    // The limit is 4 turns, so the attempt resolves on the way to turn 5 and no "5 HealBlock"
    // appears.
    ToBossTurn(5);
    EXPECT_THAT(fired, ElementsAre("2 EnrageAoE", "3 HealBlock", "4 HealBlock"));
    EXPECT_EQ(controller->EndReason(), RaidEndReason::TurnLimit);
}

// One account's fight, its result and whoever listened for them never reach the account signed in after it.
TEST_F(RaidCombat, AnAccountChangeLeavesNothingOfTheLastAccountsFight) {
    boss.phases = {{.abilities = {{.mechanic = EnrageAoE, .telegraphText = "Cinders!"}}}};
    Start({Recruit(HeroWith("A", {.hp = 5000, .speed = 1}))});
    int resolved = 0;
    // Subscribed without an owner that could end it, so only the reset can drop this listener.
    RaidCombatController::OnAttemptResolved.Subscribe(kForever, [&] { ++resolved; });
    RaidCombatController::LastOutcome() = RaidAttemptOutcome{.success = true, .damageDealt = 400};
    RaidCombatController::HasUnseenResult = true;

    RaidCombatController::ResetForAccountChange();
    EXPECT_EQ(RaidCombatController::Active(), nullptr);
    EXPECT_FALSE(RaidCombatController::LastOutcome());
    EXPECT_FALSE(RaidCombatController::HasUnseenResult);
    // Raised by hand because the events are static: a listener that survived the reset would show
    // up in the lists or the counter.
    RaidCombatController::OnTelegraph.Raise("Cinders!");
    RaidCombatController::OnPhaseChanged.Raise(boss.phases[0], 0);
    RaidCombatController::OnAttemptResolved.Raise(RaidAttemptOutcome{});
    EXPECT_EQ(resolved, 0);
    EXPECT_TRUE(warned.empty());
    EXPECT_TRUE(phases.empty());
    // The old fight goes on without its raid: the boss's turns fire nothing more.
    StepUntil([] { return false; }, 20);
    EXPECT_TRUE(fired.empty());
}

// The Devour kills outright, past 100,000 health and 50 defense. With an offset of 1 it comes on
// the boss's first turn, before the slow hero can answer, and losing the only hero ends the
// attempt as a wipe.
TEST_F(RaidCombat, AnUnansweredDevourSwallowsAHeroWhateverItsHealth) {
    boss.phases = {{.abilities = {{.mechanic = InfernalExecution, .triggerEveryNTurns = 1, .firstTurnOffset = 1}}}};
    Start({Recruit(HeroWith("A", {.hp = 100'000, .defense = 50, .speed = 1}))});
    StunBoss();
    ASSERT_TRUE(StepUntil([&] { return controller->Resolved(); }));
    EXPECT_EQ(controller->ExecutionsUncountered(), 1);
    EXPECT_FALSE(Hero().IsAlive());
    EXPECT_EQ(controller->EndReason(), RaidEndReason::TeamWipe);
}

// The boss purges on its first turn and devours on its fourth; the hero acts between.
class RaidExecution : public RaidCombat {
protected:
    // Replaces the base Start for this fixture and then calls it with the boss at speed 150
    // against the hero's 60. The long interval of 10 leaves one purge and one Devour within the
    // turns played here.
    void Start(bool autoplay) {
        boss.phases = {
            {.abilities = {{.mechanic = CleanseSelf, .triggerEveryNTurns = 10, .firstTurnOffset = 1},
                           {.mechanic = InfernalExecution, .triggerEveryNTurns = 10, .firstTurnOffset = 4}}}};
        // The damage is kept tiny so that the break does not wear down the boss's 1,000 health.
        // Its nine turns let it last until the Devour.
        const SkillData breaker{.targetType = TargetType::SingleEnemy,
                                .damageMultiplier = 0.01f,
                                .targetEffect = StatusEffectType::DefenseDown,
                                .targetEffectDuration = 9};
        RaidCombat::Start({Recruit(HeroWith("Breaker", {.hp = 100'000, .attack = 1, .speed = 60}, {breaker}))}, 150);
        battle.autoAttack = autoplay;
    }

    // Answers every turn of the hero with its break until the Devour.
    void PlayToTheDevour() {
        ASSERT_TRUE(StepUntil([&] {
            // Under autoplay nothing is clicked and the battle plays the hero itself. By hand,
            // skill 0 fills in whenever the break cannot be used.
            if (!battle.autoAttack && battle.IsPlayerInputReadyForInput())
                bar.OnSkillClicked(battle.GetActiveUnit()->CanUseSkill(1) ? 1 : 0);
            // Either counter moving means the Devour has been decided. The check for a resolved
            // attempt ends the stepping if the fight is over first.
            return controller->ExecutionsCountered() + controller->ExecutionsUncountered() > 0 ||
                   controller->Resolved();
        }));
    }
};

TEST_F(RaidExecution, ABreakLandedByHandInTheWindowTurnsTheDevourIntoAPlainHit) {
    Start(false);
    PlayToTheDevour();
    EXPECT_EQ(controller->ExecutionsCountered(), 1);
    EXPECT_TRUE(Hero().IsAlive());
}

// The fight is the same as in the test above except for the autoplay flag, which alone turns a
// countered Devour into a fatal one.
TEST_F(RaidExecution, AutoplayCannotAnswerTheDevour) {
    Start(true);
    PlayToTheDevour();
    EXPECT_EQ(controller->ExecutionsUncountered(), 1);
    EXPECT_FALSE(Hero().IsAlive());
}

TEST_F(RaidCombat, OutsideTheWindowTheBossShedsEveryBreak) {
    // A single phase without abilities holds no Devour, so no window opens in this fight.
    boss.phases = {{}};
    Start({Recruit(HeroWith("A", {.hp = 100'000, .speed = 200},
                            {{.targetType = TargetType::SingleEnemy,
                              .damageMultiplier = 0.01f,
                              .targetEffect = StatusEffectType::DefenseDown}}))});
    Use(1);
    EXPECT_FALSE(Enemy().HasRaidExecutionBreak());
    // Proves that the skill did land, so the missing break was shed and not simply never cast.
    EXPECT_THAT(hits, testing::Contains(testing::StartsWith("A>Duzezo")));
}

TEST_F(RaidCombat, WithoutPhasesTheBossKeepsItsStatsAndTheLimitStillHolds) {
    boss.attemptTurnLimit = 2;
    Start({Recruit(HeroWith("A", {.hp = 100'000, .speed = 1}))});
    StunBoss();
    ToBossTurn(3);
    EXPECT_TRUE(fired.empty() && phases.empty());
    EXPECT_FALSE(controller->ActivePhase());
    EXPECT_EQ(Enemy().attack, 100);
    EXPECT_EQ(controller->EndReason(), RaidEndReason::TurnLimit);
    // Retreating from an attempt that is already resolved still returns true, but the first end
    // reason stands.
    EXPECT_TRUE(RaidCombatController::Retreat());
    EXPECT_EQ(controller->EndReason(), RaidEndReason::TurnLimit);
}

}  // namespace
}  // namespace qv::test
