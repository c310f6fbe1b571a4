// A battle manager with its skill bar and no views, and short ways to make what fights in it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fight/battle_manager.h"
#include "battle/fight/skill_bar.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/owned_hero.h"

namespace qv::test {

struct Stats {
    int hp = 1000;
    int attack = 100;
    int defense = 0;
    int speed = 100;
};

// A basic attack comes first, then these skills.
HeroData HeroWith(const std::string& name, Stats stats = {}, std::vector<SkillData> skills = {});
// At level 1 with one star, so that its stats are the definition's.
OwnedHero Recruit(HeroData hero);
BattleUnitPtr MakeEnemy(const std::string& name, Stats stats = {}, std::vector<SkillData> skills = {});
// With the authoritative stats and levels that the arena demands.
BattleUnitPtr MakeArenaUnit(HeroData hero, bool isPlayer);

class BattleTest : public testing::Test {
protected:
    BattleTest();

    BattleUnit& Hero(int index = 0) const { return *battle.playerUnits.at(index); }
    BattleUnit& Enemy(int index = 0) const { return *battle.enemyUnits.at(index); }
    // Steps until a hero may be given an order.
    void AwaitInput();
    void Use(int skillIndex);
    void StepToAction(int action);
    // Steps to the next OnBattleEnded and gives its argument.
    bool PlayOut();

    BattleManager& battle;
    SkillBar& bar;
    std::vector<bool> endings;
    // One line for each hit, "Diza>Goblin 40".
    std::vector<std::string> hits;
};

}  // namespace qv::test
