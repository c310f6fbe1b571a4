/*
 * Gives these RaidManager members bodies that do nothing: no backend is created, recovery
 * completes at once, a quarantine retry yields a null outcome, and consuming a recovered attempt
 * returns false.
 */
#include "raid/raid_backend.h"
#include "raid/raid_manager.h"

namespace qv {

std::shared_ptr<IRaidBackend> RaidManager::CreateServerRaidBackend() { return nullptr; }
void RaidManager::AcknowledgeAttemptBegin(const std::string&) {}
Task<> RaidManager::RecoverPendingAttemptAsync(std::string trigger) { return CompletedTask(); }
Task<std::shared_ptr<RaidAttemptOutcome>> RaidManager::RetryQuarantinedAttemptAsync() {
    return FromResult(std::shared_ptr<RaidAttemptOutcome>());
}
bool RaidManager::TryConsumeRecoveredAttempt(RaidAttemptOutcome&) { return false; }
void RaidManager::ClearPendingCombatSummaryTelemetry() {}
void RaidManager::ClearPendingRecoveryTelemetry() {}

}  // namespace qv
