// GetTrustedProfile: the server's copy of the player's economy and progression. A read; it changes nothing.
#include "core/profile/player_profile.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

FunctionAnswer GetTrustedProfile(FunctionCall& call) {
    return FunctionAnswer::Result(TrustedSnapshotJson(call.profile, call.now));
}

const FunctionRegistration registration{Read("GetTrustedProfile", GetTrustedProfile)};

}  // namespace
}  // namespace qv::service
