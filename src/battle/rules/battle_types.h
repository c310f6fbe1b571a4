// The small vocabulary of a fight, for headers that need none of its classes whole.
#pragma once

#include <memory>
#include <vector>

#include "base/enum.h"

namespace qv {

class BattleUnit;
using BattleUnitPtr = std::shared_ptr<BattleUnit>;
// Never holds a null.
using BattleUnits = std::vector<BattleUnitPtr>;

QV_ENUM(BattleState, Setup, PlayerTurn, EnemyTurn, Victory, Defeat);

// An enemy's role. Only the presentation and telemetry read it.
QV_ENUM(EnemyArchetype, Melee, Ranged, Healer, Support, Tank, Mage, Assassin);

}  // namespace qv
