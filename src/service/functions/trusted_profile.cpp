// GetTrustedProfile: the server's copy of the player's economy and progression. It changes nothing but the week's
// roulette rotation, which the snapshot carries so that the game shows the wheel that the service rolls, and what the
// clock changes by itself (the dungeon week, returned war orders, faction access).
#include "core/profile/player_profile.h"
#include "service/functions/function.h"
#include "service/functions/server_clock_state.h"
#include "service/functions/trusted_snapshot.h"
#include "summon/rules/roulette_server_spin.h"

namespace qv::service {
namespace {

FunctionAnswer GetTrustedProfile(FunctionCall& call) {
    const bool rotated = RouletteManager::AdoptCalendarRotation(call.profile, call.now);
    if (CatchUpOnServerClock(call.profile, call.now) || rotated) AdvanceRevision(call.profile);
    return FunctionAnswer::Result(TrustedSnapshotJson(call.profile, call.now));
}

const FunctionRegistration registration{Query("GetTrustedProfile", GetTrustedProfile)};

}  // namespace
}  // namespace qv::service
