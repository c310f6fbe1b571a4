// Online the service counts the missions: every function that settles a cleared stage, gold gained, a hero's levels, a
// gear upgrade or a won battle reports it here, inside its own call, and the player's missions move by the game's own
// rules. A day that has turned clears the dailies first.
#pragma once

#include "progression/rules/mission_catalogue.h"
#include "progression/rules/mission_event.h"

namespace qv::service {

struct FunctionCall;

void RecordMissionProgress(FunctionCall& call, MissionEvent event, int amount);
// The missions as the service knows them, read once.
const MissionCatalogue& ServiceMissionCatalogue();

}  // namespace qv::service
