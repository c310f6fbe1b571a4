// The new player's first hero, registered with the server while the player waits, inside one budget of foreground
// time.
#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "app/boot/boot_step_guard.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "base/random.h"
#include "core/records/account_records.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {
namespace {

// One budget for the whole registration: the wait for upgrades, the calls and the pauses between
// them all draw on it.
constexpr int kBudgetMs = 7500;
// Counts the first call too, so there are at most two retries.
constexpr int kMaximumCalls = 3;
// Longer than kBudgetMs, so a pause that reaches this cap ends in the contention time-out instead
// of being waited out.
constexpr int kLongestPauseMs = 10'000;

StarterRegistrationResult AccountChanged() {
    return PlayFabBackend::StarterRegistrationFailure(
        "account_changed", "Starter registration was interrupted because the player account changed");
}

StarterRegistrationResult TimedOut(const char* message) {
    return PlayFabBackend::StarterRegistrationFailure("starter_registration_timeout", message);
}

// The pause before the next call: the server's delay, at least 1.2 s after the first call and 5 s after the second.
int ContentionPauseMs(int call, int delayMs) {
    const int floor = call == 1 ? 1200 : 5000;
    // The random part is added after the floor, so that clients refused together do not all return
    // together, and the cap comes last. If the random part is 100, a server delay of 500 gives
    // 1300 after the first call and 5100 after the second; a delay of 12000 gives 10000.
    return std::min(std::max(delayMs, floor) + Random::Range(75, 251), kLongestPauseMs);
}

}  // namespace

// Also serves as the detailed failure factory of the attempt below, so its parameters must keep
// fitting that use. An empty message is replaced, but an empty code stays empty.
StarterRegistrationResult PlayFabBackend::StarterRegistrationFailure(std::string code, std::string message) {
    StarterRegistrationResult result;
    result.success = false;
    result.errorCode = std::move(code);
    result.errorMessage = request_frame::Or(std::move(message), "Starter registration failed");
    return result;
}

// Worked out afresh from the one start time, so that time already used is not given out again.
// Zero means the budget is spent.
int PlayFabBackend::RemainingStarterRegistrationMs(double startedTimestamp) {
    return std::max(0, BootStepGuard::RemainingForegroundMilliseconds(startedTimestamp, kBudgetMs));
}

Task<StarterRegistrationResult> PlayFabBackend::RegisterStarterHero(std::string heroId, std::string instanceId) {
    // Taken before the first wait, so that the later checks compare with the account that asked
    // for the hero.
    const ResourceOwner owner = CaptureResourceOwner();
    // The clock starts before the wait for upgrades. If that takes 2000 ms, about 5500 ms are left
    // for calls and pauses.
    const double started = BootStepGuard::CaptureForegroundTimestamp();
    const Task<bool> settled = OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    // Index 0 is the settlement; another index means the budget ran out first, and no call is
    // made.
    if (co_await WhenAny(settled, BootStepGuard::DelayForegroundAsync(kBudgetMs)) != 0)
        co_return TimedOut("Starter registration could not begin in time");
    if (!IsCurrent(owner)) co_return AccountChanged();

    // Has no end condition of its own. It ends through a return: success, a changed account, spent
    // time, an error without a retry delay, or the third call.
    for (int call = 1;; ++call) {
        if (!IsCurrent(owner)) co_return AccountChanged();
        const int remaining = RemainingStarterRegistrationMs(started);
        if (remaining < 1) co_return TimedOut("Starter registration timed out");
        // An attempt may not outlast the budget: with 4000 ms left, it gets 4000.
        StarterRegistrationResult result =
            co_await RegisterStarterHeroAttempt(heroId, instanceId, std::min(kBudgetMs, remaining));
        // Comes before the result is looked at, so that a success for the earlier account is not
        // handed to the current one.
        if (!IsCurrent(owner)) co_return AccountChanged();
        if (result.success) {
            if (call > 1) {
                Log::Warning("[PlayFab] Starter registration resource contention recovered after {} total calls", call);
                AnalyticsTracker::Track("starter_registration_contention_recovered",
                                        {{"total_calls", call}, {"max_calls", kMaximumCalls}});
            }
            co_return result;
        }
        if (call == kMaximumCalls) {
            // The exhausted event is kept for errors this test accepts. Other failures of the last
            // call are returned without it.
            if (IsExplicitPlayerResourcePreHandlerError(result.errorCode)) {
                AnalyticsTracker::Track(
                    "starter_registration_contention_exhausted",
                    {{"error_code", result.errorCode}, {"total_calls", kMaximumCalls}, {"max_calls", kMaximumCalls}});
            }
            co_return result;
        }
        const std::optional<int> delayMs = TryGetPlayerResourceRetryDelay(result.errorCode, result.retryAfterMs);
        // No delay means that the error is not one to retry, and the caller gets it unchanged.
        if (!delayMs) co_return result;
        const int pauseMs = ContentionPauseMs(call, *delayMs);
        // Gives up at once when the pause would use all the time left: a pause of 5100 with 4000
        // remaining would leave no room for another call.
        if (pauseMs >= RemainingStarterRegistrationMs(started))
            co_return TimedOut("Starter registration timed out during server contention");
        // Reports the coming call, not the failed one, so the first retry is attempt 2.
        AnalyticsTracker::Track("starter_registration_auto_retry", {{"error_code", result.errorCode},
                                                                    {"retry_delay_ms", pauseMs},
                                                                    {"attempt", call + 1},
                                                                    {"max_attempts", kMaximumCalls}});
        co_await BootStepGuard::DelayForegroundAsync(pauseMs);
        if (!IsCurrent(owner)) co_return AccountChanged();
    }
}

// Makes one call and leaves retrying to RegisterStarterHero. The hero's instance id doubles as the
// request id, so repeated calls carry the same one. It does not wait for upgrades, because the
// caller has already done so, and its time-out stops in the background to agree with the
// foreground budget.
Task<StarterRegistrationResult> PlayFabBackend::RegisterStarterHeroAttempt(std::string heroId, std::string instanceId,
                                                                           int timeoutMs) {
    return request_frame::CallFunction<StarterRegistrationResult>(
        *this, {
                   .functionName = "RegisterStarterHero",
                   .parameter = Json::Object({{"heroId", heroId}, {"instanceId", instanceId}}),
                   .requestId = instanceId,
                   .failureFactory =
                       [] {
                           return StarterRegistrationFailure("starter_registration_interrupted",
                                                             "Starter registration was interrupted");
                       },
                   .timeoutMs = std::max(1, timeoutMs),
                   .label = "Starter registration",
                   .generatePlayStreamEvent = true,
                   .detailedFailureFactory = &StarterRegistrationFailure,
                   .waitForOptimisticUpgrades = false,
                   .pauseTimeoutWhileBackgrounded = true,
               });
}

}  // namespace qv
