/*
 * Checks the raid's rules as plain functions and a small state object, with no battle running. The
 * schedule says on which boss turns an ability fires or warns and how long is left, and further
 * functions scale the boss's stats and blows. The texts put the same ability fields into words.
 * The execution window decides whether a hero's break counts, and it keeps its state between calls
 * until it is reset.
 */
#include <gtest/gtest.h>

#include "raid/rules/raid_ability_schedule.h"
#include "raid/rules/raid_ability_texts.h"
#include "raid/rules/raid_execution_window.h"

namespace qv {
namespace {

using namespace RaidAbilitySchedule;

// Writes down the turns from 0 to 9 on which the rule holds, one digit each, so "258" means turns
// 2, 5 and 8. Stopping at 9 keeps the string readable without separators.
std::string Turns(const RaidAbility& ability, bool (*rule)(const RaidAbility&, int)) {
    std::string turns;
    for (int turn = 0; turn <= 9; ++turn) {
        if (rule(ability, turn)) turns += std::to_string(turn);
    }
    return turns;
}

TEST(RaidAbilitySchedule, AbilitiesWarnAheadOfTheTurnsOnWhichTheyFire) {
    struct Case {
        RaidAbility ability;
        std::string fires, warns;
    };
    // The defaults first fire on turn 2, then every 3 turns, and warn one turn ahead. An interval
    // of 0 counts as 1, and turn 9 warns there because turn 10 fires. With a lead of 2 the warning
    // for turn 1 would fall before the fight and is lost, leaving 3 and 7. A lead of 0 or an empty
    // text gives no warning.
    const Case cases[] = {
        {{.telegraphText = "!"}, "258", "147"},
        {{.telegraphText = "!", .triggerEveryNTurns = 0, .firstTurnOffset = 3}, "3456789", "23456789"},
        {{.telegraphText = "!", .triggerEveryNTurns = 4, .firstTurnOffset = 1, .telegraphLeadTurns = 2}, "159", "37"},
        {{.telegraphText = "!", .telegraphLeadTurns = 0}, "258", ""},
        {{.telegraphText = ""}, "258", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Turns(c.ability, FiresOn), c.fires) << c.ability.triggerEveryNTurns;
        EXPECT_EQ(Turns(c.ability, WarnsOn), c.warns) << c.ability.telegraphLeadTurns;
    }
}

TEST(RaidAbilitySchedule, TheCountdownStartsAtTheBossesNextTurnAndLooksFortyAhead) {
    const RaidAbility standard;  // fires on 2, 5, 8
    // The count runs from the coming turn and not the current one. After turn 0 comes turn 1, and
    // turn 2 is one further, which gives 1. After turn 2 comes turn 3, and the next fire on 5
    // gives 2.
    EXPECT_EQ(TurnsUntilFire(standard, 0), 1);
    EXPECT_EQ(TurnsUntilFire(standard, 1), 0);
    EXPECT_EQ(TurnsUntilFire(standard, 2), 2);
    EXPECT_EQ(TurnsUntilFire({.triggerEveryNTurns = 1, .firstTurnOffset = 1}, 7), 0);
    EXPECT_EQ(TurnsUntilFire({.firstTurnOffset = 40}, 0), 39);
    // Forty turns are looked at, so distances from 0 to 39 can be found. Turn 41 seen from turn 0
    // is a distance of 40, and the answer is -1 for nothing in sight.
    EXPECT_EQ(TurnsUntilFire({.firstTurnOffset = 41}, 0), -1);
}

TEST(RaidAbilitySchedule, APhaseScalesTheBaseStatsOfItsDifficulty) {
    // Hard has an attack of its own, and the phase's multiplier applies to that one: 2,000 times
    // 1.1 is 2,200, against 1,100 on Normal.
    const RaidBossDefinition boss{.attack = 1000, .defense = 5, .speed = 100, .hardAttack = 2000};
    const RaidPhase phase{.attackMultiplier = 1.1f, .defenseMultiplier = 0.5f, .speedMultiplier = 0};
    const BossStats normal = StatsForPhase(boss, phase, RaidDifficulty::Normal);
    EXPECT_EQ(normal.attack, 1100);
    EXPECT_EQ(normal.defense, 2);  // 2.5 rounds to even
    EXPECT_EQ(normal.speed, 1);    // a multiplier of 0 counts as 0.01
    EXPECT_EQ(StatsForPhase(boss, phase, RaidDifficulty::Hard).attack, 2200);
}

TEST(RaidAbilitySchedule, TheBossesBlowsAndTheirNames) {
    EXPECT_EQ(CinderburstDamage({.magnitude = 0.6f}, 1000), 600);
    // A magnitude of 0 does not make the blow harmless. It still deals a tenth of the attack.
    EXPECT_EQ(CinderburstDamage({.magnitude = 0}, 1000), 100);
    // Ten times the second number is added to the first: 50 + 20,000.
    EXPECT_EQ(UncounteredDevourDamage(50, 2000), 20'050);
    // Small values are lifted to a least amount, 0.01 to 0.05 here, and on the next line a
    // duration of 0 turns to 1.
    EXPECT_EQ(EmpowerMagnitude({.magnitude = 0.01f}), 0.05f);
    EXPECT_EQ(StatusTurns({.durationTurns = 0}), 1);
    EXPECT_EQ(CastName(RaidMechanic::InfernalExecution, true), "Raid:ExecutionCountered");
    EXPECT_EQ(CastName(RaidMechanic::InfernalExecution, false), "Raid:ExecutionUncountered");
    // The flag changes the name only for the execution. Other mechanics are named the same whether
    // it is set or not.
    EXPECT_EQ(CastName(RaidMechanic::EnrageAoE, true), "Raid:EnrageAoE");
}

TEST(RaidAbilityTexts, EachBodyEndsWithItsCadence) {
    EXPECT_EQ(
        RaidAbilityTexts::Body({.mechanic = RaidMechanic::HealBlock, .triggerEveryNTurns = 1, .durationTurns = 0}),
        "Seals ALL healing on your team for 1 turns.\n<color=#E6BE5C>Every 1 boss turn.</color>");
    // The text writes a lead of 0 as 1 turn. The search looks only for the ending, so the wording
    // before it can change without breaking this test.
    const std::string devour =
        RaidAbilityTexts::Body({.mechanic = RaidMechanic::InfernalExecution, .telegraphLeadTurns = 0});
    EXPECT_NE(devour.find("\nWarning: 1 boss turn(s).\n<color=#E6BE5C>Every 3 boss turns.</color>"), std::string::npos);
    EXPECT_EQ(RaidAbilityTexts::Title(RaidMechanic::CleanseSelf), "Purge Hexes");
    EXPECT_EQ(RaidAbilityTexts::Title(RaidMechanic::None), "None");
    // An ability without a mechanic has no description, so only the cadence of the default
    // interval is left.
    EXPECT_EQ(RaidAbilityTexts::Body({}), "<color=#E6BE5C>Every 3 boss turns.</color>");
    EXPECT_EQ(RaidAbilityTexts::DevourLine("Diza", true), "DEVOUR RESISTED — Diza holds!");
    EXPECT_EQ(RaidAbilityTexts::DevourLine("Diza", false), "Diza DEVOURED!");
}

TEST(RaidExecutionWindow, OnlyTheReadyHeroActingByHandInAnOpenWindowLandsABreak) {
    using enum RaidExecutionWindow::BreakVerdict;
    struct Case {
        bool open, byReadyActor, autoplay;
        RaidExecutionWindow::BreakVerdict verdict;
    };
    for (const Case& c : {Case{true, true, false, Stays}, Case{true, true, true, Shed}, Case{true, false, false, Shed},
                          Case{false, true, false, Shed}}) {
        // BreakSeen changes the window, so each case gets a fresh one. All three conditions must
        // hold at once for the break to stay, and each of the other cases spoils exactly one.
        RaidExecutionWindow window;
        window.Reset(c.open);
        EXPECT_EQ(window.BreakSeen(c.byReadyActor, c.autoplay), c.verdict) << c.open << c.byReadyActor << c.autoplay;
        EXPECT_EQ(window.BreakLanded(), c.verdict == Stays);
    }
}

TEST(RaidExecutionWindow, ALandedBreakStaysAndAMissedOneClosesTheWindow) {
    RaidExecutionWindow window;
    window.Reset(true);
    EXPECT_TRUE(window.AcceptsReadyActor());
    ASSERT_EQ(window.BreakSeen(true, false), RaidExecutionWindow::BreakVerdict::Stays);
    // The arguments would shed a break in a fresh window. Once one has landed the verdict no
    // longer depends on them.
    EXPECT_EQ(window.BreakSeen(false, true), RaidExecutionWindow::BreakVerdict::Stays);
    // ReadyActorActed reports whether the chance was missed. It returns false here because the
    // break had landed before the hero's action ended.
    EXPECT_FALSE(window.ReadyActorActed());
    EXPECT_FALSE(window.AcceptsReadyActor());

    window.Reset(true);
    // Here the ready hero acts without a break. That fails the window and closes it, so even a
    // break that meets all conditions is shed afterwards.
    EXPECT_TRUE(window.ReadyActorActed());
    EXPECT_TRUE(window.Failed() && window.FailedWithReadyBreak());
    EXPECT_FALSE(window.AcceptsReadyActor());
    EXPECT_EQ(window.BreakSeen(true, false), RaidExecutionWindow::BreakVerdict::Shed);
    // A reset clears the failure as well as the open state, so nothing carries over from one
    // execution to the next.
    window.Reset(false);
    EXPECT_FALSE(window.Failed() || window.IsOpen());
}

}  // namespace
}  // namespace qv
