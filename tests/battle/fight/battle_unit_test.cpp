/*
 * Checks the arithmetic of a single unit: damage, healing, shields, critical hits, elements, stat
 * limits and status effects. Most tests build a unit with MakeEnemy, call its methods directly and
 * compare the returned numbers, so no battle loop runs. A hit leaves its details in lastHit fields
 * on the unit that was struck, and these describe the latest hit. Where a test plays turns by
 * hand, it calls TickStatusEffects before TickStatusDurations, so that an effect works once more
 * before its turn is taken off.
 */
#include <gmock/gmock.h>

#include "battle/rules/element_matrix.h"
#include "battle/rules/fight/fight.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "support/builders.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"
#include "support/test_battle.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

using enum StatusEffectType;

// Without a source attack a burn is reckoned from the attack of the unit that bears it, as the
// burn test below relies on.
ActiveStatusEffect Effect(StatusEffectType type, float magnitude, int turns, int sourceAttack = 0) {
    return {.type = type, .magnitude = magnitude, .turnsRemaining = turns, .sourceAttack = sourceAttack};
}

// A poor matchup is not punished: Fire against Water gives 1 both ways. Dark has a small edge over
// Water, 1.1 dealt and 0.95 taken, and a full one over Dark itself. An element outside the enum
// counts as neutral and does not fail.
TEST(ElementMatrix, Matchups) {
    using enum Element;
    const struct {
        Element hero, boss;
        float dealt, taken;
    } cases[] = {{Water, Fire, 1.25f, 0.85f}, {Fire, Wind, 1.25f, 0.85f}, {Wind, Water, 1.25f, 0.85f},
                 {Fire, Water, 1, 1},         {Dark, Water, 1.1f, 0.95f}, {Light, Dark, 1.25f, 0.85f},
                 {Dark, Dark, 1.25f, 0.85f},  {Water, Dark, 1, 1},        {Light, Earth, 1, 1},
                 {Earth, Earth, 1, 1},        {Light, Element{9}, 1, 1}};
    for (const auto& [hero, boss, dealt, taken] : cases) {
        SCOPED_TRACE(fmt::format("{} against {}", hero, boss));
        EXPECT_EQ(ElementMatrix::GetHeroDamageDealtMultiplier(hero, boss), dealt);
        EXPECT_EQ(ElementMatrix::GetHeroDamageTakenMultiplier(hero, boss), taken);
    }
    EXPECT_EQ(ElementMatrix::GetDisplayName(Wind), "Storm");
    EXPECT_EQ(ElementMatrix::GetDisplayName(Element{9}), "Neutral");
}

// Half of 31 counts as 15, so 40 becomes 25, and 10 would fall below zero but is raised to 1, as
// is the most negative int. The three hits leave 100 - 1 - 25 - 1 = 73, and the blow of 5000
// returns those 73, the health really lost.
TEST(BattleUnit, HalfTheDefenceComesOffButAHitAlwaysHurts) {
    const auto unit = MakeEnemy("Wall", {.hp = 100, .defense = 31});
    EXPECT_EQ(unit->TakeDamage(10), 1);
    EXPECT_EQ(unit->TakeDamage(40), 25);
    EXPECT_EQ(unit->TakeDamage(std::numeric_limits<int>::min()), 1);
    EXPECT_EQ(unit->Heal(-50), 0);
    EXPECT_EQ(unit->TakeDamage(5000), 73);
    EXPECT_EQ(unit->Heal(50), 0) << "the dead stay dead";
}

// The first hit leaves 30.4 of the shield, which absorbs a whole 31 of the next 100, so 69 get
// through. A fully absorbed hit returns 0, without the usual minimum of 1. The spent shield stays
// in the list until the next duration tick, which removes it although it had turns left.
TEST(BattleUnit, AShieldTakesWholePointsAndGoesWithTheNextTick) {
    const auto unit = MakeEnemy("Knight");
    unit->ApplyStatusEffect({.type = Shield, .turnsRemaining = 3, .shieldHpRemaining = 40.4f});
    EXPECT_EQ(unit->TakeDamage(10), 0);
    EXPECT_EQ(unit->TakeDamage(100), 69);
    EXPECT_EQ(unit->lastHitShieldAbsorbed, 31);
    EXPECT_EQ(unit->TotalShieldHP(), 0);
    unit->TickStatusDurations();
    EXPECT_TRUE(unit->statusEffects.empty());
}

TEST(BattleUnit, CriticalHitsAndLifeStealRoundHalfToEven) {
    const auto attacker = MakeEnemy("Rogue");
    const auto target = MakeEnemy("Dummy");
    // Starting at 1 health leaves room for the stolen health to be added.
    attacker->currentHP = 1;
    attacker->lifeStealPct = 0.5f;
    // Half of 5 is 2.5 and goes to 2, half of 7 is 3.5 and goes to 4, and half of 1 goes to 0. The
    // attacker thus ends on 1 + 6 = 7.
    for (const auto& [damage, stolen] : {std::pair{5, 2}, {7, 4}, {1, 0}}) {
        target->TakeDamage(damage, *attacker);
        EXPECT_EQ(target->lastHitLifeStealHealed, stolen);
    }
    EXPECT_EQ(attacker->currentHP, 7);

    attacker->critChancePct = 1;
    // A critical hit multiplies by 1.5, and 4.5 is rounded to the even 4.
    EXPECT_EQ(target->TakeDamage(3, *attacker), 4);
    EXPECT_TRUE(target->lastHitWasCrit);
}

TEST(BattleUnit, ElementsCountOnlyBetweenAHeroAndABoss) {
    HeroData water = HeroWith("Tide"), light = HeroWith("Dawn");
    water.element = Element::Water;
    light.element = Element::Light;
    BattleUnit counter(water, 1, true, 1), gloam(light, 1, true, 1);
    const auto boss = MakeEnemy("Boss"), minion = MakeEnemy("Minion");
    boss->isBoss = true;
    Fight fight;
    // The battle starts with an empty hero list, so the two heroes have to join the fight by hand
    // before its boss element can count for them.
    fight.StartBattle({}, {boss, minion}, {.bossElement = Element::Fire});
    counter.JoinFight(&fight);
    gloam.JoinFight(&fight);

    // Both products end in a half and go to the even number: 12.5 to 12 and 17.5 to 18. The lesser
    // edge of 1.1 and 0.95 sets flags of its own and not the effective one. Against the minion,
    // which is not a boss, both directions stay at 100.
    EXPECT_EQ(boss->TakeDamage(10, counter), 12);
    EXPECT_EQ(boss->TakeDamage(14, counter), 18);
    EXPECT_TRUE(boss->lastHitWasEffective);
    EXPECT_EQ(boss->TakeDamage(100, gloam), 110);
    EXPECT_TRUE(boss->lastHitWasGloamBoost && !boss->lastHitWasEffective);
    EXPECT_EQ(counter.TakeDamage(100, *boss), 85);
    EXPECT_TRUE(counter.lastHitWasResisted);
    EXPECT_EQ(gloam.TakeDamage(100, *boss), 95);
    EXPECT_TRUE(gloam.lastHitWasGloamGuard);
    EXPECT_EQ(minion->TakeDamage(100, counter), 100);
    EXPECT_EQ(counter.TakeDamage(100, *minion), 100);
}

// Level 150 is cut to 120 and star 0 counts as 1. A skill level of 9 is cut to 5, and the second
// entry of the list is not kept.
TEST(BattleUnit, BadNumbersAreBroughtIntoRange) {
    const HeroData hero = HeroWith("Diza");
    BattleUnit unit(hero, 150, true, 0);
    EXPECT_EQ(unit.level, 120);
    EXPECT_EQ(unit.maxHP, hero.GetHP(120, 1));
    unit.SetCombatAbilityLevels({9, 2}, 0);
    EXPECT_THAT(unit.GetCombatSkillLevelsSnapshot(), testing::ElementsAre(5));

    BattleUnit plain("Plain", 15, -3, 2'000'000'000, 100, false);
    // The bonuses are in basis points: 15 × 1.5 = 22.5 gives 22, the negative attack ends at 0,
    // the doubled defence stops at the largest int instead of overflowing, and a negative speed
    // bonus is ignored.
    plain.ApplyBasisPointStatBonuses(5000, 100, 10000, -500);
    EXPECT_EQ((std::array{plain.currentHP, plain.attack, plain.defense, plain.speed}),
              (std::array{22, 0, std::numeric_limits<int>::max(), 100}));
    // NaN counts as no bonus, and the speed bonus of 50 is held to 10, so 100 becomes 100 × 11 =
    // 1100.
    plain.ApplyPercentStatBonuses(NAN, 0, 0, 50);
    EXPECT_EQ(plain.maxHP, 22);
    EXPECT_EQ(plain.speed, 1100);
}

// Gear counts only when the unit is on the player's side and a profile is passed in. Being signed
// in with that profile is not enough, as the last line shows.
TEST(BattleUnit, OnlyThePlayersSideWearsItsGear) {
    const HeroData& hero = *InstallHeroes({HeroWith("Diza")}).front();
    const auto profile = MakeProfile({hero.name});
    profile->ownedGear.push_back(MakeGear("gloves", GearSlot::Gloves, GearStatType::Attack, 12));
    profile->EquipGear(hero.name, "gloves");
    SignIn(std::make_shared<ScriptedBackend>(), profile);

    EXPECT_EQ(BattleUnit(hero, 1, true, 1, profile.get()).attack, 112);
    EXPECT_EQ(BattleUnit(hero, 1, false, 1, profile.get()).attack, 100);
    EXPECT_EQ(BattleUnit(hero, 1, true, 1).attack, 100);
}

// A reduction stops at 95% and a duration at 50 turns. Raises stop at 150% and are added to
// reductions before multiplying: 1000 × (1 + 1.5 - 0.95) = 1550. A shield without its own amount
// takes a share of maximum health, and no shield exceeds twice that health, so 5000 becomes 2000.
TEST(StatusEffects, AreCappedAndShiftTheStats) {
    const auto unit = MakeEnemy("Knight", {.defense = 1000});
    unit->ApplyStatusEffect(Effect(DefenseDown, 1, 60));
    EXPECT_EQ(unit->statusEffects[0].FormatDescription(), "Defense -95% for 50 turns");
    EXPECT_EQ(unit->EffectiveDefense(), 50);
    unit->ApplyStatusEffect(Effect(DefenseUp, 2, 1));
    EXPECT_EQ(unit->EffectiveDefense(), 1550);
    unit->ApplyStatusEffect(Effect(Shield, 0.3f, 1));
    EXPECT_FLOAT_EQ(unit->TotalShieldHP(), 300);
    unit->ApplyStatusEffect({.type = Shield, .magnitude = 1, .turnsRemaining = 1, .shieldHpRemaining = 5000});
    EXPECT_EQ(unit->TotalShieldHP(), 2000);
}

// Strength decides first, then the remaining turns, and on a full tie the newcomer wins. Burns are
// compared by damage, so 0.4 × 300 = 120 beats 0.5 × 200 = 100. For taunts the magnitude is
// ignored and only the turns matter. WouldAcceptStatusEffect must give the answer that
// ApplyStatusEffect then acts on, and one kind never appears twice.
TEST(StatusEffects, TheStrongerOrEqualOneReplacesItsKind) {
    const struct {
        ActiveStatusEffect current, incoming;
        bool replaces;
    } cases[] = {{Effect(AttackUp, 0.25f, 2), Effect(AttackUp, 0.5f, 1), true},
                 {Effect(AttackUp, 0.25f, 2), Effect(AttackUp, 0.25f, 1), false},
                 {Effect(Burn, 0.5f, 2, 200), Effect(Burn, 0.4f, 2, 300), true},
                 {Effect(Taunt, 1, 2), Effect(Taunt, 0, 2), true},
                 {Effect(Taunt, 0, 3), Effect(Taunt, 1, 2), false}};
    for (const auto& [current, incoming, replaces] : cases) {
        const auto unit = MakeEnemy("Unit");
        unit->ApplyStatusEffect(current);
        EXPECT_EQ(unit->WouldAcceptStatusEffect(incoming.type, incoming.magnitude, incoming.turnsRemaining,
                                                incoming.sourceAttack),
                  replaces);
        unit->ApplyStatusEffect(incoming);
        ASSERT_EQ(unit->statusEffects.size(), 1u);
        EXPECT_EQ(unit->statusEffects[0].FormatDescription(), (replaces ? incoming : current).FormatDescription());
        EXPECT_EQ(unit->statusEffects[0].magnitude, (replaces ? incoming : current).magnitude);
    }
}

// Each tick is half of the unit's own attack of 9, with 4.5 rounded to 4. The defence of 500 would
// cut that to 1 if it counted. Five rounds are played to show that the three-turn burn stops after
// its third tick.
TEST(StatusEffects, ABurnIgnoresShieldsAndTicksOnceForEachOfItsTurns) {
    const auto unit = MakeEnemy("Straw", {.hp = 100, .attack = 9, .defense = 500});
    unit->ApplyStatusEffect(Effect(Shield, 1, 9));
    unit->ApplyStatusEffect(Effect(Burn, 0.5f, 3));
    for (int turn = 0; turn < 5; ++turn) {
        unit->TickStatusEffects();
        unit->TickStatusDurations();
    }
    EXPECT_EQ(unit->currentHP, 100 - 3 * 4);
    EXPECT_FALSE(unit->HasAnyDebuff());
}

// The blocked tick is lost, not saved up. Once the block runs out, half of 201 is 100.5 and heals
// 100, which brings 1 to 101.
TEST(StatusEffects, HealBlockStopsHealingOverTime) {
    const auto unit = MakeEnemy("Troll", {.hp = 201});
    unit->currentHP = 1;
    unit->ApplyStatusEffect(Effect(HealOverTime, 0.5f, 3));
    unit->ApplyStatusEffect(Effect(HealBlock, 0, 1));
    unit->TickStatusEffects();
    EXPECT_EQ(unit->currentHP, 1);
    unit->TickStatusDurations();
    unit->TickStatusEffects();
    EXPECT_EQ(unit->currentHP, 101);
}

TEST(BattleUnit, EachCorrectedNumberIsReportedButAProbeIsNot) {
    SignIn(std::make_shared<ScriptedBackend>(), MakeProfile());
    const TrackedEvents events;
    const HeroData hero = HeroWith("Diza");
    BattleUnit unit(hero, 150, true, 1);
    // The probe is given a magnitude and a duration that are both out of range, yet it must leave
    // no report, because it merely asks a question.
    unit.WouldAcceptStatusEffect(DefenseDown, 5, 99, 0);
    unit.ApplyStatusEffect(Effect(AttackUp, 2, 60));
    std::vector<std::string> fields;
    for (const Json& event : events.Named("combat_stat_guard")) fields.push_back(event["field"].AsString());
    // The constructor corrects the level, then applying the effect corrects its magnitude and its
    // duration, so the reports come in that order.
    EXPECT_THAT(fields, testing::ElementsAre("level", "status:AttackUp", "statusDuration:AttackUp"));
}

}  // namespace
}  // namespace qv::test
