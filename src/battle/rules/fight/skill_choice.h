// Which skill a unit uses when no player chooses for it. Both answer a skill's index, or -1 for a basic attack;
// `allies` is the unit's own side, itself included.
#pragma once

#include "battle/rules/battle_types.h"

namespace qv {

// The last ready skill, holding a pure heal back until someone is hurt.
int ChooseEnemySkill(const BattleUnit& enemy, const BattleUnits& allies);
// The same for a hero on automatic play or in an arena defence, with rules of their own for Duzoror and Seren.
int ChooseAutoplaySkill(const BattleUnit& hero, const BattleUnits& allies);

}  // namespace qv
