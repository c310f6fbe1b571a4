// The raid facade: attempts, their durable submission and their recovery.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/async/task.h"
#include "raid/raid_difficulty.h"

namespace qv {

class IRaidBackend;
struct RaidAttemptOutcome;
struct RaidAttemptTicket;
struct RaidBossDefinition;
struct RaidClaimResult;
struct RaidOpResult;
struct RaidStatusView;

namespace RaidManager {

// Installs the raid backend that goes with the active backend.
void InstallBackend();
// The online game's raid backend, over the service's raid functions.
std::shared_ptr<IRaidBackend> CreateServerRaidBackend();
std::shared_ptr<IRaidBackend> Backend();
void SetBackend(std::shared_ptr<IRaidBackend> backend);
Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string> heroIds);
// Null when no status can be had.
Task<std::shared_ptr<RaidStatusView>> GetStatusAsync();
Task<RaidOpResult> StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty, bool confirmHardStart);
Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition* boss);
bool HasPendingAttemptSubmission();
bool HasQuarantinedAttemptSubmission();
void AcknowledgeAttemptBegin(const std::string& attemptTicket);
// The display names of the player's heroes that have fought in the current raid.
Task<std::vector<std::string>> GetUsedHeroIdsAsync();
Task<> RecoverPendingAttemptAsync(std::string trigger);
// Releases a submission that the server set aside for review and sends it again; null when there was none.
Task<std::shared_ptr<RaidAttemptOutcome>> RetryQuarantinedAttemptAsync();
// The outcome of a journal's recovery, handed out once.
bool TryConsumeRecoveredAttempt(RaidAttemptOutcome& outcome);
// True when a raid battle was running and its retreat has taken over.
bool FinalizeOrStageZeroAndReturnToLobby(const std::string& reason);
// Forget the raid telemetry that waits to be sent.
void ClearPendingCombatSummaryTelemetry();
void ClearPendingRecoveryTelemetry();

}  // namespace RaidManager
}  // namespace qv
