// Neutral bodies of what other folders call and this one does not have yet.
#include "progression/battle_pass_database.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/comeback_reward_banner.h"
#include "progression/comeback_reward_manager.h"
#include "progression/mission_database.h"
#include "progression/mission_tracker.h"

namespace qv {

void BattlePassXpTracker::Prewarm() {}
void BattlePassXpTracker::ResetForAccountChange() {}
void BattlePassXpTracker::OnBattleWon() {}
std::string BattlePassXpTracker::AuthoritativeSeasonId() { return {}; }


void ComebackRewardManager::BindAccount(const std::string& playerId) {}
void ComebackRewardManager::RefreshAfterConnectivity() {}
void ComebackRewardManager::RefreshAfterInstantClaimsSettled(const std::string&) {}
void ComebackRewardManager::ResetForAccountChange() {}
void ComebackRewardManager::ClearReturnGapTelemetryForPrivacyOptOut() {}

void ComebackRewardBanner::ResetForAccountChange() {}

void ComebackRewardBanner::Ensure(const Widget&) {}
void ComebackRewardManager::ReportOrganicOpen(const std::string&) {}
void ComebackRewardManager::ReportTrueOpenFromPush(const std::string&, int, bool) {}

bool BattlePassXpTracker::CanInteract(const BattlePassData&) { return false; }

}  // namespace qv
