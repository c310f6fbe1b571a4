// The rules of a raid inside the battle scene.
#pragma once

#include <memory>

namespace qv {

class BattleUnit;
struct RaidBossDefinition;

namespace RaidCombatController {

// Once the battle manager has started the fight.
void Begin(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss);
void ResetForAccountChange();

}  // namespace RaidCombatController
}  // namespace qv
