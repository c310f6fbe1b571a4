/*
 * Plays fights through the shared battle fixture and checks the turn order, the blows landed, the
 * endings and the faults reported. A test sets up both sides, starts the battle, then steps time
 * by seconds, frames or actions and reads two lists kept by the fixture: hits, with entries such
 * as "H>E 10", and endings, with true for a win. Settings such as autoAttack are mostly made
 * before StartBattle; where one changes in mid-fight, that change is the point of the test. The
 * opening test calls the pressure formulas directly, without a battle.
 */
#include <gmock/gmock.h>

#include "base/time.h"
#include "support/test_battle.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using BattleLoop = BattleTest;

// A million health against blows of 1 means that 500 actions cannot kill anyone, so a fight
// between two such units is ended by the action cap or by pressure.
constexpr Stats kHarmless{.hp = 1'000'000, .attack = 1};

// The names are joined without a separator, so one-letter names are needed for the result to read
// as a sequence of turns.
std::string Names(const BattleUnits& units) {
    std::string names;
    for (const BattleUnitPtr& unit : units) names += unit->unitName;
    return names;
}

// Arena pressure starts at action 100 and campaign pressure at 200, and both grow by a step every
// 25 actions. A step adds 1% of maximum health to the least damage, rounded up: at action 230 the
// arena is on step six, 6% of 5001 is 300.06, hence 301. The floor stops at 8% in the arena and
// 10% in the campaign, as row 499 shows. Healing loses 15 points in a hundred per arena step and
// 10 per campaign step, down to zero.
TEST(BattlePressure, GrowsEveryTwentyFiveActions) {
    const struct {
        int action, arenaDamage, arenaHeal, campaignDamage, campaignHeal;
    } cases[] = {{99, 1, 100, 1, 100},    {100, 51, 85, 1, 100},  {175, 201, 40, 1, 100},
                 {230, 301, 10, 101, 80}, {250, 351, 0, 151, 70}, {499, 401, 0, 501, 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.action);
        EXPECT_EQ(BattleManager::ApplyArenaDirectDamagePressure(0, 5001, row.action), row.arenaDamage);
        EXPECT_EQ(BattleManager::ApplyArenaHealingPressure(100, row.action), row.arenaHeal);
        EXPECT_EQ(BattleManager::ApplyCampaignEnemyDirectDamagePressure(0, 5001, row.action), row.campaignDamage);
        EXPECT_EQ(BattleManager::ApplyCampaignPlayerHealingPressure(100, row.action), row.campaignHeal);
    }
}

// The preview is read before any step is taken and must match the actors then heard through
// OnTurnStart. The expected string also fixes the tie between a and x, which share a speed: the
// hero goes before the enemy.
TEST_F(BattleLoop, TheMeterDecidesWhoActsAsThePreviewForetold) {
    battle.autoAttack = true;
    battle.StartBattle(
        {Recruit(HeroWith("a", {.hp = 9999, .speed = 100})), Recruit(HeroWith("b", {.hp = 9999, .speed = 300}))},
        {MakeEnemy("x", {.hp = 9999, .speed = 100})});
    const std::string foretold = Names(battle.GetTurnOrderPreview(9));
    EXPECT_EQ(foretold, "bbaxbbaxb");

    std::string actors;
    battle.OnTurnStart.Subscribe(battle, [&](BattleUnit& unit) { actors += unit.unitName; });
    StepToAction(9);
    EXPECT_EQ(actors, foretold);
}

// The bonus passes over the leader: F goes from speed 100 to 110 and overtakes E at 108, while L
// stays at 105 and comes last. Health follows the same rule, 1200 for F and 1000 for L. The empty
// middle slot is dropped, so F is Hero(1) although it was passed third.
TEST_F(BattleLoop, TheLeaderRaisesTheOthersBeforeTheyLineUp) {
    HeroData leader = HeroWith("L", {.speed = 105});
    leader.leaderAbility = {.hpBonusPct = 0.2f, .speedBonusPct = 0.1f};
    battle.StartBattle({Recruit(leader), {}, Recruit(HeroWith("F"))}, {MakeEnemy("E", {.speed = 108})});
    EXPECT_EQ(Names(battle.turnOrder), "FEL");
    EXPECT_EQ(Hero(0).maxHP, 1000);
    EXPECT_EQ(Hero(1).currentHP, 1200);
}

// E has three turns. The first is lost to the stun, the second brings its single blow, and the
// third ends in death by burning before it can strike. Four blows of 10 and two burn ticks of 25
// leave 10 of its 100 health, which the third tick takes. The burn must therefore tick on the
// stunned turn too, and a death by burning must raise OnUnitDied once.
TEST_F(BattleLoop, AStunCostsOneTurnAndABurnCanEndTheFight) {
    battle.autoAttack = true;
    battle.StartBattle({Recruit(HeroWith("H", {.attack = 10}))},
                       {MakeEnemy("E", {.hp = 100, .attack = 5, .speed = 99})});
    Enemy().ApplyStatusEffect({.type = StatusEffectType::Stun, .turnsRemaining = 1});
    Enemy().ApplyStatusEffect(
        {.type = StatusEffectType::Burn, .magnitude = 1, .turnsRemaining = 5, .sourceAttack = 25});
    int deaths = 0;
    battle.OnUnitDied.Subscribe(battle, [&] { ++deaths; });
    EXPECT_TRUE(PlayOut());
    EXPECT_THAT(hits, ElementsAre("H>E 10", "H>E 10", "H>E 10", "E>H 5", "H>E 10"));
    EXPECT_EQ(deaths, 1);
}

TEST_F(BattleLoop, EachWaveEndsOnceAfterItsGraceAndHeroesKeepTheirWounds) {
    battle.autoAttack = true;
    battle.speedMultiplier = 2;
    // The size check lets the first ending alone start another wave. It relies on the fixture
    // having recorded the ending before this listener runs.
    battle.OnBattleEnded.Subscribe(battle, [&] {
        if (endings.size() == 1) battle.StartNextWave({MakeEnemy("B", {.hp = 100, .speed = 200})});
    });
    battle.StartBattle({Recruit(HeroWith("H"))}, {MakeEnemy("A", {.hp = 100, .speed = 101})});
    ASSERT_TRUE(StepUntil([&] { return battle.IsOver(); }));
    // IsOver turns true when the wave is decided, but the ending is announced only after a grace
    // period. The expected half second is measured at speed 2, so the multiplier shortens this
    // wait as well.
    const Stopwatch grace;
    EXPECT_TRUE(PlayOut());
    EXPECT_NEAR(grace.ElapsedSeconds(), 0.5, 0.04);

    // The long wait plays the second wave and leaves time for a surplus ending to show up in the
    // list.
    StepSeconds(20);
    EXPECT_THAT(endings, ElementsAre(true, true));
    EXPECT_THAT(hits, ElementsAre("A>H 100", "A>H 100", "H>A 100", "B>H 100", "B>H 100", "H>B 100"));
    // Two blows of 100 in each wave add up to 400, so the hero is not healed between waves.
    EXPECT_EQ(Hero().currentHP, 600);
}

// Reaching 500 actions counts as a defeat even though the hero is still alive. The high speed
// multiplier keeps the simulated time short.
TEST_F(BattleLoop, AnEndlessFightIsLostAtTheActionCap) {
    const TrackedEvents events;
    battle.autoAttack = true;
    battle.speedMultiplier = 100;
    battle.StartBattle({Recruit(HeroWith("H", kHarmless))}, {MakeEnemy("E", kHarmless)});
    EXPECT_FALSE(PlayOut());
    EXPECT_TRUE(Hero().IsAlive());
    EXPECT_EQ(events.Last("battle_turn_cap")["actions"], 500);
    EXPECT_EQ(test::TimesLogged("[BattleManager] Combat action cap reached; resolving as defeat."), 1);
}

// From action 200 the enemy's blows take at least 1% of a million, then 2%, 3% and 4% in steps of
// 25 actions. If turns alternate, about 12 blows per step add up to more than 100% before action
// 300. The hero's own blows stay at 1, so the enemy loses fewer than 250 points.
TEST_F(BattleLoop, CampaignPressureFallsOnTheHeroesAlone) {
    battle.autoAttack = true;
    battle.speedMultiplier = 100;
    battle.StartBattle({Recruit(HeroWith("H", kHarmless))}, {MakeEnemy("E", kHarmless)},
                       {.campaignPressureEnabled = true});
    EXPECT_FALSE(PlayOut());
    EXPECT_FALSE(Hero().IsAlive());
    EXPECT_GT(battle.TurnCount(), 200);
    EXPECT_GT(Enemy().currentHP, kHarmless.hp - 250);
}

// The throwing listener is subscribed first, so the second one is heard only if the exception is
// caught per listener and not around the whole event. One blow of 100 kills the enemy with 50
// health, which is why the count is exactly 1.
TEST_F(BattleLoop, AFaultyListenerIsReportedAndTheFightGoesOn) {
    const TrackedEvents events;
    ExpectError("battle loop fault at on_attack_presentation: runtime_error — no view");
    int heardAfter = 0;
    battle.OnAttack.Subscribe(battle, [] { throw std::runtime_error("no view"); });
    battle.OnAttack.Subscribe(battle, [&] { ++heardAfter; });
    battle.autoAttack = true;
    battle.StartBattle({Recruit(HeroWith("H"))}, {MakeEnemy("E", {.hp = 50})});
    EXPECT_TRUE(PlayOut());
    EXPECT_EQ(heardAfter, 1);
    EXPECT_EQ(events.Last("battle_loop_fault")["where"], "on_attack_presentation");
}

// The abort arrives from a listener that the loop itself is calling, at the start of the fast
// enemy's turn. The loop must then drop that turn without a blow, and the ten seconds that follow
// must not add a second ending.
TEST_F(BattleLoop, AnAbortFromInsideTheLoopEndsInOneDefeat) {
    ExpectError("client_abort_wave_views_missing: n/a");
    battle.OnTurnStart.Subscribe(battle, [&] { battle.AbortBattleForClientFault("wave_views_missing"); });
    battle.StartBattle({Recruit(HeroWith("H"))}, {MakeEnemy("E", {.speed = 200})});
    StepSeconds(10);
    EXPECT_THAT(endings, ElementsAre(false));
    EXPECT_TRUE(hits.empty());
}

// The hero has 1 health, so the blow pending in the enemy's turn would turn the forced victory
// into a defeat if it still landed.
TEST_F(BattleLoop, NoBlowLandsAfterAForcedEnd) {
    battle.StartBattle({Recruit(HeroWith("H", {.hp = 1}))}, {MakeEnemy("E", {.speed = 200})});
    ASSERT_TRUE(StepUntil([&] { return battle.currentState == BattleState::EnemyTurn; }));
    battle.ForceEndBattle(true);
    EXPECT_TRUE(PlayOut());
}

// The flag is changed while the loop is already waiting for input, and a single frame is enough
// for the blow. The wait must therefore look at autoAttack again as it goes on, not just when the
// turn begins.
TEST_F(BattleLoop, AManualTurnWaitsUntilAutomaticPlayIsSwitchedOn) {
    battle.StartBattle({Recruit(HeroWith("H"))}, {MakeEnemy("E")});
    StepSeconds(20);
    EXPECT_TRUE(hits.empty());
    battle.autoAttack = true;
    StepFrames(1);
    EXPECT_THAT(hits, ElementsAre("H>E 100"));
}

// A turn can be claimed once, so the second claim fails. Since nobody acts on the claim, the loop
// has to count the turn as done by itself, without a blow, and reports the intervention as a
// stall.
TEST_F(BattleLoop, AClaimedTurnThatNeverResolvesIsSettledWithoutReplay) {
    const TrackedEvents events;
    battle.StartBattle({Recruit(HeroWith("H"))}, {MakeEnemy("E")});
    AwaitInput();
    EXPECT_TRUE(battle.TryConsumePlayerTurn());
    EXPECT_FALSE(battle.TryConsumePlayerTurn());
    StepToAction(1);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(events.Last("battle_stall")["intervention"], "loop_revisit");
}

// With no skills and no enemies the hero has nothing to use and nobody to hit. The turn must still
// be counted, or the loop would stay on it for ever.
TEST_F(BattleLoop, AnAutomaticTurnWithNothingToDoMovesOn) {
    const TrackedEvents events;
    battle.autoAttack = true;
    HeroData unskilled = HeroWith("H");
    unskilled.skills.clear();
    battle.StartBattle({Recruit(unskilled)}, {});
    StepToAction(1);
    EXPECT_EQ(events.Last("battle_stall")["phase"], "auto_turn_resolved");
}

TEST_F(BattleLoop, TheArenaRefusesTeamsThatAreNotAuthoritative) {
    const BattleUnitPtr attacker = MakeArenaUnit(HeroWith("A"), true);
    const BattleUnitPtr defender = MakeArenaUnit(HeroWith("D"), false);
    // Size is checked before state: the second row holds the same unit four times, yet the fault
    // named is the team size. The later rows break the state rule with a repeated unit, the
    // attacker standing as its own defender, and a unit not built for the arena.
    const std::pair<BattleUnits, const char*> cases[] = {{{}, "team size"},
                                                         {BattleUnits(4, defender), "team size"},
                                                         {{defender, defender}, "unit state"},
                                                         {{attacker}, "unit state"},
                                                         {{MakeEnemy("E")}, "unit state"}};
    for (const auto& [defenders, fault] : cases) {
        std::string error;
        EXPECT_FALSE(battle.TryStartArenaBattle({attacker}, defenders, {}, error));
        EXPECT_EQ(error, fmt::format("Authoritative Arena {} is invalid.", fault));
    }
    EXPECT_EQ(battle.currentState, BattleState::Setup);
}

// The leader's 100% health bonus is not applied in the arena, so B keeps 900. The taunt overrides
// both the player's choice of Weak and automatic play, which would otherwise have Weak with its
// 200 health to go for. Tank then strikes B, whose 900 is below A's 1000.
TEST_F(BattleLoop, InTheArenaTauntBindsThePlayerAndDefendersHuntTheWeakest) {
    HeroData leader = HeroWith("A", {.speed = 102});
    leader.leaderAbility.hpBonusPct = 1;
    std::string error;
    ASSERT_TRUE(battle.TryStartArenaBattle(
        {MakeArenaUnit(leader, true), MakeArenaUnit(HeroWith("B", {.hp = 900, .speed = 1}), true)},
        {MakeArenaUnit(HeroWith("Weak", {.hp = 200, .speed = 1}), false), MakeArenaUnit(HeroWith("Tank"), false)}, {},
        error));
    EXPECT_EQ(Hero(1).maxHP, 900);

    Enemy(1).ApplyStatusEffect({.type = StatusEffectType::Taunt, .turnsRemaining = 5});
    AwaitInput();
    battle.SelectTarget(battle.enemyUnits[0]);
    EXPECT_EQ(battle.SelectedTarget(), battle.enemyUnits[1]);
    battle.autoAttack = true;
    StepToAction(3);
    EXPECT_THAT(hits, ElementsAre("A>Tank 100", "A>Tank 100", "Tank>B 100"));
}

TEST_F(BattleLoop, AStunnedHeroTakesNoOrderAfterAnAutomaticTurn) {
    battle.autoAttack = true;
    battle.StartBattle({Recruit(HeroWith("A", {.speed = 103})), Recruit(HeroWith("B", {.speed = 102})),
                        Recruit(HeroWith("C", {.speed = 101}))},
                       {MakeEnemy("E", {.speed = 1})});
    StepToAction(1);
    for (const int hero : {1, 2}) Hero(hero).ApplyStatusEffect({.type = StatusEffectType::Stun, .turnsRemaining = 1});
    // The condition also acts: at each check it clicks the basic skill if the active hero is
    // stunned. A click that got through would add a blow by B or C to the list.
    ASSERT_TRUE(StepUntil([&] {
        if (battle.GetActiveUnit()->IsStunned()) bar.OnSkillClicked(0);
        return !Hero(2).IsStunned();
    }));
    EXPECT_THAT(hits, testing::Each(testing::StartsWith("A>")));
}

// The first battle is replaced while Ghost's blow is pending. Its loop must neither land that blow
// nor add to the new battle's turn count, which stays at 0 because New waits for input and E is
// very slow.
TEST_F(BattleLoop, ANewBattleSilencesTheOldOnesLoop) {
    battle.StartBattle({Recruit(HeroWith("Old"))}, {MakeEnemy("Ghost", {.speed = 200})});
    ASSERT_TRUE(StepUntil([&] { return battle.currentState == BattleState::EnemyTurn; }));
    battle.StartBattle({Recruit(HeroWith("New"))}, {MakeEnemy("E", {.speed = 1})});
    StepSeconds(5);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(battle.TurnCount(), 0);
}

// At action 225 the damage floor is 6% of 1000, or 60, while a heal of 500 is cut to 50, so the
// healers begin to lose ground. Two duels in a row must give the same list of blows, which fails
// if chance or state left over from the first one gets into the second.
TEST_F(BattleLoop, ArenaPressureDecidesADuelOfHealersTheSameWayEveryTime) {
    const SkillData mend{
        .targetType = TargetType::Self, .damageMultiplier = 0, .healMultiplier = 0.5f, .cooldownTurns = 2};
    const HeroData healer = HeroWith("Healer", {.hp = 1000, .attack = 1}, {mend});
    battle.autoAttack = true;
    battle.speedMultiplier = 100;
    const auto duel = [&] {
        std::string error;
        EXPECT_TRUE(
            battle.TryStartArenaBattle({MakeArenaUnit(healer, true)}, {MakeArenaUnit(healer, false)}, {}, error));
        PlayOut();
        // Hands the recorded blows over and empties the list, so that the next duel starts with a
        // clean record.
        return std::exchange(hits, {});
    };
    const std::vector<std::string> first = duel();
    EXPECT_NE(Hero().IsAlive(), Enemy().IsAlive());
    EXPECT_GT(battle.TurnCount(), 225) << "until then their heals outweigh the damage floor";
    EXPECT_EQ(duel(), first);
}

// Outside raid mode the encounter's Fire replaces the boss's own Wind: Water deals 100 × 1.25 =
// 125 and takes 100 × 2 × 0.85 = 170.
TEST_F(BattleLoop, TheEncounterNamesTheBossElementButARaidBossBringsItsOwn) {
    HeroData water = HeroWith("Tide");
    water.element = Element::Water;
    const BattleUnitPtr boss = MakeEnemy("Boss");
    boss->isBoss = true;
    boss->enemyElement = Element::Wind;
    battle.StartBattle({Recruit(water)}, {boss}, {.bossElement = Element::Fire, .bossDamageMultiplier = 2});
    EXPECT_EQ(boss->TakeDamage(100, Hero()), 125);
    EXPECT_EQ(Hero().TakeDamage(100, *boss), 170);

    // The mode is switched in mid-battle and counts from the next hit. The boss's own element now
    // applies, Wind being neutral to Water, and the encounter's damage multiplier of 2 is left
    // out, hence 85 and not 170 once the boss is Fire.
    battle.raidMode = true;
    EXPECT_EQ(boss->TakeDamage(100, Hero()), 100);
    boss->enemyElement = Element::Fire;
    EXPECT_EQ(Hero().TakeDamage(100, *boss), 85);
}

}  // namespace
}  // namespace qv::test
