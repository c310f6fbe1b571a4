// Points at a new mode in the game-modes hub: first at its tab, then at ENTER.
#pragma once

#include "engine/async/routine.h"

namespace qv::HubPointers {

// Shows the first introduction that is due. Only the factions' is tried again; stop it when the hub closes.
Routine Run();

}  // namespace qv::HubPointers
