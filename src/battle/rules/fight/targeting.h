// Ways to choose units from one side of a fight. All pass over the dead, keep the earlier unit on a tie, and answer
// null when nobody qualifies.
#pragma once

#include "battle/rules/battle_types.h"

namespace qv {

class FightChance;

BattleUnits Living(const BattleUnits& units);
BattleUnitPtr PickLowestCurrentHp(const BattleUnits& units);
// By fraction of health.
BattleUnitPtr PickLowestHPAlly(const BattleUnits& units);
BattleUnitPtr PickLowestHpTaunter(const BattleUnits& units);
BattleUnitPtr PickTauntOrLowestCurrentHp(const BattleUnits& units);
BattleUnitPtr PickHighestAttack(const BattleUnits& units);
// A taunting hero, or else one that `enemy` can kill, that is wounded, fragile or small, with a little chance.
BattleUnitPtr PickEnemyTarget(const BattleUnit& enemy, const BattleUnits& heroes, FightChance& chance);

}  // namespace qv
