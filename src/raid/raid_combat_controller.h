// The rules of a raid inside the battle scene.
#pragma once

#include <memory>
#include <optional>

#include "raid/rules/raid_records.h"

namespace qv {

class BattleUnit;
struct RaidBossDefinition;

namespace RaidCombatController {

// Once the battle manager has started the fight.
void Begin(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss);
void ResetForAccountChange();
// Ends the live attempt as a retreat; false without one.
bool Retreat();
// The outcome of the latest attempt.
std::optional<RaidAttemptOutcome>& LastOutcome();

}  // namespace RaidCombatController
}  // namespace qv
