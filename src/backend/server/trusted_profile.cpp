// The server's authoritative copy of the player's economy and progression, fetched within a time budget and a limit
// of calls, retried while the server is busy or the transport fails.
#include <cmath>

#include "app/boot/boot_step_guard.h"
#include "backend/server/play_fab_backend.h"
#include "base/random.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {
namespace {

using Snapshot = std::shared_ptr<TrustedProfileSnapshot>;

// Fetches the server's copy of the profile and hands back every outcome as a snapshot, with faults
// expressed as success false and a code. The runtime and boot entry points fix the account, the
// budget, the call limit and the clock, then share one loop. That loop gives each call the time
// still left, checks the account fence before and after it, and waits between retryable failures.
// Putting a snapshot into a profile is a separate step, ApplyTrustedProfile, which the fetch does
// not take.
Snapshot Failed(std::string code, std::string message) {
    auto snapshot = std::make_shared<TrustedProfileSnapshot>();
    snapshot->success = false;
    snapshot->errorCode = std::move(code);
    snapshot->errorMessage = std::move(message);
    return snapshot;
}

Snapshot AccountChanged() { return Failed("account_changed", "Trusted profile owner changed"); }
// The budget loop recognises this code and stops on it instead of trying again.
Snapshot TimedOut() { return Failed("timeout", "Trusted profile request timed out"); }

// Selects the longer waits in TrustedProfileRetryDelayMs; it has no say in whether a retry
// happens.
bool IsBusyCode(const std::string& code) {
    return code == "player_resource_processing" || code == "player_resource_lock_unavailable" ||
           code == "economy_recovery_pending" || code == "resource_recovery_pending";
}

// The budget's clock: foreground time when the fetch pauses in the background, else real time.
struct BudgetClock {
    bool foreground = false;
    // Reads the member above, so foreground must stay declared first. The start and the later
    // readings have to come from the same clock.
    double started = foreground ? BootStepGuard::CaptureForegroundTimestamp() : Time::RealtimePrecise();

    int RemainingMs(int totalMs) const {
        if (foreground) return BootStepGuard::RemainingForegroundMilliseconds(started, totalMs);
        // Rounded up so that the time left is not overstated: with 250.4 ms gone from a budget of
        // 1000, 251 are charged and 749 remain.
        const auto elapsed = static_cast<int>(std::ceil((Time::RealtimePrecise() - started) * 1000));
        return std::max(0, totalMs - elapsed);
    }
    Task<> Wait(int ms) const { return foreground ? BootStepGuard::DelayForegroundAsync(ms) : Delay(ms); }
};

Snapshot ReadSnapshot(const Json& response) {
    const Json& scriptError = response["Error"];
    // This catches a result that is absent; one that is present but has no value gets its own code
    // below.
    if (scriptError.HasValue() || !response.Has("FunctionResult")) {
        std::string message = scriptError["Message"].AsString();
        return Failed("cloudscript_error", message.empty() ? "Empty trusted profile response" : message);
    }
    const Json& result = response["FunctionResult"];
    if (!result.HasValue()) return Failed("invalid_response", "Invalid trusted profile response");
    std::string error;
    // A result that parses may still carry success false and the server's own error code. The busy
    // codes reach the retry loop this way.
    std::optional<TrustedProfileSnapshot> snapshot = FromJson<TrustedProfileSnapshot>(result, &error);
    if (!snapshot) return Failed("parse_error", error);
    return std::make_shared<TrustedProfileSnapshot>(std::move(*snapshot));
}

}  // namespace

// Null answers false here, but the budget loop has already replaced a null snapshot with an
// invalid_response failure.
bool PlayFabBackend::IsRetryableTrustedProfileSnapshot(const TrustedProfileSnapshot* snapshot) {
    if (!snapshot || snapshot->success) return false;
    return snapshot->IsRetryableFailure();
}

int PlayFabBackend::TrustedProfileRetryDelayMs(const TrustedProfileSnapshot* snapshot, int completedCall) {
    const bool busy = snapshot && IsBusyCode(snapshot->errorCode);
    const int base = busy ? 1200 : 250;
    const int step = busy ? 750 : 250;
    // The server's hint is held between 0 and 10 seconds, so a negative or huge value cannot
    // distort the wait.
    const int hint = snapshot ? std::clamp(snapshot->retryAfterMs, 0, 10'000) : 0;
    // The loop passes 0 after its first call. A busy answer then gives 1200 ms and the next one
    // 1950, before the random part; a hint of 5000 would replace either.
    const int delay = std::max(base + step * std::max(0, completedCall), hint) + Random::Range(75, 251);
    return std::min(delay, 10'000);
}

Task<std::shared_ptr<TrustedProfileSnapshot>> PlayFabBackend::FetchTrustedProfileSnapshot() {
    // The false selects real time, so this budget keeps running while the game is in the
    // background. The boot variant passes true and pauses.
    return FetchTrustedProfileSnapshotWithinBudget(_playerId, _accountGeneration,
                                                   TRUSTED_PROFILE_RUNTIME_TOTAL_TIMEOUT_MS,
                                                   TRUSTED_PROFILE_RUNTIME_MAX_TOTAL_CALLS, false);
}

Task<std::shared_ptr<TrustedProfileSnapshot>> PlayFabBackend::FetchTrustedProfileSnapshotForBoot(int totalTimeoutMs) {
    return FetchTrustedProfileSnapshotWithinBudget(_playerId, _accountGeneration, std::max(1, totalTimeoutMs),
                                                   TRUSTED_PROFILE_BOOT_MAX_TOTAL_CALLS, true);
}

Task<std::shared_ptr<TrustedProfileSnapshot>> PlayFabBackend::FetchTrustedProfileSnapshotWithinBudget(
    std::string ownerPlayerId, int64_t accountGeneration, int totalTimeoutMs, int maxCalls,
    bool pauseTimeoutWhileBackgrounded) {
    const BudgetClock clock{.foreground = pauseTimeoutWhileBackgrounded};
    const int total = std::max(1, totalTimeoutMs);
    // Even a limit of zero or less allows one call.
    const int calls = std::max(1, maxCalls);
    const std::function<bool()> fenceHolds = FenceFor(ownerPlayerId, accountGeneration);
    Snapshot last;
    for (int call = 0; call < calls; ++call) {
        if (!fenceHolds()) co_return AccountChanged();
        const int remaining = clock.RemainingMs(total);
        // With the budget spent, the last real failure tells the caller more than a plain timeout.
        if (remaining <= 0) co_return last ? last : TimedOut();
        last = co_await FetchTrustedProfileSnapshotOnce(remaining, pauseTimeoutWhileBackgrounded);
        if (!last) last = Failed("invalid_response", "Invalid trusted profile response");
        if (!fenceHolds()) co_return AccountChanged();
        if (last->success || !IsRetryableTrustedProfileSnapshot(last.get())) co_return last;
        // A call that timed out had been given all the remaining time, and after the last call a
        // wait would serve nothing.
        if (last->errorCode == "timeout" || call + 1 >= calls) co_return last;
        const int delay = TrustedProfileRetryDelayMs(last.get(), call);
        // A wait that would use up the budget is not begun: with 1200 ms left and a delay of 1300,
        // the last failure is returned at once.
        if (delay >= clock.RemainingMs(total)) co_return last;
        co_await clock.Wait(delay);
    }
    co_return last;
}

Task<std::shared_ptr<TrustedProfileSnapshot>> PlayFabBackend::FetchTrustedProfileSnapshotOnce(
    int timeoutMs, bool pauseTimeoutWhileBackgrounded) {
    const CompletionSource<Snapshot> completion;
    const Json request = Json::Object({{"FunctionName", "GetTrustedProfile"},
                                       {"FunctionParameter", Json::Object()},
                                       {"GeneratePlayStreamEvent", false}});
    try {
        ServiceClient::Get().Call(
            ServiceOperation::ExecuteCloudScript, request,
            [completion](const Json& response) { completion.TrySetResult(ReadSnapshot(response)); },
            [completion](const ServiceError& error) {
                // Separate codes keep a passing transport fault apart from a lasting one for the
                // retry decision.
                if (IsTransientPlayFabError(&error)) {
                    completion.TrySetResult(
                        Failed("transport_transient", error.errorMessage.empty()
                                                          ? "The trusted profile service could not be reached"
                                                          : error.errorMessage));
                } else {
                    completion.TrySetResult(Failed("transport_error", error.errorMessage));
                }
            });
    } catch (const std::exception& fault) {
        completion.TrySetResult(Failed("transport_transient",
                                       "Trusted profile request could not start (" + ExceptionTypeName(fault) + ")"));
    }
    const Task<Snapshot> answered = completion.GetTask();
    const BudgetClock clock{.foreground = pauseTimeoutWhileBackgrounded};
    // The limit runs on the clock that the budget loop uses. An answer that arrives after the
    // timer wins still settles the source, but this fetch no longer reads it.
    if (!answered.IsCompleted() && co_await WhenAny(answered, clock.Wait(std::max(1, timeoutMs))) != 0) {
        co_return TimedOut();
    }
    co_return answered.Result();
}

void PlayFabBackend::ApplyTrustedProfile(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot,
                                         bool preserveMonotonicStageProgress) {
    // When the coordinator defers, the profile is left untouched and the caller is not told.
    if (OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(profile, snapshot)) return;
    profile.ApplyTrustedSnapshot(snapshot, preserveMonotonicStageProgress, false);
}

}  // namespace qv
