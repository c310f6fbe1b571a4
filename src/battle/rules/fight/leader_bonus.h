// What a side's leader gives the rest of it at the start of a battle.
#pragma once

#include <string_view>

#include "battle/rules/battle_types.h"

namespace qv {

// The leader is the first unit and gains nothing itself. `side` names the side in the log.
void ApplyLeaderAbility(const BattleUnits& units, int leaderLevel, std::string_view side);

}  // namespace qv
