// Neutral bodies of what other folders call and this one does not have yet.
#include "progression/comeback_reward_manager.h"

namespace qv {

void ComebackRewardManager::ClearReturnGapTelemetryForPrivacyOptOut() {}

void ComebackRewardManager::ReportOrganicOpen(const std::string&) {}
void ComebackRewardManager::ReportTrueOpenFromPush(const std::string&, int, bool) {}

}  // namespace qv
