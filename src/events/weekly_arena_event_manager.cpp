/*
 * Runs the client's requests for the arena event and turns each outcome into a result record.
 * Status reads and claims capture an account fence first, then pass through one bounded wait that
 * converts timeouts, faults and account changes into failure records. A successful status is
 * cached as trusted before pending claims are laid over the copy for screens. Online milestone
 * claims start from that cached snapshot, so a status must have been read before one can succeed.
 */
#include "events/weekly_arena_event_manager.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "events/rules/weekly_arena_event_profile.h"
#include "events/weekly_arena_event_trusted_status.h"

namespace qv {
namespace {

using Manager = WeeklyArenaEventManager;
namespace TrustedStatus = WeeklyArenaEventTrustedStatus;

constexpr const char* kAccountChanged = "The player account changed. Please try again.";

// Keeps awaiting a task whose caller has already been given a timeout. A fault that arrives later
// ends here as a log line, since nobody else is left to receive it.
template <class T>
Task<> ObserveLateOperation(Task<T> operation, std::string label) {
    try {
        co_await operation;
    } catch (const std::exception& fault) {
        Log::Warning("[ArenaEvent] Late {} failed safely: {}", label, fault.what());
    }
}

// Waits for a backend task and hands every bad outcome to `failure`, which builds a record of the
// caller's type. The order of checks matters: completion comes first, then fault, account and
// cancellation, so Result() is read only from a task that finished with a value.
template <class Record>
Task<Record> AwaitBounded(Task<Record> operation, AccountFence context, std::string label,
                          std::function<Record(std::string)> failure) {
    if (!operation) co_return failure(label + " could not start. Please try again.");
    if (!co_await CompletesWithin(operation, Manager::RequestTimeoutMs)) {
        // The timeout ends only the wait. A claim may still complete on the backend after the
        // caller has been told to try again.
        ObserveLateOperation(operation, label);
        co_return failure(label + " timed out. Please try again.");
    }
    if (operation.IsFaulted()) {
        co_return failure(fmt::format("{} failed. Please try again. ({})", label, operation.FaultMessage()));
    }
    // Checked after the wait because the account can change during it; an answer for the earlier
    // player must not reach the current one.
    if (!context.IsCurrent()) co_return failure(kAccountChanged);
    if (operation.IsCanceled()) co_return failure(label + " returned no result. Please try again.");
    co_return operation.Result();
}

WeeklyArenaEventStatus FailedStatus(std::string message) {
    return {{.success = false, .errorMessage = std::move(message)}};
}

WeeklyArenaEventClaimResult FailedClaim(std::string eventId, std::string message) {
    WeeklyArenaEventClaimResult result;
    result.errorMessage = std::move(message);
    result.eventId = std::move(eventId);
    return result;
}

WeeklyArenaProgressClaimResult FailedProgress(std::string eventId, std::string code, std::string message) {
    WeeklyArenaProgressClaimResult result;
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    // Only "account_changed" rules out a retry; every other code, "status_stale" included, leaves
    // the result retryable.
    result.retryable = result.errorCode != "account_changed";
    result.eventId = std::move(eventId);
    return result;
}

}  // namespace

WeeklyArenaEventWindow Manager::CurrentWindow() { return WeeklyArenaEventSchedule::Current(Clock::UtcNow()); }

// Reads the status from the backend, stores it as trusted and returns the presented copy. A failed
// read skips the cache, so the earlier trusted status stays in place.
Task<WeeklyArenaEventStatus> Manager::GetStatus() {
    const std::optional<AccountFence> context = TrustedStatus::TryCaptureContext();
    if (!context) co_return FailedStatus("Arena status is unavailable. Please try again.");
    const WeeklyArenaEventStatus status = co_await AwaitBounded<WeeklyArenaEventStatus>(
        context->backend->GetWeeklyArenaEventStatus(), *context, "Arena status", &FailedStatus);
    if (!status.success || !context->IsCurrent()) co_return status;
    // The backend's own status is stored, not the presented one. Otherwise milestones still being
    // settled would enter the trusted copy as if confirmed.
    TrustedStatus::Cache(*context, status);
    co_return BuildPresentedStatus(status, context->playerId);
}

// Not a coroutine: without a backend it returns an already completed failure, otherwise the
// backend's own task, with neither the time limit nor the account fence used by the claims.
Task<LadderPage> Manager::GetLeaderboard(std::string eventId, int startRank, int count) {
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    if (!backend) return FromResult(LadderPage{.success = false, .errorMessage = "No backend"});
    return backend->GetWeeklyArenaEventLeaderboard(std::move(eventId), startRank, count);
}

Task<WeeklyArenaEventClaimResult> Manager::ClaimReward(std::string eventId) {
    const std::optional<AccountFence> context = TrustedStatus::TryCaptureContext();
    if (!context) co_return FailedClaim(eventId, "Arena rewards are unavailable. Please try again.");
    co_return co_await AwaitBounded<WeeklyArenaEventClaimResult>(
        context->backend->ClaimWeeklyArenaEventReward(eventId), *context, "Arena reward claim",
        [eventId](std::string message) { return FailedClaim(eventId, std::move(message)); });
}

// Claims milestones by one of two routes. An offline backend is asked directly and awaited, while
// an online claim is handed to the coordinator together with a trusted snapshot and its revision.
Task<WeeklyArenaProgressClaimResult> Manager::ClaimProgress(std::string eventId) {
    const std::optional<AccountFence> context = TrustedStatus::TryCaptureContext();
    if (!context) {
        co_return FailedProgress(eventId, "account_changed", "Arena progress is unavailable. Please try again.");
    }
    // Must come before the snapshot, which is refused for an offline backend and would turn each
    // offline claim into "status_stale".
    if (context->backend->IsOffline()) {
        co_return co_await AwaitBounded<WeeklyArenaProgressClaimResult>(
            context->backend->ClaimWeeklyArenaProgressRewards(eventId), *context, "Arena progress claim",
            [eventId](std::string message) { return FailedProgress(eventId, "retryable", std::move(message)); });
    }
    WeeklyArenaEventStatus snapshot;
    int64_t revision = 0;
    // Also fails when the cached status is for another event or has nothing claimable, so the
    // player is asked to refresh.
    if (!TryGetTrustedProgressSnapshot(eventId, snapshot, revision)) {
        co_return FailedProgress(eventId, "status_stale", "Arena progress changed. Please refresh and try again.");
    }
    co_return OptimisticClaimCoordinator::ClaimWeeklyArenaProgressInstant(snapshot, revision);
}

void Manager::RecordAcceptedResult(const LadderAttackResult& result, IBackendService&, PlayerProfile& profile) {
    if (!result.success || result.arenaEventId.empty()) return;
    // When the profile does not move to the result's event, its score fields stay untouched, so
    // points of one week are not written over another's.
    if (!EnsureActiveProfileEvent(profile, result.arenaEventId)) return;
    // The fields are replaced, not added to, so recording the same result twice changes nothing. A
    // version below 1 becomes 1, and negative scores or battle counts become 0.
    profile.weeklyArenaEventScoringVersion = std::max(1, result.arenaEventScoringVersion);
    profile.weeklyArenaEventScore = std::max(0, result.arenaEventScore);
    profile.weeklyArenaEventCompletedBattles = std::max(0, result.arenaEventCompletedBattles);
}

bool Manager::EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId) {
    return WeeklyArenaEventProfile::EnsureActiveEvent(profile, eventId);
}

// Works on a copy, leaving the trusted status unchanged. With a claimed mask of 1 and a pending
// target of 3, the copy shows mask 3, so the first two milestones appear claimed.
WeeklyArenaEventStatus Manager::BuildPresentedStatus(const WeeklyArenaEventStatus& trusted, std::string_view playerId) {
    WeeklyArenaEventStatus presented = trusted;
    if (!presented.success) return presented;
    const int pending = OptimisticClaimCoordinator::GetPendingWeeklyArenaProgressTargetMask(playerId, trusted.eventId);
    if (pending != 0) {
        presented.progressClaimedMask |= pending;
        ReconcileMilestones(presented);
        // Has to follow ReconcileMilestones, which recomputes this flag. It holds back a further
        // claim while one is pending, even if another milestone is already earned.
        presented.canClaimProgress = false;
    }
    return presented;
}

// Rebuilds the milestone flags from the claimed mask, the battle count and the event window. Call
// it after changing the mask or the count, or the flags will disagree with them.
void Manager::ReconcileMilestones(WeeklyArenaEventStatus& status) {
    bool anyClaimable = false;
    for (size_t index = 0; index < status.progressMilestones.size(); ++index) {
        WeeklyArenaProgressMilestone& milestone = status.progressMilestones[index];
        // Bit `index` belongs to the milestone at that position: mask 5 marks the first and third.
        // The bound keeps the shift within the non-negative bits of an int, so later positions
        // read as unclaimed.
        milestone.claimed = index < 31 && (status.progressClaimedMask >> index & 1) != 0;
        milestone.earned = status.completedBattles >= milestone.requiredBattles;
        milestone.claimable = milestone.earned && !milestone.claimed && (status.isActive || status.isClaimWindow);
        anyClaimable = anyClaimable || milestone.claimable;
    }
    status.canClaimProgress = status.progressEnabled && anyClaimable;
}

}  // namespace qv
