// Neutral bodies of what other folders call and this one does not have yet.
#include "progression/battle_pass_xp_tracker.h"
#include "progression/comeback_reward_banner.h"
#include "progression/comeback_reward_manager.h"
#include "progression/daily_reward_manager.h"
#include "progression/mission_tracker.h"

namespace qv {

void MissionTracker::OnEvent(MissionEvent, int) {}

void BattlePassXpTracker::Prewarm() {}
void BattlePassXpTracker::ResetForAccountChange() {}
void BattlePassXpTracker::OnBattleWon() {}
std::string BattlePassXpTracker::AuthoritativeSeasonId() { return {}; }

Task<> DailyRewardManager::CheckAndAdvanceAsync() { return CompletedTask(); }

void ComebackRewardManager::BindAccount(const std::string& playerId) {}
void ComebackRewardManager::RefreshAfterConnectivity() {}
void ComebackRewardManager::ResetForAccountChange() {}

void ComebackRewardBanner::ResetForAccountChange() {}

}  // namespace qv
