// The ways out of a battle that has no result to show.
#pragma once

#include "engine/async/task.h"

namespace qv::BattleExit {

inline constexpr const char* kArenaScene = "QV_Arena_Pro";

// The map that this battle was chosen on.
const char* MapScene();
// Ends the arena match and loads the arena at once.
void ReturnToArena();
// True when a raid was running and its lobby is being loaded.
bool TryConcludeRaidAttempt();
// A ladder match is left only once its defeat is on record. False when the battle goes on, which the player is told.
Task<bool> GiveUp();

}  // namespace qv::BattleExit
