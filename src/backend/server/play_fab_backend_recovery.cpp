// The server's economy recovery: pass by pass, the server finishes the economy work that an interrupted request left
// pending, until it says that the account is idle.
#include <algorithm>
#include <array>

#include "analytics/analytics_tracker.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "base/random.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {
namespace {

constexpr int kRecoveryLimitMs = 12'000;
constexpr int kMaximumPasses = 4;
// Base waits in milliseconds, doubled from pass to pass when the server names no delay of its own.
constexpr int kFailedPassBaseMs = 1200;
constexpr int kPendingPassBaseMs = 500;
constexpr int kPendingAfterTerminalBaseMs = 250;

constexpr std::array<std::string_view, 4> kRetryableCodes = {"player_resource_processing",
                                                             "player_resource_lock_unavailable",
                                                             "economy_recovery_pending", "resource_recovery_pending"};

PlayFabBackend::PendingEconomyRecoveryResult FailedPass(std::string code) {
    return {.success = false, .errorCode = std::move(code)};
}

}  // namespace

bool PlayFabBackend::IsRetryablePendingEconomyRecoveryError(std::string_view errorCode) {
    return std::ranges::find(kRetryableCodes, errorCode) != kRetryableCodes.end();
}

// A positive delay from the server wins; otherwise the base doubles with each pass up to 4000.
// With base 1200, passes 0, 1 and 2 give 1200, 2400 and 4000 (4800 capped). The result is held
// between 250 and 5000, and a small random addition, which spreads out clients that failed
// together, can take it to 5250 at most.
int PlayFabBackend::PendingEconomyRecoveryRetryDelayMs(int retryAfterMs, int pass, int fallbackBaseMs) {
    int delay = retryAfterMs;
    if (delay < 1) delay = std::min(4000, std::max(250, fallbackBaseMs) * (1 << std::clamp(pass, 0, 3)));
    delay = std::clamp(delay, 250, 5000);
    return std::min(delay + Random::Range(75, 251), 5250);
}

// Three outcomes for a signed-in player: join the run already going for this account, answer from
// the remembered idle state, or start a new run. Joining keeps two callers from driving the passes
// side by side.
Task<ServerEconomyRecoveryStatus> PlayFabBackend::RecoverPendingServerEconomyStatusAsync() {
    if (!IsAuthenticated() || PlayerId().empty())
        return FromResult(ServerEconomyRecoveryStatus{.success = false, .errorCode = "not_authenticated"});
    if (_economyRecoveryTask.IsRunning() && _economyRecoveryOwnerGeneration == _accountGeneration &&
        _economyRecoveryOwner == PlayerId())
        return _economyRecoveryTask;
    // The remembered idle state holds for one account generation and only while neither the
    // upgrade queue nor the durable store reports pending work; new local work makes a fresh run
    // necessary.
    if (_economyIdleObserved && _economyIdleGeneration == _accountGeneration &&
        !OptimisticUpgradeCoordinator::HasPending() && !DurablePendingEconomy::HasBlockingPending()) {
        return FromResult(
            ServerEconomyRecoveryStatus{.success = true, .authoritativeIdle = true, .errorCode = "idle_cached"});
    }
    _economyRecoveryOwner = PlayerId();
    _economyRecoveryOwnerGeneration = _accountGeneration;
    const int serial = ++_economyRecoverySerial;
    _economyRecoveryTask = RecoverPendingServerEconomyCoreAsync(_economyRecoveryOwner, _accountGeneration, serial);
    return _economyRecoveryTask;
}

Task<ServerEconomyRecoveryStatus> PlayFabBackend::RecoverPendingServerEconomyCoreAsync(std::string ownerPlayerId,
                                                                                       int64_t ownerGeneration,
                                                                                       int serial) {
    // A run clears the shared fields only while it is the newest: if run 1 ends after run 2 has
    // begun, the serial is 2 and run 2's task stays in place.
    const auto endRun = [this, serial] {
        if (_economyRecoverySerial != serial) return;
        _economyRecoveryTask = {};
        _economyRecoveryOwner.clear();
        _economyRecoveryOwnerGeneration = 0;
    };
    ServerEconomyRecoveryStatus status;
    try {
        co_await RunEconomyRecoveryPasses(ownerPlayerId, ownerGeneration, &status);
    } catch (...) {
        endRun();
        throw;
    }
    endRun();
    co_return status;
}

// Fills the status that lives in the awaiting coroutine, pass by pass. It ends when the server has
// nothing more pending, when a failure is not worth repeating, when the account changes or after
// four passes.
Task<> PlayFabBackend::RunEconomyRecoveryPasses(std::string ownerPlayerId, int64_t ownerGeneration,
                                                ServerEconomyRecoveryStatus* status) {
    for (int pass = 0; pass < kMaximumPasses; ++pass) {
        status->passes = pass + 1;
        const std::optional<PendingEconomyRecoveryResult> answer = co_await RecoverPendingEconomyPass();
        // Tested before the answer is read; anyCommitted is reset as well, so the new account is
        // not told of the old one's commits.
        if (!IsAuthenticated() || _accountGeneration != ownerGeneration || PlayerId() != ownerPlayerId) {
            status->success = false;
            status->anyCommitted = false;
            status->errorCode = "account_changed";
            co_return;
        }
        int delayMs = 0;
        if (answer && answer->success) {
            status->success = true;
            // Once true it stays true over later passes, while the fields below describe the
            // latest pass.
            status->anyCommitted = status->anyCommitted || answer->committed;
            status->morePending = answer->morePending;
            status->flow = answer->flow;
            status->errorCode = answer->errorCode;
            status->retryAfterMs = std::max(0, answer->retryAfterMs);
            if (answer->failed) {
                Log::Warning("[PlayFab] An interrupted {} was resolved without committing: {}", answer->flow,
                             request_frame::Or(answer->errorCode, "unknown"));
            }
            // Idle needs both signs: nothing pending and a terminal answer. Without the latter the
            // run ends as a success, but idle is not recorded.
            if (!answer->morePending) {
                if (answer->terminal) {
                    status->authoritativeIdle = true;
                    _economyIdleObserved = true;
                    _economyIdleGeneration = ownerGeneration;
                }
                co_return;
            }
            // Passes 0 to 2 wait before the next. The last leaves the delay at 0 and falls out of
            // the loop to the event below.
            if (pass <= 2) {
                const int base = answer->terminal ? kPendingAfterTerminalBaseMs : kPendingPassBaseMs;
                delayMs = PendingEconomyRecoveryRetryDelayMs(answer->retryAfterMs, pass, base);
            }
        } else {
            _economyIdleObserved = false;
            status->success = false;
            status->errorCode = answer ? answer->errorCode : "empty_response";
            status->retryAfterMs = answer ? std::max(0, answer->retryAfterMs) : 0;
            // An unlisted code, empty_response among them, ends the run at once, and so does a
            // failure in the last pass.
            if (!IsRetryablePendingEconomyRecoveryError(status->errorCode) || pass > 2) {
                if (answer && !answer->errorCode.empty())
                    Log::Warning("[PlayFab] Pending economy recovery deferred: {}", answer->errorCode);
                co_return;
            }
            delayMs = PendingEconomyRecoveryRetryDelayMs(status->retryAfterMs, pass, kFailedPassBaseMs);
        }
        co_await Delay(delayMs);
    }
    // Reached only when the fourth pass succeeded but work was still pending; a failed fourth pass
    // has returned above.
    _economyIdleObserved = false;
    AnalyticsTracker::Track("economy_recovery_retry_exhausted", {{"flow", status->flow},
                                                                 {"passes", status->passes},
                                                                 {"error_code", status->errorCode},
                                                                 {"more_pending", status->morePending}});
}

// An interruption is reported as recovery_interrupted, which is not on the retryable list, so the
// run stops there.
Task<std::optional<PlayFabBackend::PendingEconomyRecoveryResult>> PlayFabBackend::RecoverPendingEconomyPass() {
    PendingEconomyRecoveryResult result = co_await request_frame::CallFunction<PendingEconomyRecoveryResult>(
        *this, {
                   .functionName = "RecoverPendingEconomy",
                   .parameter = Json::Object({{"schemaVersion", 1}}),
                   .failureFactory = [] { return FailedPass("recovery_interrupted"); },
                   .timeoutMs = kRecoveryLimitMs,
                   .label = "Pending economy recovery",
                   .generatePlayStreamEvent = true,
                   .detailedFailureFactory = [](std::string code, std::string) { return FailedPass(std::move(code)); },
                   .waitForOptimisticUpgrades = false,
               });
    co_return result;
}

}  // namespace qv
