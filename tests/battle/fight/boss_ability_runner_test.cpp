/*
 * Checks when a boss's abilities fire and what they do, in both kinds of runner. Start sets up the
 * fight, wounds and stuns the boss, spawns the runner and records each ability with its turn,
 * after which the tests step the loop and compare that record.
 */
#include "battle/rules/fight/boss_ability_runner.h"

#include <gmock/gmock.h>

#include "events/boss/rules/boss_definition.h"
#include "support/test_battle.h"

namespace qv::test {
namespace {

using enum BossAbilityType;
using testing::ElementsAre;

// The heroes are too slow to act, and the boss spends its turns stunned, so only its abilities happen.
class BossAbilities : public BattleTest {
protected:
    void Start(std::vector<BossAbilityConfig> abilities, bool campaign, int bossHP = 1000) {
        battle.StartBattle({Recruit(HeroWith("A", {.speed = 1})), Recruit(HeroWith("B", {.attack = 150, .speed = 1})),
                            Recruit(HeroWith("C", {.speed = 1}))},
                           {MakeEnemy("Boss", {.attack = 200})});
        Enemy().currentHP = bossHP;
        Enemy().ApplyStatusEffect({.type = StatusEffectType::Stun, .turnsRemaining = 50});
        definition.abilities = abilities;
        // The campaign runner takes a list of abilities and a name, the other one a whole
        // definition, and they follow different rules on how many abilities may fire in a turn.
        const auto runner = campaign ? BossAbilityRunner::Spawn(battle, battle.enemyUnits[0], abilities, "Boss")
                                     : BossAbilityRunner::Spawn(battle, definition, battle.enemyUnits[0]);
        runner->AbilityFired.Subscribe(battle, [this](BossAbilityType type) {
            // Abilities fire before the current action is counted, so 1 is added to get its
            // number.
            fired.push_back(fmt::format("{} {}", battle.TurnCount() + 1, type));
        });
    }

    BossDefinition definition;
    std::vector<std::string> fired;
};

// The two numbers are the interval and the first turn: {AoE, 3, 2} fires on 2 and 5. Enrage is
// listed twice but fires once. It lifts the attack to 310 before the AoE, which then deals 85% of
// it, 263.5 rounded to 264. The stun picks B, who has the highest attack.
TEST_F(BossAbilities, ARelicBossFiresEverythingThatIsDue) {
    Start({{Heal}, {Shield}, {Enrage}, {Enrage}, {AoE, 3, 2}, {Stun, 2, 5}}, false, 250);
    StepToAction(5);
    EXPECT_THAT(fired, ElementsAre("1 Heal", "1 Shield", "1 Enrage", "2 AoE", "5 AoE", "5 Stun"));
    EXPECT_EQ(Enemy().currentHP, 500);
    EXPECT_EQ(Enemy().attack, 310);
    EXPECT_EQ(Hero(2).currentHP, 1000 - 2 * 264);
    EXPECT_TRUE(Hero(1).IsStunned() && !Hero(0).IsStunned());
}

// Enrage takes turn 2, so Cleave and AoE miss it and wait for turn 5, where Cleave wins by being
// listed first. Cleave strikes two different heroes for 75% of 250.
TEST_F(BossAbilities, ACampaignBossFiresOneATurnAndSkipsWhatItMisses) {
    Start({{Cleave, 3, 2}, {AoE, 3, 2}, {Shield}, {Enrage}}, true, 250);
    StepToAction(5);
    EXPECT_THAT(fired, ElementsAre("1 Shield", "2 Enrage", "5 Cleave"));
    EXPECT_EQ(Enemy().attack, 250);
    ASSERT_THAT(hits, ElementsAre(testing::EndsWith(" 188"), testing::EndsWith(" 188")));
    EXPECT_NE(hits[0], hits[1]);
}

// Each blast deals 85% of 200, or 170, so 1000 health lasts for five and the sixth ends the fight.
TEST_F(BossAbilities, AnAbilityCanWipeOutTheSquad) {
    Start({{AoE, 1, 1}}, false);
    EXPECT_FALSE(PlayOut());
    EXPECT_EQ(fired.size(), 6u);
}

}  // namespace
}  // namespace qv::test
