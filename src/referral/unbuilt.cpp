/*
 * Answers referral calls with fixed replies: an unavailable notice, no claimable reward, and a
 * refresh without effect.
 */
#include "app/scene_loader.h"
#include "referral/referral_manager.h"
#include "referral/referral_popup.h"

namespace qv {

void ReferralPopup::Show() { SceneLoader::ShowUnavailable(); }
bool ReferralManager::HasClaimableReward() { return false; }
void ReferralManager::RefreshAfterInstantClaimsSettled(const std::string&) {}

}  // namespace qv
