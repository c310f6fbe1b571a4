// The arena's one ladder on a service that a test started: placing players on it, and attacking a player's row.
#pragma once

#include <string>

#include "drive/driver.h"

namespace qv::test {

// Moves the player to a rank of the ladder, in place of whoever held it. With the service stopped.
void PutOnTheLadder(const std::string& serviceFolder, const std::string& playerId, int rank);
// On the arena screen: the attack button of the row that shows this player, pressed where it is on screen.
void AttackTheRowOf(Driver& game, const std::string& name);

}  // namespace qv::test
