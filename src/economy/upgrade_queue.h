// The upgrade queue's own state and the steps that its pump, its reconciliation and its transactions share. Only the
// files of the queue include this; everyone else goes through optimistic_upgrade_coordinator.h.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "economy/upgrade_transaction.h"
#include "engine/async/gate.h"

namespace qv {

class GameServices;
struct TrustedProfileSnapshot;

namespace OptimisticUpgradeCoordinator {

using TransactionPtr = std::shared_ptr<UpgradeTransaction>;

inline constexpr int UpgradeCoalesceDelayMs = 275;
inline constexpr int LedgerDispatchSpacingMs = 4000;
inline constexpr int DefaultSettlementBarrierTimeoutMs = 15'000;
inline constexpr int MaxTransientValidationAttempts = 4;
inline constexpr int HeroResourceMaxTotalCalls = 3;
inline constexpr int MaxCanonicalRefreshAttempts = 3;
inline constexpr int DefaultRecoveryQuiesceTimeoutMs = 5000;
inline constexpr int SnapshotGuardMs = 3000;

struct QueueState {
    std::vector<TransactionPtr> Pending;  // the head is the only one that may be in flight
    bool _pumpRunning = false;
    bool _pumpPausedForConnectivity = false;
    int64_t _pumpGeneration = 0;
    const PlayerProfile* _boundProfile = nullptr;  // compared, never read through
    std::string _boundPlayerId;
    bool _applyingCanonicalSnapshot = false;
    int64_t _profileMutationVersion = 0;
    double _snapshotGuardUntilTimestamp = 0;  // monotonic seconds; 0 is off
    double _lastUpgradeDispatchTimestamp = 0;
    Gate MissionLedgerDispatchGate;
    double _lastMissionDispatchTimestamp = 0;
    std::string _lastMissionDispatchPlayerId;
    int64_t _lastMissionDispatchAccountGeneration = std::numeric_limits<int64_t>::min();
};

QueueState& State();

// Monotonic seconds, and the milliseconds since such a moment: very many for one that is unset or ahead.
double MonotonicNow();
double MonotonicElapsedMilliseconds(double started);

bool IsCurrentProfile(const PlayerProfile* profile);
// The server client's account generation, -1 for any other backend.
int64_t AccountGenerationOf(const IBackendService* backend);
void RaiseProfileChanged();
void RaiseQueueSettled();
void StartPump();
bool OwnsRequestIdInQueue(const std::string& requestId);

// Whether the server's final balances are those displayed, once the transactions queued behind the head count.
bool MatchesProjectedBalances(const UpgradeTransaction& head, const TrustedUpgradeResult& result);

// Reconciliation. A head that the canonical profile does not show was refused, and the player is told so, unless the
// code is the server-idle one: the server then never decided it, and it is projected again on the canonical profile
// and sent once more.
Task<bool> ReconcileHeadAsync(TransactionPtr head, std::shared_ptr<TrustedProfileSnapshot> knownSnapshot,
                              bool confirmedIntent, std::string errorCode, std::string refusal = {});
void RebaseTailTransactions(const PlayerProfile* profile, const std::vector<TransactionPtr>& tail);
bool TryRebaseOwnedTransaction(UpgradeTransaction& transaction);
void ArmSnapshotGuard(int durationMs);
bool SnapshotGuardIsActive();
// A fresh snapshot from the server client, none with another backend.
Task<std::shared_ptr<TrustedProfileSnapshot>> FetchCanonicalSnapshotAsync();
// The head is still this transaction, of the account that queued it.
bool IsStillHead(const TransactionPtr& head);

// Mission claims
struct MissionDispatchContext {
    std::shared_ptr<PlayerProfile> profile;
    GameServices* services = nullptr;
    std::shared_ptr<IBackendService> backend;
    std::string playerId;
    int64_t accountGeneration = -1;
};
Task<bool> ReserveMissionLedgerDispatchAsync(MissionDispatchContext context);
bool IsCurrentMissionDispatchContext(const MissionDispatchContext& context);
Task<bool> ReconcileMissionAfterAuthoritativeServerIdleAsync(TransactionPtr head);
void ForgetMissionIntentJournal();

// Upgrades that survive a restart: the journal is written from the queue after every change that the pump or an entry
// point makes, never when the queue is dropped for an account change, so that its owner finds it at the next boot.
void SaveDurableUpgrades();

}  // namespace OptimisticUpgradeCoordinator
}  // namespace qv
