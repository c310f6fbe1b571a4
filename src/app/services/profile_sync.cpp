/*
 * Keeps the local profile in step with the server's snapshot without overwriting optimistic
 * changes. A refresh that cannot run yet is remembered as owed, and the settled events of the
 * upgrade and claim queues try it again. Callers of RefreshAsync share one running task, and a
 * generation counter tells whether a new request came in during its fetch. After a reconnect, the
 * pending work is settled step by step before the profile is refreshed.
 */
#include "app/services/profile_sync.h"

#include "app/services/battle_settlement.h"
#include "backend/server_session.h"
#include "base/scope_exit.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/durable_economy_recovery.h"
#include "engine/async/scheduler.h"
#include "heroes/hero_auto_activation.h"
#include "progression/comeback_reward_manager.h"
#include "raid/raid_manager.h"

namespace qv {
namespace {

constexpr int kClaimSettlementWaitMs = 15'000;
constexpr int kQuiesceWaitMs = 5000;

bool IsGatePending() { return GameServices::Instance()->IsAcquisitionCriticalWorkPending(); }

}  // namespace

void ProfileSync::OnCreate() {
    ClaimInstance();
    OptimisticUpgradeCoordinator::QueueSettled().Subscribe(this, &ProfileSync::RefreshIfOwed);
    OptimisticClaimCoordinator::OutboxSettled().Subscribe(this, &ProfileSync::OnOptimisticClaimOutboxSettled);
}

// The refresh comes last, because RefreshAsync puts itself off while resumed upgrades or claims
// are pending.
void ProfileSync::OnOptimisticClaimOutboxSettled() {
    OptimisticUpgradeCoordinator::ResumePendingAfterConnectivity();
    DurableEconomyRecovery::RunAsync(false);
    HeroAutoActivation::CheckNow();
    RefreshIfOwed();
}

void ProfileSync::NoteProfileLoaded() { _lastTrustedProfileRefreshTimestamp = Time::RealtimePrecise(); }

void ProfileSync::RequestRefresh() {
    _trustedRefreshRequested = true;
    // Makes a fetch that is already under way stale, since its snapshot may be older than the
    // reason for this request.
    ++_trustedRefreshRequestGeneration;
    RefreshIfOwed();
}

void ProfileSync::RefreshIfOwed() {
    if (_trustedRefreshRequested && GameServices::Instance()->IsInitialized()) RefreshAsync(true);
}

// True means refreshed, still fresh, or nothing to refresh without a server or a player. False can
// mean put off, failed or stale. Force skips only the freshness check, never the gate or the
// pending work.
Task<bool> ProfileSync::RefreshAsync(bool force) {
    if (!GameServices::Server() || !GameServices::Player()) return FromResult(true);
    if (IsGatePending() || HasOptimisticWorkPending()) {
        _trustedRefreshRequested = true;
        return FromResult(false);
    }
    const bool fresh = _lastTrustedProfileRefreshTimestamp &&
                       Time::RealtimePrecise() - *_lastTrustedProfileRefreshTimestamp < TrustedProfileFreshnessWindow;
    if (fresh && !force) return FromResult(true);
    if (!_trustedProfileRefreshTask.IsRunning()) _trustedProfileRefreshTask = RefreshTrustedProfileCoreAsync();
    return _trustedProfileRefreshTask;
}

Task<bool> ProfileSync::RefreshTrustedProfileCoreAsync() {
    const int generation = _trustedRefreshRequestGeneration;
    // Posted, because until this task has ended a new refresh would only join it.
    const ScopeExit runAgain([&] {
        // Covers both a request made during the fetch and the stale case below, which raises the
        // generation for this purpose. A plain failure does not raise it, so it causes no
        // immediate retry.
        if (_trustedRefreshRequestGeneration == generation) return;
        Scheduler::Post([self = Ref<ProfileSync>(this)] {
            if (self) self->RefreshIfOwed();
        });
    });
    const AccountFence owner = AccountFence::Capture();
    const Fetch fetch = co_await FetchAndApplyAsync([&] { return owner.IsCurrent(); });
    if (fetch == Fetch::Stale) {
        _trustedRefreshRequested = true;
        ++_trustedRefreshRequestGeneration;
    }
    co_return fetch == Fetch::Applied;
}

// Does not look at the gate, as the first battle's recovery runs while the gate is closed.
Task<bool> ProfileSync::RefreshFreshAccountFirstBattleProfileAsync(std::function<bool()> ownerIsCurrent) {
    co_return !HasOptimisticWorkPending() && co_await FetchAndApplyAsync(ownerIsCurrent) == Fetch::Applied;
}

Task<ProfileSync::Fetch> ProfileSync::FetchAndApplyAsync(std::function<bool()> ownerIsCurrent) {
    // Both counters are read before the request. If either has moved when the answer arrives, the
    // snapshot may lack a newer change, and applying it would undo that change locally.
    const int64_t mutationVersion = OptimisticUpgradeCoordinator::ProfileMutationVersion();
    const int generation = _trustedRefreshRequestGeneration;
    const auto snapshot = co_await GameServices::Server()->FetchTrustedProfileSnapshot();
    if (!snapshot || !snapshot->success) co_return Fetch::Failed;
    if (!ownerIsCurrent() || HasOptimisticWorkPending() || generation != _trustedRefreshRequestGeneration ||
        mutationVersion != OptimisticUpgradeCoordinator::ProfileMutationVersion()) {
        co_return Fetch::Stale;
    }
    OptimisticUpgradeCoordinator::ApplyCanonicalSnapshot(*GameServices::Player(), *snapshot);
    NoteProfileLoaded();
    // Applying the snapshot may itself lead to a new request, which then stays owed.
    if (generation == _trustedRefreshRequestGeneration) _trustedRefreshRequested = false;
    GameServices::Instance()->PublishAuthoritativeProfileApplied();
    co_return Fetch::Applied;
}

Task<> ProfileSync::RecoverAndRefreshAfterReconnectAsync(NotifyPlayer notify) {
    const AccountFence owner = AccountFence::Capture();
    if (IsGatePending() || !owner.IsCurrent() || !owner.OwnsProfile()) co_return;
    // A second call for the same account generation leaves while the first is running. A recovery
    // for a newer account replaces the number, and the older one's cleanup then leaves it alone.
    if (std::exchange(_reconnectRecoveryGeneration, owner.generation) == owner.generation) co_return;
    const ScopeExit finish([&] {
        if (_reconnectRecoveryGeneration == owner.generation) _reconnectRecoveryGeneration = -1;
        if (owner.IsCurrent()) GameServices::Instance()->RequestGuildPresenceHeartbeat();
    });

    // The refresh follows the recoveries, so that its snapshot can include what they settled. The
    // fence is checked before each step, because the account may change during any wait.
    co_await SettleOptimisticWorkAsync(owner);
    if (owner.IsCurrent()) co_await DurableEconomyRecovery::RunAsync(notify == NotifyPlayer::Yes);
    if (owner.IsCurrent()) co_await BattleSettlement::Instance()->RecoverPendingBattleResultAsync(notify);
    if (owner.IsCurrent()) co_await RaidManager::RecoverPendingAttemptAsync("outbox_recovery");
    if (owner.IsCurrent()) co_await RefreshAsync(true);
    if (owner.IsCurrent()) ComebackRewardManager::RefreshAfterConnectivity();
}

Task<> ProfileSync::SettleOptimisticWorkAsync(AccountFence owner) {
    namespace Upgrades = OptimisticUpgradeCoordinator;
    if (OptimisticClaimCoordinator::HasPendingClaims()) {
        co_await OptimisticClaimCoordinator::WaitForSettlementAsync(kClaimSettlementWaitMs);
    }
    if (!owner.IsCurrent()) co_return;
    const bool quiet = co_await Upgrades::QuiesceForAuthoritativeRecoveryAsync(kQuiesceWaitMs);
    if (!owner.IsCurrent()) co_return;
    const auto server = GameServices::Server();
    const bool serverIdle = server && (co_await server->RecoverPendingServerEconomyStatusAsync()).authoritativeIdle;
    if (!owner.IsCurrent() || !Upgrades::HasPending()) co_return;
    // Reconciling needs both a quiet upgrade queue and an idle server; otherwise it is not tried.
    // Whatever is still pending after that is resumed, so that it does not stay paused.
    const bool reconciled = quiet && serverIdle && co_await Upgrades::ReconcileAfterAuthoritativeServerIdleAsync();
    if (owner.IsCurrent() && !reconciled && Upgrades::HasPending()) Upgrades::ResumePendingAfterConnectivity();
}

}  // namespace qv
