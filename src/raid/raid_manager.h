// The raid facade through which screens, the battle and the service root reach the installed raid backend. Before a
// new status or attempt it makes sure that a journaled submission is settled, runs that recovery as one flight,
// keeps the recovered outcome for the lobby to show once, and carries the raid's two telemetry journals.
//
// Spread over files by concern: raid_manager.cpp (the backend and its operations), _recovery and _telemetry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/record.h"
#include "engine/async/task.h"
#include "raid/raid_combat_tally.h"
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

inline constexpr const char* PendingCombatSummaryPrefsKey = "raid_combat_summaries_v4";
inline constexpr int MaxPendingCombatSummaries = 16;
inline constexpr const char* PendingRecoveryTelemetryPrefsKey = "raid_recovery_events_v4";
inline constexpr int MaxPendingRecoveryTelemetry = 96;
inline constexpr const char* RecoveryDeliveryPrefsPrefix = "raid_recovery_delivery_v4_";
inline constexpr int MaxRecordedRecoveryTelemetry = 96;

// One attempt's fight, for analytics.
struct CombatSummary : RaidCombatTally {
    int schemaVersion = 1;
    std::string ownerHash;
    std::string ticketKey;
    std::string battleId;
    std::string balanceRevision;
    std::string raidId;
    std::string raidName;
    std::string difficultyTier;
    int raidTierContractVersion = 0;
    std::string raidTierCombatRevision;
    int64_t partyPower = 0;
    int64_t dynamicDamageCap = 0;
    int64_t startRemainingHp = 0;
    double startPoolFraction = 0;
    int64_t clientDamageReported = 0;
    int fieldedHeroesUsed = 0;
    std::string fieldedHeroIds;
    std::string attemptEndReason;
    std::string combatEndedClientUtc;

    QV_RECORD(schemaVersion, ownerHash, ticketKey, battleId, balanceRevision, raidId, raidName, difficultyTier,
              raidTierContractVersion, raidTierCombatRevision, partyPower, dynamicDamageCap, startRemainingHp,
              startPoolFraction, clientDamageReported, fieldedHeroesUsed, fieldedHeroIds, attemptEndReason, bossTurns,
              phaseReached, executionCountered, executionUncountered, healBlockCasts, enrageAoeCasts, attackUpCasts,
              cleanseCasts, combatEndedClientUtc)
};

// Installs the raid backend that goes with the active backend.
void InstallBackend();
// The online game's raid backend, over the service's raid functions.
std::shared_ptr<IRaidBackend> CreateServerRaidBackend();
std::shared_ptr<IRaidBackend> Backend();
// A different backend forgets the recovered outcome and this run's deliveries.
void SetBackend(std::shared_ptr<IRaidBackend> backend);
// The raid boss with that id, else the default one.
const RaidBossDefinition* ResolveBoss(const std::string& raidId);

Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string> heroIds);
// Null when no status can be had.
Task<std::shared_ptr<RaidStatusView>> GetStatusAsync();
Task<RaidOpResult> StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty, bool confirmHardStart);
Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition* boss);
Task<RaidOpResult> EndRaidAsync();
Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t damage, std::vector<std::string> heroIds);
Task<RaidAttemptOutcome> SubmitAttemptAsync(std::string ticket, int64_t damage, std::vector<std::string> heroIds);
// True too when the backend keeps no journal.
bool StageAttemptSubmission(const std::string& ticket, int64_t damage, const std::vector<std::string>& heroIds);
bool HasPendingAttemptSubmission();
bool HasQuarantinedAttemptSubmission();
void AcknowledgeAttemptBegin(const std::string& attemptTicket);
// The display names of the player's heroes that have fought in the current raid.
Task<std::vector<std::string>> GetUsedHeroIdsAsync();
Task<bool> IsLocalPlayerGuildLeaderAsync();
bool IsInGuild();

// One recovery at a time for the installed backend; null when there was nothing to recover.
Task<std::shared_ptr<RaidAttemptOutcome>> RecoverPendingAttemptAsync(std::string origin);
// Null when nothing was quarantined.
Task<std::shared_ptr<RaidAttemptOutcome>> RetryQuarantinedAttemptAsync();
// The outcome that a recovery settled, once.
bool TryConsumeRecoveredAttempt(RaidAttemptOutcome& outcome);
// True when a raid battle was running and the player is on the way back to the lobby.
bool FinalizeOrStageZeroAndReturnToLobby(const std::string& reason);

// The telemetry journals: the fight of every attempt, and every submission that a recovery settled.
bool StageCombatSummaryTelemetry(const std::string& ownerPlayerId, const std::string& ticket, CombatSummary summary);
void FlushPendingCombatSummaryTelemetry();
void ClearPendingCombatSummaryTelemetry();
void StageRecoveryTelemetry(const RaidAttemptOutcome& outcome, const std::string& playerId,
                            const std::string& ownerHash, const std::string& outcomeKind);
// Without an id, for the account that the recovery belongs to.
void FlushPendingRecoveryTelemetry(const std::string& playerId = {});
void ClearPendingRecoveryTelemetry();

// "sha256:..." of the player's raid owner id; empty for an empty id.
std::string RecoveryOwnerHash(const std::string& playerId);
// The server client's player id when it is signed in, else the profile's.
std::string CaptureRecoveryPlayerId();

}  // namespace RaidManager
}  // namespace qv
