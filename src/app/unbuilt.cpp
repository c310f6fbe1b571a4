#include "app/game_services.h"
#include "core/records/battle_records.h"

namespace qv {

void GameServices::OnCreate() { ClaimInstance(); }
void GameServices::OnApplicationPause(bool) {}
void GameServices::OnApplicationFocus(bool) {}
void GameServices::OnApplicationQuit() {}
bool GameServices::IsAcquisitionCriticalWorkPending() const { return false; }
Task<bool> GameServices::RefreshTrustedProfileAsync(bool) { return FromResult(true); }
void GameServices::RequestTrustedProfileRefreshAfterProgression() {}
void GameServices::PublishAuthoritativeProfileApplied() { AuthoritativeProfileApplied().Raise(); }
void GameServices::RequestGuildPresenceHeartbeat() {}
void GameServices::RestartForAccountChange() {}

Task<BattleResult> GameServices::ObserveLiveBattleSettlementAsync(Task<BattleResult> settlement,
                                                                  std::shared_ptr<BattleSubmission>, float,
                                                                  LiveBattleSettlementContext) {
    return settlement;
}

}  // namespace qv
