/*
 * Checks what skills do and who gets hit, for heroes under manual control, for automatic play and
 * for enemies. Manual tests go through the skill bar: Use waits for the hero's turn and clicks a
 * slot, where slot 0 is the basic attack and the hero's listed skills follow from 1. The tests of
 * automatic choice and enemy targeting call the deciding functions directly on units without a
 * running battle. Units given kIdle are too slow to act, so the recorded hits come from the unit
 * being tested.
 */
#include <gmock/gmock.h>

#include "battle/rules/fight/fight_chance.h"
#include "battle/rules/fight/skill_choice.h"
#include "battle/rules/fight/targeting.h"
#include "support/builders.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"
#include "support/test_battle.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv::test {
namespace {

using enum StatusEffectType;
using testing::ElementsAre;
using HeroSkills = BattleTest;
using EnemyTurns = BattleTest;

constexpr Stats kIdle{.speed = 1};
// Heals a fifth of maximum health, so a unit with 1000 regains 200, and does no damage.
const SkillData kMend{.targetType = TargetType::SingleAlly, .damageMultiplier = 0, .healMultiplier = 0.2f};

// At level 5 the skill deals half as much again: 101 × 1.5 × 1.5 = 227.25, which gives 227. The
// cooldown drops from 3 to 2. The second Use(1) meets a skill still cooling down and lands
// nothing, and after one basic attack the skill is ready again.
TEST_F(HeroSkills, ThePlayersSkillLevelScalesDamageAndShortensTheCooldown) {
    const OwnedHero hero = Recruit(HeroWith("H", {.attack = 101}, {{.damageMultiplier = 1.5f, .cooldownTurns = 3}}));
    const auto profile = MakeProfile({hero.data->name});
    profile->SetSkillLevel(hero.data->name, 1, 5);
    SignIn(std::make_shared<ScriptedBackend>(), profile);
    battle.StartBattle({hero}, {MakeEnemy("E", kIdle)});

    Use(1);
    Use(1);
    EXPECT_EQ(bar.GetSlot(1)->cooldownRemaining, 1);
    EXPECT_EQ(bar.GetSlot(1)->fullCooldown, 2);
    EXPECT_FALSE(bar.GetSlot(2));
    Use(0);
    Use(1);
    EXPECT_THAT(hits, ElementsAre("H>E 227", "H>E 101", "H>E 227"));
}

TEST_F(HeroSkills, AHitGoesToTheSelectedEnemyOrElseTheWeakest) {
    battle.StartBattle({Recruit(HeroWith("H"))},
                       {MakeEnemy("Big", kIdle), MakeEnemy("Small", {.hp = 500, .speed = 1})});
    AwaitInput();
    battle.SelectTarget(battle.enemyUnits[0]);
    bar.OnSkillClicked(0);
    // A second click in the same turn must do nothing. The first blow has also used up the
    // selection, so the next turn falls back on Small, with 500 health.
    bar.OnSkillClicked(0);
    EXPECT_FALSE(battle.SelectedTarget());
    Use(0);
    EXPECT_THAT(hits, ElementsAre("H>Big 100", "H>Small 100"));
}

TEST_F(HeroSkills, AnAreaSkillHitsEveryoneInStrikesAndASelfBuffKeepsItsFullLength) {
    const SkillData storm{
        .targetType = TargetType::AllEnemies, .hitCount = 3, .targetEffect = Burn, .selfOrAllyEffect = AttackUp};
    std::vector<int> packets;
    battle.OnAttack.Subscribe(battle, [&](BattleUnit& attacker, BattleUnit& target, int) {
        // The sequence can be taken once per attack, so the second request comes back empty.
        packets = battle.TryConsumeAttackPresentationSequence(attacker, target).value().damagePackets;
        EXPECT_FALSE(battle.TryConsumeAttackPresentationSequence(attacker, target));
    });
    battle.StartBattle({Recruit(HeroWith("H", {}, {storm}))}, {MakeEnemy("A", kIdle), MakeEnemy("B", kIdle)});
    Use(1);
    EXPECT_THAT(hits, ElementsAre("H>A 100", "H>B 100"));
    // The 100 damage is split over three strikes and the remainder goes to the last, so the parts
    // add up to the full amount.
    EXPECT_THAT(packets, ElementsAre(33, 33, 34));
    // The burn records an attack of 100 and the blows deal 100, so the skill's own 40% raise does
    // not count for the cast that brings it. The raise still has both its turns after the caster's
    // turn has ended.
    EXPECT_EQ(Enemy(1).statusEffects.at(0).sourceAttack, 100);
    EXPECT_EQ(Hero().statusEffects.at(0).turnsRemaining, 2);
    EXPECT_EQ(Hero().EffectiveAttack(), 140);
}

// Using the skill opens a targeting mode and does not spend the turn. Taps on an enemy or a dead
// ally are refused and leave the mode open, so it is reported once as on and once as off. The
// accepted tap heals 100 to 300 and ends the turn.
TEST_F(HeroSkills, ASingleAllySkillWaitsForATapOnALivingAlly) {
    std::vector<bool> modes;
    bar.OnHealTargetingModeChanged.Subscribe(bar, [&](bool awaiting) { modes.push_back(awaiting); });
    battle.StartBattle(
        {Recruit(HeroWith("H", {}, {kMend})), Recruit(HeroWith("Hurt", kIdle)), Recruit(HeroWith("Dead", kIdle))},
        {MakeEnemy("E", kIdle)});
    Hero(1).currentHP = 100;
    Hero(2).currentHP = 0;
    Use(1);
    EXPECT_EQ(bar.TargetingHint(), "Tap an ally to heal");
    EXPECT_FALSE(bar.TryUseSkillOnAlly(battle.enemyUnits[0]));
    EXPECT_FALSE(bar.TryUseSkillOnAlly(battle.playerUnits[2]));
    EXPECT_EQ(battle.TurnCount(), 0);

    EXPECT_TRUE(bar.TryUseSkillOnAlly(battle.playerUnits[1]));
    EXPECT_EQ(Hero(1).currentHP, 300);
    EXPECT_EQ(battle.TurnCount(), 1);
    EXPECT_THAT(modes, ElementsAre(true, false));
}

// Two heals of 200 bring the ally from 500 to 900. One of the three actions goes to an attack, as
// at 900 the ally no longer counts as hurt enough.
TEST_F(HeroSkills, AutomaticPlayHealsTheMostWoundedOnlyWhileSomeoneIsHurt) {
    battle.autoAttack = true;
    battle.StartBattle({Recruit(HeroWith("H", {}, {kMend})), Recruit(HeroWith("Hurt", kIdle))},
                       {MakeEnemy("E", kIdle)});
    Hero(1).currentHP = 500;
    StepToAction(3);
    EXPECT_EQ(Hero(1).currentHP, 900);
    EXPECT_THAT(hits, ElementsAre("H>E 100"));
}

// Taunting alone protects nobody, and a running taunt needs no renewal, so in both cases the
// choice falls on the other skill.
TEST(Autoplay, DuzororTauntsOnlyForSomeone) {
    const SkillData taunt{.targetType = TargetType::Self, .damageMultiplier = 0, .selfOrAllyEffect = Taunt};
    const auto duzoror = MakeArenaUnit(HeroWith("duzoror", {}, {taunt, {}}), true);
    const BattleUnits squad{duzoror, MakeArenaUnit(HeroWith("Diza"), true)};
    EXPECT_EQ(ChooseAutoplaySkill(*duzoror, {duzoror}), 2);
    EXPECT_EQ(ChooseAutoplaySkill(*duzoror, squad), 1);
    duzoror->ApplyStatusEffect({.type = Taunt, .turnsRemaining = 1});
    EXPECT_EQ(ChooseAutoplaySkill(*duzoror, squad), 2);
}

// Slot 1 is the shield and slot 2 the heal. At 500 the heal comes first, at 900 the shield does,
// and a shield already up leaves the heal, or the basic attack once health is at 950. Under a heal
// block the heal is passed over even at 100 health. The last row shows that this thrift is tied to
// the hero's name, as another hero with the same skills heals at 950.
TEST(Autoplay, SerenSpendsHerShieldAndBlessingOnlyWhenTheyHelp) {
    const SkillData aegis{.targetType = TargetType::AllAllies, .damageMultiplier = 0, .selfOrAllyEffect = Shield};
    const SkillData radiant{
        .targetType = TargetType::AllAllies, .healMultiplier = 0.2f, .selfOrAllyEffect = HealOverTime};
    const struct {
        const char* hero;
        int health;
        StatusEffectType status;
        int expected;
    } cases[] = {{"Seren", 500, None, 2},   {"Seren", 900, None, 1},      {"Seren", 900, Shield, 2},
                 {"Seren", 950, Shield, 0}, {"Seren", 100, HealBlock, 1}, {"Aeryn", 950, Shield, 2}};
    for (const auto& [name, health, status, expected] : cases) {
        const auto hero = MakeArenaUnit(HeroWith(name, {}, {aegis, radiant}), true);
        hero->currentHP = health;
        hero->ApplyStatusEffect({.type = status, .magnitude = 0.1f, .turnsRemaining = 1});
        EXPECT_EQ(ChooseAutoplaySkill(*hero, {hero}), expected) << name << health << ToString(status);
    }
}

// An attack of 500 leaves Fragile 1 of its 501 health, but kills Killable exactly, since half its
// defence of 200 comes off and 400 remain. Twenty picks from one chance source show that a certain
// kill does not depend on the roll.
TEST(EnemyTargeting, TauntComesBeforeAKillAndAKillBeforeAllElse) {
    const auto enemy = MakeEnemy("E", {.attack = 500});
    const BattleUnits heroes{MakeEnemy("Fragile", {.hp = 2000}), MakeEnemy("Killable", {.hp = 400, .defense = 200}),
                             MakeEnemy("Tank", {.hp = 9000})};
    heroes[0]->currentHP = 501;
    FightChance chance(7);
    for (int roll = 0; roll < 20; ++roll) EXPECT_EQ(PickEnemyTarget(*enemy, heroes, chance), heroes[1]);
    heroes[2]->ApplyStatusEffect({.type = Taunt, .turnsRemaining = 1});
    EXPECT_EQ(PickEnemyTarget(*enemy, heroes, chance), heroes[2]);
}

// The cast opens the fight and counts as the first of the three cooldown turns, so two plain
// attacks follow before the next cast on turn four.
TEST_F(EnemyTurns, ASkillIsReadyAgainOnTheThirdTurnAfterItsCast) {
    battle.StartBattle({Recruit(HeroWith("H", {.hp = 9999, .speed = 1}))},
                       {MakeEnemy("E", {}, {{.damageMultiplier = 2, .cooldownTurns = 3}})});
    StepToAction(4);
    EXPECT_THAT(hits, ElementsAre("E>H 200", "E>H 100", "E>H 100", "E>H 200"));
}

// An enemy's area skill appears once in the hits, for its first target, unlike a hero's, which is
// listed per target. A damage multiplier of 0 still costs each hero 1 health, and the stun reaches
// the second hero as well.
TEST_F(EnemyTurns, AnAreaSkillRaisesOneAttackButReachesEveryHero) {
    const SkillData howl{.targetType = TargetType::AllEnemies, .damageMultiplier = 0, .targetEffect = Stun};
    battle.StartBattle({Recruit(HeroWith("A", kIdle)), Recruit(HeroWith("B", kIdle))}, {MakeEnemy("E", {}, {howl})});
    StepToAction(1);
    EXPECT_THAT(hits, ElementsAre("E>A 1"));
    EXPECT_EQ(Hero(1).currentHP, 999);
    EXPECT_TRUE(Hero(1).IsStunned());
}

// The healer is wounded too, at 600, but the ally at 500 is worse off and gets both the 200 health
// and the raised defence. The cast replaces the attack, so no hit is recorded.
TEST_F(EnemyTurns, AHealerMendsAndBuffsItsMostWoundedAlly) {
    SkillData blessing = kMend;
    blessing.selfOrAllyEffect = DefenseUp;
    battle.StartBattle({Recruit(HeroWith("H", kIdle))},
                       {MakeEnemy("Healer", {}, {blessing}), MakeEnemy("Hurt", kIdle)});
    Enemy(0).currentHP = 600;
    Enemy(1).currentHP = 500;
    StepToAction(1);
    EXPECT_EQ(Enemy(1).currentHP, 700);
    EXPECT_TRUE(Enemy(1).HasStatus(DefenseUp));
    EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace qv::test
