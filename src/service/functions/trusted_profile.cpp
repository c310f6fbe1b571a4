// GetTrustedProfile: the server's copy of the player's economy and progression. It changes nothing but the week's
// roulette rotation, which the snapshot carries so that the game shows the wheel that the service rolls.
#include "core/profile/player_profile.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"
#include "summon/rules/roulette_server_spin.h"

namespace qv::service {
namespace {

FunctionAnswer GetTrustedProfile(FunctionCall& call) {
    if (RouletteManager::AdoptCalendarRotation(call.profile, call.now)) AdvanceRevision(call.profile);
    return FunctionAnswer::Result(TrustedSnapshotJson(call.profile, call.now));
}

const FunctionRegistration registration{Read("GetTrustedProfile", GetTrustedProfile)};

}  // namespace
}  // namespace qv::service
