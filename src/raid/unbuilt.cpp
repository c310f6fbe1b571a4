#include "app/scene_loader.h"
#include "raid/raid_backend.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_entry_preflight.h"
#include "raid/raid_manager.h"

namespace qv {

static std::shared_ptr<IRaidBackend> raidBackend;

std::string RaidEntryPreflight::TicketBlockReason(const RaidAttemptTicket*) { return {}; }
void RaidEntryPreflight::TrackStartBlockReason(std::string_view, std::string_view) {}

std::shared_ptr<IRaidBackend> RaidManager::Backend() { return raidBackend; }
void RaidManager::SetBackend(std::shared_ptr<IRaidBackend> backend) { raidBackend = std::move(backend); }
Task<RaidAttemptTicket> RaidManager::BeginAttemptAsync(std::vector<std::string> heroIds) {
    return raidBackend ? raidBackend->BeginAttemptAsync(std::move(heroIds)) : FromResult(RaidAttemptTicket{});
}
Task<std::vector<std::string>> RaidManager::GetUsedHeroIdsAsync() {
    return raidBackend ? raidBackend->GetUsedHeroIdsAsync() : FromResult(std::vector<std::string>{});
}
void RaidManager::AcknowledgeAttemptBegin(const std::string&) {}
void RaidManager::InstallBackend() {}
Task<> RaidManager::RecoverPendingAttemptAsync(std::string trigger) { return CompletedTask(); }
bool RaidManager::FinalizeOrStageZeroAndReturnToLobby(const std::string& reason) { return false; }
void RaidManager::ClearPendingCombatSummaryTelemetry() {}
void RaidManager::ClearPendingRecoveryTelemetry() {}

void RaidCombatController::Begin(const RaidBossDefinition&, std::shared_ptr<BattleUnit>) {}
void RaidCombatController::ResetForAccountChange() {}

void RaidEntryPreflight::OpenLobby(const std::string&, const std::string&) { SceneLoader::ShowUnavailable(); }

}  // namespace qv
