// The player's invitations and their rewards.
#pragma once

#include <string>

namespace qv {

namespace ReferralManager {

bool HasClaimableReward();
// The claim outbox has emptied: the milestones may have changed on the server.
void RefreshAfterInstantClaimsSettled(const std::string& ownerPlayerId);

}  // namespace ReferralManager

}  // namespace qv
