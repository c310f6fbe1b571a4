// Checks that the server's answer to an upgrade belongs to the request, and applies it to the profile.
#pragma once

namespace qv {

struct PlayerProfile;
struct TrustedUpgradeRequest;
struct TrustedUpgradeResult;

namespace TrustedUpgradeStateApplier {

// A refusal need only echo the request id and the action.
bool MatchesResponseEnvelope(const TrustedUpgradeRequest& request, const TrustedUpgradeResult& result);
bool Matches(const TrustedUpgradeRequest& request, const TrustedUpgradeResult& result);
// True when the result was applied, or the profile already holds a newer state.
bool Apply(PlayerProfile& profile, const TrustedUpgradeResult& result);

}  // namespace TrustedUpgradeStateApplier
}  // namespace qv
