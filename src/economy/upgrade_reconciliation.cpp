// Settling the head against the server's canonical profile, projecting the tail again on top of it, and keeping stale
// snapshots from overwriting projections that are still in flight.
#include <cmath>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/mission_claim_transaction.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/rules/upgrade_queue_rules.h"
#include "economy/upgrade_queue.h"

namespace qv::OptimisticUpgradeCoordinator {
namespace {

// A mission head also needs a daily reset time that HasUsableMissionDay accepts; without it the
// snapshot is fetched again.
bool IsUsable(const TransactionPtr& head, const std::shared_ptr<TrustedProfileSnapshot>& snapshot) {
    if (!snapshot || !snapshot->success) return false;
    return head->Kind() != UpgradeKind::Mission ||
           MissionClaimTransaction::HasUsableMissionDay(snapshot->lastDailyResetUtc);
}

// A head that the server never decided goes again on the canonical profile; one that it cannot afford there is undone.
void ReplayHead(const TransactionPtr& head, const std::string& subject) {
    // SettleHead has emptied the queue and still holds the tail, so this puts the head back in
    // front.
    State().Pending.push_back(head);
    if (TryRebaseOwnedTransaction(*head)) return;
    std::erase(State().Pending, head);
    head->OnRebaseRejected();
    TellUpgradeUndone(subject, head->ErrorMessage);
}

// Order is everything here: the queue is emptied, the canonical profile applied, the head judged
// against it, and only then is the tail projected on top.
void SettleHead(const TransactionPtr& head, const TrustedProfileSnapshot& snapshot, bool confirmedIntent,
                const std::string& errorCode, const std::string& refusal) {
    QueueState& state = State();
    // Copied before the clear, which would otherwise drop the queue's hold on these transactions.
    const std::vector<TransactionPtr> tail(state.Pending.begin() + 1, state.Pending.end());
    state.Pending.clear();
    // Read before the snapshot changes the profile, for the message to the player.
    const std::string subject = head->Subject();
    ApplyCanonicalSnapshot(*head->Profile(), snapshot);
    // The head's effect showing on the canonical profile counts as success even without a
    // confirmation, as when the answer was lost but the upgrade went through.
    const bool kept = confirmedIntent || head->IsProjectionVisible();
    if (!kept && errorCode == UpgradeQueueRules::ServerIdleCode) {
        ReplayHead(head, subject);
    } else {
        head->OnCanonicalReconciled(confirmedIntent, errorCode);
        if (!kept) TellUpgradeUndone(subject, refusal);
    }
    RebaseTailTransactions(head->Profile().get(), tail);
    ++state._profileMutationVersion;
    ArmSnapshotGuard(SnapshotGuardMs);
    RaiseProfileChanged();
}

}  // namespace

bool IsStillHead(const TransactionPtr& head) {
    const QueueState& state = State();
    return !state.Pending.empty() && state.Pending.front() == head && head->IsAccountContextCurrent();
}

Task<std::shared_ptr<TrustedProfileSnapshot>> FetchCanonicalSnapshotAsync() {
    const std::shared_ptr<IServerSession> server = GameServices::Instance() ? GameServices::Server() : nullptr;
    if (!server) co_return nullptr;
    co_return co_await server->FetchTrustedProfileSnapshot();
}

// Makes up to three tries, with waits of 1500 and 3000 ms between them. A usable known snapshot
// settles the head without a fetch. False means that the head has changed or that no usable
// snapshot came, and the queue is then left as it was.
Task<bool> ReconcileHeadAsync(TransactionPtr head, std::shared_ptr<TrustedProfileSnapshot> knownSnapshot,
                              bool confirmedIntent, std::string errorCode, std::string refusal) {
    for (int attempt = 0;; ++attempt) {
        if (!IsStillHead(head)) co_return false;
        std::shared_ptr<TrustedProfileSnapshot> snapshot = attempt == 0 ? knownSnapshot : nullptr;
        if (!IsUsable(head, snapshot)) snapshot = co_await FetchCanonicalSnapshotAsync();
        // The fetch may have taken long enough for the head or the account to change, and a
        // snapshot must not settle another head.
        if (!IsStillHead(head)) co_return false;
        if (IsUsable(head, snapshot)) {
            SettleHead(head, *snapshot, confirmedIntent, errorCode, refusal);
            co_return true;
        }
        if (attempt + 1 >= MaxCanonicalRefreshAttempts) co_return false;
        co_await Delay((attempt + 1) * 1500);
    }
}

// Goes in queue order, so that each projection builds on those before it and a later upgrade may
// be undone for want of what an earlier one used. Entries of another profile or account are
// dropped without a message.
void RebaseTailTransactions(const PlayerProfile* profile, const std::vector<TransactionPtr>& tail) {
    for (const TransactionPtr& transaction : tail) {
        if (!transaction || transaction->Profile().get() != profile || !transaction->IsAccountContextCurrent())
            continue;
        const std::string subject = transaction->Subject();
        State().Pending.push_back(transaction);
        if (TryRebaseOwnedTransaction(*transaction)) continue;
        std::erase(State().Pending, transaction);
        transaction->OnRebaseRejected();
        TellUpgradeUndone(subject, transaction->ErrorMessage);
    }
    // The head has left, and a rebase may have given the tail new request ids.
    SaveDurableUpgrades();
}

// An exception counts as a rejection, so one faulty transaction does not stop the rest of the tail
// from being projected.
bool TryRebaseOwnedTransaction(UpgradeTransaction& transaction) {
    try {
        return transaction.TryRebaseProjection();
    } catch (const std::exception& fault) {
        Log::Warning("[OptimisticUpgrade] Canonical rebase failed: {}", fault.what());
        return false;
    }
}

void ArmSnapshotGuard(int durationMs) {
    // Replaces any earlier deadline, even a later one. 3000 ms gives 3.0 seconds from now, and a
    // negative duration ends the guard at once.
    State()._snapshotGuardUntilTimestamp = MonotonicNow() + std::max(0, durationMs) / 1000.0;
}

bool SnapshotGuardIsActive() {
    const double until = State()._snapshotGuardUntilTimestamp;
    return until > 0 && MonotonicNow() < until;
}

// True tells the caller to leave the snapshot unapplied; a fresh one has then been requested. The
// queue's own canonical snapshot is let through by its flag, as it would otherwise be held back by
// the very work it settles.
bool ShouldDeferAuthoritativeSnapshot(const PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    GameServices* services = GameServices::Instance();
    if (State()._applyingCanonicalSnapshot || !services || services->CurrentPlayer().get() != &profile) return false;
    const bool busy = HasPending() || OptimisticClaimCoordinator::HasPendingClaims() || SnapshotGuardIsActive();
    // Even with nothing in flight an older snapshot is held back: revision 7 against a profile at
    // 9 is deferred, while an equal revision passes.
    if (!busy && snapshot.progressionRevision >= profile.progressionRevision) return false;
    services->RequestTrustedProfileRefreshAfterProgression();
    return true;
}

void NotifyAuthoritativeProfileApplied() {
    // The profile now holds the server's state, so there is no recent projection left to shield.
    State()._snapshotGuardUntilTimestamp = 0;
    ++State()._profileMutationVersion;
    RaiseProfileChanged();
}

// True when nothing is left to settle or the head was settled. A running pump still owns the head,
// and an unsent head gave the server nothing to decide, so both answer false.
Task<bool> ReconcileAfterAuthoritativeServerIdleAsync() {
    QueueState& state = State();
    if (state.Pending.empty()) co_return true;
    if (state._pumpRunning) co_return false;
    const TransactionPtr head = state.Pending.front();
    if (!head->HasBeenSent) co_return false;
    const bool settled =
        head->Kind() == UpgradeKind::Mission
            ? co_await ReconcileMissionAfterAuthoritativeServerIdleAsync(head)
            : co_await ReconcileHeadAsync(head, nullptr, false, std::string(UpgradeQueueRules::ServerIdleCode));
    if (!settled) co_return false;

    // Lifted before StartPump, which does nothing while the pause is set.
    state._pumpPausedForConnectivity = false;
    AnalyticsTracker::Track("economy_upgrade_server_idle_reconciled",
                            {{"request_hash", AnalyticsTracker::HashSensitiveTelemetryId(head->RequestId())},
                             {"remaining_count", static_cast<int>(state.Pending.size())}});
    // The head may still be queued here, if it was projected again to be sent once more.
    if (state.Pending.empty()) {
        RaiseQueueSettled();
    } else {
        StartPump();
    }
    co_return true;
}

}  // namespace qv::OptimisticUpgradeCoordinator
