// The game's current player, for the rules that the game asks about "the player" without naming one. The game's
// service root supplies it; where nothing does (the service, a test of the rules alone), there is none, and the
// device's own backend is not the active one.
#pragma once

#include <memory>

namespace qv {

struct PlayerProfile;

namespace CurrentPlayer {

using PlayerSource = std::shared_ptr<PlayerProfile> (*)();
using OfflineSource = bool (*)();

std::shared_ptr<PlayerProfile> Get();
// True when the device's own backend is the active one.
bool IsOffline();

void Supply(PlayerSource player, OfflineSource offline);

}  // namespace CurrentPlayer
}  // namespace qv
