// The fight on its own, with no scene: it moves only by its own clock, whatever the length of each step.
#include "battle/rules/fight/fight.h"

#include <gmock/gmock.h>

#include "base/record.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/skill_data.h"
#include "support/test_battle.h"

namespace qv::test {
namespace {

using enum StatusEffectType;

struct Ending {
    BattleState state = BattleState::Setup;
    int actions = 0;
    std::vector<int> health;
    FightLog log;

    bool operator==(const Ending& other) const {
        return state == other.state && actions == other.actions && health == other.health &&
               ToJsonText(log) == ToJsonText(other.log);
    }
};

// Two heroes against three enemies that stun and burn, so that chance and status effects both decide the fight.
Ending Play(uint64_t seed, double stepSeconds, int manualTurns) {
    const SkillData bash{.cooldownTurns = 3, .targetEffect = Stun, .targetEffectDuration = 1};
    const SkillData fire{.targetType = TargetType::AllEnemies, .cooldownTurns = 2, .targetEffect = Burn};
    Fight fight;
    fight.Seed(seed);
    fight.StartBattle({Recruit(HeroWith("Knight", {.hp = 4000, .attack = 150}, {bash})),
                       Recruit(HeroWith("Mage", {.hp = 3000, .attack = 120, .speed = 110}, {fire}))},
                      {MakeEnemy("Wolf", {.hp = 1500, .attack = 180, .speed = 120}, {bash}),
                       MakeEnemy("Imp", {.hp = 1200, .attack = 160}, {fire}), MakeEnemy("Ogre", {.hp = 2500})});
    // By hand first, each hero's last skill or its basic attack, and then on auto.
    for (int given = 0; given < manualTurns && !fight.IsOver();) {
        if (fight.AwaitsPlayer() && fight.IsPlayerInputReadyForInput()) {
            given += fight.UseSkill(fight.CanUseSkill(1) ? 1 : 0);
            continue;
        }
        fight.Advance(stepSeconds > 0 ? stepSeconds : fight.NextPause());
    }
    fight.autoAttack = true;
    fight.RunToEnd(stepSeconds);
    Ending ending{fight.currentState, fight.TurnCount(), {}, fight.CommandLog()};
    for (const BattleUnitPtr& unit : fight.turnOrder) ending.health.push_back(unit->currentHP);
    return ending;
}

TEST(Fight, ASeedGivesTheSameFightWhateverTheLengthOfItsSteps) {
    const Ending first = Play(7, 0, 3);
    EXPECT_TRUE(Fight::IsTerminalState(first.state));
    EXPECT_EQ(first, Play(7, 1.0 / 60, 3));
    EXPECT_EQ(first, Play(7, 0.25, 3));
    EXPECT_NE(first.health, Play(8, 0, 3).health) << "another seed, another fight";
}

TEST(Fight, TheLogHoldsTheCommandsAndWhereAutomaticPlayBegan) {
    const Ending ending = Play(3, 0, 2);
    ASSERT_GE(ending.log.commands.size(), 3u);
    EXPECT_EQ(ending.log.commands[0].kind, FightCommandKind::Skill);
    EXPECT_EQ(ending.log.commands[1].kind, FightCommandKind::Skill);
    EXPECT_LT(ending.log.commands[0].action, ending.log.commands[1].action);
    EXPECT_EQ(ending.log.commands[2].kind, FightCommandKind::AutoOn);
    EXPECT_GT(ending.log.commands[2].action, ending.log.commands[1].action);
    EXPECT_EQ(ending.log.commands.size(), 3u) << "automatic play to the end is one command";
}

}  // namespace
}  // namespace qv::test
