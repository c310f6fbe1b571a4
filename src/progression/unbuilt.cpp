// Neutral bodies of what other folders call and this one does not have yet.
#include "progression/comeback_reward_banner.h"
#include "progression/comeback_reward_manager.h"

namespace qv {

void ComebackRewardManager::BindAccount(const std::string& playerId) {}
bool ComebackRewardManager::IsArmed() { return false; }
bool ComebackRewardManager::IsReady() { return false; }
bool ComebackRewardManager::IsClaimed() { return false; }
std::string ComebackRewardManager::RemainingText() { return {}; }
Task<bool> ComebackRewardManager::ClaimAsync() { return FromResult(false); }
void ComebackRewardManager::RefreshAfterConnectivity() {}
void ComebackRewardManager::RefreshAfterInstantClaimsSettled(const std::string&) {}
void ComebackRewardManager::ResetForAccountChange() {}
void ComebackRewardManager::ClearReturnGapTelemetryForPrivacyOptOut() {}

void ComebackRewardBanner::ResetForAccountChange() {}

void ComebackRewardBanner::Ensure(const Widget&) {}
void ComebackRewardManager::ReportOrganicOpen(const std::string&) {}
void ComebackRewardManager::ReportTrueOpenFromPush(const std::string&, int, bool) {}

}  // namespace qv
