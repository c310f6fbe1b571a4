// The pump: one run at a time sends the head of the queue, decides by the answer, and retries, pauses or hands the
// head to the reconciliation.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "backend/server/play_fab_backend.h"
#include "base/log.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/rules/upgrade_queue_rules.h"
#include "economy/upgrade_queue.h"

namespace qv::OptimisticUpgradeCoordinator {
namespace {

// What one send was made for, so that a hero upgrade is never retried under another account.
struct SendContext {
    // Only the Hero kind is held to the rest of this context; HeroContextHolds lets the others
    // through.
    UpgradeKind kind = UpgradeKind::Coalescing;
    GameServices* services = nullptr;
    std::shared_ptr<IBackendService> backend;
    std::string playerId;
    // -1 is also what AccountGenerationOf gives for a backend that is not the server client.
    int64_t accountGeneration = -1;
};

// Next goes round the loop with whatever then heads the queue, End leaves it. PrepareFirstSend
// also answers Next when the head is ready to be sent.
enum class Step { Next, End };

// True while the services, the backend and the player are the very ones that the context was taken
// from. An empty player id never passes.
bool IsCurrentHeroRetryContext(const TransactionPtr& head, const SendContext& context) {
    const PlayerProfile* profile = head->Profile().get();
    if (!IsCurrentProfile(profile) || !context.services || context.services != GameServices::Instance() ||
        context.services->Backend() != context.backend || context.playerId.empty() ||
        context.playerId != profile->playerId) {
        return false;
    }
    // A backend without an account generation has nothing more to compare. The server client must
    // also still be signed in as the same player under the same generation.
    if (!context.backend || AccountGenerationOf(context.backend.get()) < 0) return true;
    return context.backend->IsAuthenticated() &&
           AccountGenerationOf(context.backend.get()) == context.accountGeneration &&
           context.backend->PlayerId() == context.playerId;
}

bool HeroContextHolds(const TransactionPtr& head, const SendContext& context) {
    return context.kind != UpgradeKind::Hero || IsCurrentHeroRetryContext(head, context);
}

// Only sets a flag: the queue keeps its entries, but SendableHead yields no head and StartPump
// does nothing until it is cleared.
void Pause() { State()._pumpPausedForConnectivity = true; }

// The request id leaves the device only as a hash, and an empty error code is reported as
// no_response.
void TrackPausedAmbiguousRequest(const UpgradeTransaction& transaction, int attempts, const std::string& errorCode) {
    Log::Warning(
        "[OptimisticUpgrade] Paused an ambiguous request after {} attempts; reconnect/foreground will resume it.",
        attempts);
    AnalyticsTracker::Track("economy_upgrade_retry_paused",
                            {{"request_hash", AnalyticsTracker::HashSensitiveTelemetryId(transaction.RequestId())},
                             {"attempts", attempts},
                             {"error_code", errorCode.empty() ? std::string("no_response") : errorCode}});
    Pause();
}

// The wait before the next send of a failed head, or none when the pump must pause.
std::optional<int> RetryDelay(const UpgradeTransaction& head, const std::optional<ValidationAttempt>& validation,
                              int attempts) {
    // A send that threw has no validation and so an empty code.
    const std::string code = validation ? validation->errorCode : std::string();
    if (head.Kind() == UpgradeKind::Hero) {
        // A hero upgrade waits only for the codes that the backend lists as explicit pre-handler
        // errors. With no answer, or any other code, it pauses at the first failure, since the
        // server may have acted on it.
        const std::optional<int> delay =
            PlayFabBackend::IsExplicitPlayerResourcePreHandlerError(code)
                ? PlayFabBackend::TryGetPlayerResourceRetryDelay(code, validation ? validation->retryAfterMs : -1)
                : std::nullopt;
        // The attempts already include the send that just failed: with a limit of 3, the first two
        // failures may wait and the third pauses.
        if (!delay || attempts >= HeroResourceMaxTotalCalls) return std::nullopt;
        return delay;
    }
    if (attempts >= MaxTransientValidationAttempts) return std::nullopt;
    return UpgradeQueueRules::TransientRetryDelayMs(code, attempts, Random::Range(0, 5001));
}

}  // namespace

// Declared ahead because StartPump and PumpAsync call each other.
Task<> PumpAsync();

void StartPump() {
    const QueueState& state = State();
    // A run in progress needs no second start, as each pass reads the front of the queue again.
    if (state._pumpRunning || state._pumpPausedForConnectivity || state.Pending.empty()) return;
    PumpAsync();
}

namespace {

// The state of one run. Its generation is fixed at the start, so once the queue's number moves on
// the run is stale, and after each wait it must end without touching the queue or its flags.
struct Run {
    int64_t generation = State()._pumpGeneration;
    // Failures since a head was last settled; SettleAnswer sets it back to 0.
    int attempts = 0;

    bool Current() const { return generation == State()._pumpGeneration; }
};

// Asked again after each wait, because the queue or the account can change while the pump is
// suspended.
bool HeadHolds(const TransactionPtr& head) {
    const QueueState& state = State();
    return !state.Pending.empty() && state.Pending.front() == head && head->IsAccountContextCurrent();
}

// The projection already shows the upgrade, so no canonical profile is applied and the tail needs
// no rebase.
void ConfirmExactly(const TransactionPtr& head, const ValidationAttempt& validation) {
    PlayerProfile& profile = *head->Profile();
    // The revision never goes down: a profile at 12 that gets an answer with 11 stays at 12.
    // ShouldDeferAuthoritativeSnapshot turns away snapshots below it.
    profile.progressionRevision = std::max(profile.progressionRevision, validation.progressionRevision);
    head->TrackConfirmed();
    State().Pending.erase(State().Pending.begin());
    // Saved after the erase, so that the next boot does not find a confirmed upgrade in the
    // journal.
    SaveDurableUpgrades();
    ArmSnapshotGuard(SnapshotGuardMs);
}

// Before the first send: let repeated taps merge, and keep first sends apart.
Task<Step> PrepareFirstSend(Run run, TransactionPtr head, SendContext context) {
    QueueState& state = State();
    if (head->Kind() == UpgradeKind::Coalescing) {
        co_await Delay(UpgradeCoalesceDelayMs);
        if (!run.Current()) co_return Step::End;
        if (!HeadHolds(head)) co_return Step::Next;
        bool absorbed = false;
        // Merges only the direct neighbour and stops at the first that the head cannot absorb,
        // which keeps the order of the queue. Three taps that all merge leave one entry and cost
        // one send.
        while (state.Pending.size() >= 2 && head->TryAbsorb(*state.Pending[1])) {
            state.Pending.erase(state.Pending.begin() + 1);
            absorbed = true;
        }
        // The journal must describe the merged head, not the separate taps it came from.
        if (absorbed) SaveDurableUpgrades();
    }
    // Missions keep their own spacing in the reservation; the other kinds share
    // _lastUpgradeDispatchTimestamp.
    if (head->Kind() == UpgradeKind::Mission) {
        const bool reserved = co_await ReserveMissionLedgerDispatchAsync(
            {head->Profile(), context.services, context.backend, context.playerId, context.accountGeneration});
        if (!run.Current()) co_return Step::End;
        if (!reserved) {
            Pause();
            co_return Step::End;
        }
    } else {
        // If the last first send was 1500 ms ago, 2500 ms remain. With no earlier send the elapsed
        // time is huge, the remainder negative, and there is no wait.
        const double remaining =
            LedgerDispatchSpacingMs - MonotonicElapsedMilliseconds(state._lastUpgradeDispatchTimestamp);
        if (remaining > 0)
            co_await Delay(static_cast<int>(std::ceil(std::min<double>(LedgerDispatchSpacingMs, remaining))));
    }
    if (!run.Current()) co_return Step::End;
    if (!HeadHolds(head)) co_return Step::Next;
    // Stamped after the last wait, so the spacing counts from the send itself.
    if (head->Kind() != UpgradeKind::Mission) state._lastUpgradeDispatchTimestamp = MonotonicNow();
    co_return Step::Next;
}

// An exception becomes an empty answer, which SettleAnswer treats as a failed send: the outcome is
// unknown, so the head stays queued.
Task<std::optional<ValidationAttempt>> SendAsync(TransactionPtr head, std::shared_ptr<IBackendService> backend) {
    try {
        co_return co_await head->ValidateAsync(backend);
    } catch (const std::exception& fault) {
        Log::Warning("[OptimisticUpgrade] Background validation interrupted: {}", fault.what());
        co_return std::nullopt;
    }
}

// A failed send waits and goes again, or pauses the queue.
Task<Step> RetryAfterFailure(std::shared_ptr<Run> run, TransactionPtr head, std::optional<ValidationAttempt> validation,
                             SendContext context) {
    // The queue was paused while the send was under way, so this failure is neither counted nor
    // waited for.
    if (State()._pumpPausedForConnectivity) co_return Step::End;
    ++run->attempts;
    const std::optional<int> delay = RetryDelay(*head, validation, run->attempts);
    if (!delay) {
        TrackPausedAmbiguousRequest(*head, run->attempts, validation ? validation->errorCode : std::string());
        co_return Step::End;
    }
    // Checked before the wait and again after it, since the player can sign out or switch in
    // between.
    if (!HeroContextHolds(head, context)) {
        Pause();
        co_return Step::End;
    }
    co_await Delay(*delay);
    // The run comes first: a stale one must not set the pause flag for its successor.
    if (!run->Current()) co_return Step::End;
    if (!head->IsAccountContextCurrent() || !HeroContextHolds(head, context)) {
        Pause();
        co_return Step::End;
    }
    co_return Step::Next;
}

Step Paused() {
    Pause();
    return Step::End;
}

// The head to send, or none: the run is over, the queue is empty or paused, or its account is gone, which drops it.
TransactionPtr SendableHead(const Run& run) {
    QueueState& state = State();
    if (!run.Current() || state.Pending.empty() || state._pumpPausedForConnectivity) return nullptr;
    const TransactionPtr head = state.Pending.front();
    if (head->IsAccountContextCurrent()) return head;
    state.Pending.clear();
    return nullptr;
}

// With no backend the queue pauses; offline there is no server to settle with, and the head is done with.
std::optional<Step> StepWithoutServer(IBackendService* backend) {
    if (!backend) return Paused();
    if (!backend->IsOffline()) return std::nullopt;
    // The journal has no owner while the backend is offline, so there is nothing to save here.
    State().Pending.erase(State().Pending.begin());
    return Step::Next;
}

// Claims waiting in the claim outbox are settled before an upgrade is sent.
Task<std::optional<Step>> WaitForClaimsAsync(std::shared_ptr<Run> run, TransactionPtr head) {
    if (!OptimisticClaimCoordinator::HasPendingClaims()) co_return std::nullopt;
    const bool settled = co_await OptimisticClaimCoordinator::WaitForSettlementAsync(15'000);
    // The order matters: a timeout pauses the queue only if this run and this head still count.
    if (!run->Current()) co_return Step::End;
    if (!HeadHolds(head)) co_return Step::Next;
    if (!settled) co_return Paused();
    co_return std::nullopt;
}

// The answer confirms the head exactly, or settles it against the server's profile, or has it retried.
Task<Step> SettleAnswer(std::shared_ptr<Run> run, TransactionPtr head, std::optional<ValidationAttempt> validation,
                        SendContext context) {
    if (!run->Current()) co_return Step::End;
    if (!HeadHolds(head)) co_return Step::Next;
    if (!HeroContextHolds(head, context)) co_return Paused();
    // An exact answer is not enough by itself. If the projection is no longer visible, the head
    // goes on to the reconciliation or the retry.
    if (validation && validation->exact && head->IsProjectionVisible()) {
        ConfirmExactly(head, *validation);
        run->attempts = 0;
        co_return Step::Next;
    }
    if (validation && validation->needsCanonicalReconcile) {
        // When no usable snapshot could be had, this counts as a failed send and falls through to
        // the retry.
        const bool settled =
            co_await ReconcileHeadAsync(head, validation->canonicalSnapshot, validation->confirmedIntent,
                                        validation->errorCode, validation->errorMessage);
        if (!run->Current()) co_return Step::End;
        if (settled) {
            if (validation->confirmedIntent) head->TrackConfirmed();
            run->attempts = 0;
            co_return Step::Next;
        }
    }
    co_return co_await RetryAfterFailure(run, head, validation, context);
}

// One pass of the loop: the head is sent once and settled, retried or paused.
Task<Step> PumpOnce(std::shared_ptr<Run> run) {
    const TransactionPtr head = SendableHead(*run);
    if (!head) co_return Step::End;
    GameServices* services = GameServices::Instance();
    const std::shared_ptr<IBackendService> backend = services ? services->Backend() : nullptr;
    if (const std::optional<Step> step = StepWithoutServer(backend.get())) co_return *step;
    if (const std::optional<Step> step = co_await WaitForClaimsAsync(run, head)) co_return *step;
    // Taken after the wait for claims, so that the player id and the generation are those of this
    // send.
    const SendContext context{head->Kind(), services, backend,
                              head->Profile() ? head->Profile()->playerId : std::string(),
                              AccountGenerationOf(backend.get())};
    if (!HeroContextHolds(head, context)) co_return Paused();
    // A head that was sent before skips merging and spacing: the server may already know the
    // request, so its content must not grow.
    if (!head->HasBeenSent) {
        const Step prepared = co_await PrepareFirstSend(*run, head, context);
        // Next can mean that the head has changed, and HeadHolds tells that from a head that is
        // ready.
        if (prepared == Step::End || !HeadHolds(head)) co_return prepared;
    }
    // The preparation can take several seconds, so the account is checked once more right before
    // the send.
    if (!HeroContextHolds(head, context)) co_return Paused();
    const std::optional<ValidationAttempt> validation = co_await SendAsync(head, backend);
    co_return co_await SettleAnswer(run, head, validation, context);
}

}  // namespace

Task<> PumpAsync() {
    QueueState& state = State();
    if (state._pumpRunning) co_return;
    // Shared, so that the steps count their attempts in the same run.
    const auto run = std::make_shared<Run>();
    state._pumpRunning = true;
    try {
        while (co_await PumpOnce(run) == Step::Next) {
        }
    } catch (const std::exception& fault) {
        // A transaction that throws outside its send would restart the pump for ever; it pauses instead.
        Log::Exception(fault);
        if (run->Current()) Pause();
    }
    // A stale run leaves _pumpRunning alone, as the flag may by now belong to a newer run.
    if (!run->Current()) co_return;
    // Cleared before StartPump, which does nothing while it is set.
    state._pumpRunning = false;
    if (state.Pending.empty()) {
        RaiseQueueSettled();
    } else if (!state._pumpPausedForConnectivity) {
        StartPump();
    }
}

}  // namespace qv::OptimisticUpgradeCoordinator
