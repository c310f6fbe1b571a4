// The player's invitations and their rewards.
#pragma once

namespace qv {

namespace ReferralManager {

bool HasClaimableReward();

}  // namespace ReferralManager

}  // namespace qv
