/*
 * Keeps two supplied callbacks and calls them afresh on each query, so no player is cached here.
 */
#include "core/profile/current_player.h"

namespace qv::CurrentPlayer {
namespace {

struct Sources {
    PlayerSource player = nullptr;
    OfflineSource offline = nullptr;
};

Sources& Supplied() {
    // Created on first use, so it is ready whenever Supply runs.
    static Sources sources;
    return sources;
}

}  // namespace

std::shared_ptr<PlayerProfile> Get() { return Supplied().player ? Supplied().player() : nullptr; }
bool IsOffline() { return Supplied().offline && Supplied().offline(); }

void Supply(PlayerSource player, OfflineSource offline) { Supplied() = {player, offline}; }

}  // namespace qv::CurrentPlayer
