#include "raid/raid_backend.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_manager.h"

namespace qv {

void RaidManager::AcknowledgeAttemptBegin(const std::string&) {}
Task<> RaidManager::RecoverPendingAttemptAsync(std::string trigger) { return CompletedTask(); }
bool RaidManager::FinalizeOrStageZeroAndReturnToLobby(const std::string& reason) { return false; }
void RaidManager::ClearPendingCombatSummaryTelemetry() {}
void RaidManager::ClearPendingRecoveryTelemetry() {}

void RaidCombatController::Begin(const RaidBossDefinition&, std::shared_ptr<BattleUnit>) {}
void RaidCombatController::ResetForAccountChange() {}

}  // namespace qv
