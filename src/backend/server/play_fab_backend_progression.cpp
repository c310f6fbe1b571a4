// Hero unlocks, levels and stars, and the trusted upgrades of gear, skills, leader abilities and faction talents.
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "core/records/upgrade_records.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {
namespace {

using request_frame::DirectCloudOutcome;
using request_frame::Failure;

constexpr int kHeroProgressionLimitMs = 15'000;
constexpr int kTrustedUpgradeLimitMs = 30'000;
constexpr int kFirstQueuedUpgradeSchema = 3;
constexpr const char* kProgressionSyncing = "Your reward is still syncing. Progression will resume shortly.";
constexpr const char* kStillConfirming = "The upgrade is still being confirmed. Tap again to resume safely.";

HeroProgressionResult ProgressionFailure(const HeroProgressionRequest& request, std::string code, std::string message) {
    HeroProgressionResult result = AnswerTo(request);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

HeroProgressionResult ProgressionAccountChanged(const HeroProgressionRequest& request) {
    return ProgressionFailure(request, "account_changed",
                              "Hero progression stopped because the player account changed");
}

TrustedUpgradeResult TrustedFailure(const TrustedUpgradeRequest& request, std::string code, std::string message) {
    TrustedUpgradeResult result = AnswerTo(request);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

TrustedUpgradeResult TrustedAccountChanged(const TrustedUpgradeRequest& request) {
    return TrustedFailure(request, "account_changed", "Progression stopped because the player account changed");
}

// Swaps only the text: a timeout or a settled retry code leaves the outcome open, so the player is
// told to tap again, while the code still reaches the caller. The code is tested first because the
// return moves it away.
TrustedUpgradeResult TrustedDetailedFailure(const TrustedUpgradeRequest& request, std::string code,
                                            std::string message) {
    const bool stillConfirming = code == "timeout" || PlayFabBackend::IsSettledCloudScriptRetryCode(code);
    std::string text =
        stillConfirming ? kStillConfirming : request_frame::Or(std::move(message), "Progression request interrupted.");
    return TrustedFailure(request, request_frame::OrRetryable(std::move(code)), std::move(text));
}

// The answer of one hero progression call as a result record.
HeroProgressionResult ReadProgressionAnswer(const HeroProgressionRequest& request, const DirectCloudOutcome& outcome) {
    // Works from the outside in: a service error, then a script error or missing result, then a
    // result that cannot be read. The timeout is sorted out by the caller before this point.
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        return ProgressionFailure(request, ToString(outcome.error.error), outcome.error.errorMessage);
    }
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    if (!answer.Received() || answer.HasScriptError() || !answer.HasFunctionResult()) {
        return ProgressionFailure(request, request_frame::Or(answer.ScriptErrorName(), "empty_response"),
                                  request_frame::Or(answer.ScriptErrorMessage(), "Empty hero progression response"));
    }
    try {
        std::string error;
        // FromJson may return nothing or throw, and both become a result here. These failures
        // carry an empty code, for which TryGetPlayerResourceRetryDelay gives no delay, so they
        // are not retried.
        if (auto result = FromJson<HeroProgressionResult>(answer.FunctionResult(), &error)) return std::move(*result);
        if (!error.empty()) return ProgressionFailure(request, "", "Hero progression parse error: " + error);
    } catch (const std::exception& fault) {
        return ProgressionFailure(request, "", std::string("Hero progression parse error: ") + fault.what());
    }
    return ProgressionFailure(request, "", "Invalid hero progression response");
}

}  // namespace

// Waits for open claims and, unless the queue sent the request, for the upgrade queue, then calls
// the server until it succeeds, gives an error that is not worth repeating or uses up its calls.
// The account is checked after each wait, because a player switch during it would hand the answer
// to the wrong account.
Task<HeroProgressionResult> PlayFabBackend::RequestHeroProgression(HeroProgressionRequest request) {
    if (request.requestId.empty() || request.action.empty() || request.heroId.empty())
        co_return Failure<HeroProgressionResult>("invalid_request", "Invalid hero progression request");
    const ResourceOwner owner = CaptureResourceOwner();
    // Decides two things below: whether to wait for the queue, and whether repeats are made here.
    const bool queueOwned = OptimisticUpgradeCoordinator::OwnsRequestId(request.requestId);
    if (!IsCurrent(owner)) co_return ProgressionAccountChanged(request);
    if (!co_await WaitForInstantClaimSettlement("Hero progression"))
        co_return ProgressionFailure(request, "reward_syncing", kProgressionSyncing);
    if (!IsCurrent(owner)) co_return ProgressionAccountChanged(request);
    // The queue is waiting for this very request, so it must not wait for the queue.
    if (!queueOwned) co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    if (!IsCurrent(owner)) co_return ProgressionAccountChanged(request);

    // The total includes the first call. A request from the queue gets a single one, and its
    // failure goes straight back.
    const int maximumCalls = queueOwned ? 1 : PLAYER_RESOURCE_MAX_TOTAL_CALLS;
    // No end condition is needed: the last permitted call returns its result whatever it is,
    // without a further delay.
    for (int call = 1;; ++call) {
        if (!IsCurrent(owner)) co_return ProgressionAccountChanged(request);
        HeroProgressionResult result = co_await RequestHeroProgressionAttempt(request, owner);
        if (!IsCurrent(owner)) co_return ProgressionAccountChanged(request);
        if (call >= maximumCalls || result.success) co_return result;
        // For economy_recovery_pending with retryAfterMs 0 this gives 1200 ms, and with 100 it
        // gives 250. An error outside the three retryable codes gives nothing and ends the loop.
        const std::optional<int> delayMs = TryGetPlayerResourceRetryDelay(result.errorCode, result.retryAfterMs);
        if (!delayMs) co_return result;
        co_await Delay(*delayMs);
        if (!IsCurrent(owner)) co_return ProgressionAccountChanged(request);
    }
}

Task<HeroProgressionResult> PlayFabBackend::RequestHeroProgressionAttempt(HeroProgressionRequest request,
                                                                          ResourceOwner owner) {
    if (!IsCurrent(owner)) co_return ProgressionAccountChanged(request);
    const DirectCloudOutcome outcome = co_await request_frame::CallCloudScriptWithin(
        "RequestHeroProgression", ToJson(request), true, kHeroProgressionLimitMs);
    // Checked before the timeout, so that a switch during a call that timed out is reported as
    // account_changed.
    if (!IsCurrent(owner)) co_return ProgressionAccountChanged(request);
    if (outcome.kind == DirectCloudOutcome::Kind::TimedOut)
        co_return ProgressionFailure(request, "timeout", "Hero progression timed out");
    co_return ReadProgressionAnswer(request, outcome);
}

// Makes up to four attempts, one after another: the request, one resume of it, the upgrade in the
// older schema, and one resume of that. They share one requestId. As in hero progression, the
// account is checked after each wait.
Task<TrustedUpgradeResult> PlayFabBackend::RequestTrustedUpgrade(TrustedUpgradeRequest request) {
    if (request.requestId.empty() || request.action.empty())
        co_return Failure<TrustedUpgradeResult>("invalid_request", "Invalid trusted progression request");
    const ResourceOwner owner = CaptureResourceOwner();
    if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
    if (!co_await WaitForInstantClaimSettlement("Trusted progression"))
        co_return TrustedFailure(request, "reward_syncing", kProgressionSyncing);
    if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
    // The account check sits inside the branch, as only this wait gives the account time to
    // change.
    if (!OptimisticUpgradeCoordinator::OwnsRequestId(request.requestId)) {
        co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
        if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
    }

    TrustedUpgradeResult result =
        co_await ExecuteTrustedUpgradeAttempt(request, "Trusted progression " + request.action);
    if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
    // One resume only: if the second answer is incomplete too, it goes on to the checks below as
    // it is.
    if (IsSettledCloudScriptRetry(result)) {
        Log::Warning("[PlayFab] Progression outcome was incomplete; safely resuming request {} once",
                     request.requestId);
        co_await Delay(SettledCloudScriptBackoffMs());
        if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
        result = co_await ExecuteTrustedUpgradeAttempt(request, "Trusted progression resume " + request.action);
        if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
    }
    // A request in schema 4 that is refused as invalid_request is tried again in schema 3; one
    // already in schema 3 is not, and neither is a talent upgrade.
    const bool olderSchemaMayServe = request.schemaVersion > kFirstQueuedUpgradeSchema &&
                                     request.action != "talent_upgrade" && !result.success &&
                                     result.errorCode == "invalid_request";
    if (!olderSchemaMayServe) co_return result;

    if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
    // Changes this coroutine's own copy. The older form asks for one level however many were
    // requested, so the caller must take the levels gained from the answer and not from its
    // request.
    request.schemaVersion = kFirstQueuedUpgradeSchema;
    request.requestedLevels = 1;
    request.targetLevel = -1;
    request.compactResponse = false;
    result = co_await ExecuteTrustedUpgradeAttempt(request, "Trusted progression V3 fallback " + request.action);
    if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
    if (IsSettledCloudScriptRetry(result)) {
        co_await Delay(SettledCloudScriptBackoffMs());
        if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
        result = co_await ExecuteTrustedUpgradeAttempt(request, "Trusted progression V3 resume " + request.action);
        if (!IsCurrent(owner)) co_return TrustedAccountChanged(request);
    }
    co_return result;
}

// Returns the call's task at once, so the factories hold their own copies of the request and do
// not refer to the parameter. It does not wait for optimistic upgrades, since
// RequestTrustedUpgrade has done so or is serving the queue itself.
Task<TrustedUpgradeResult> PlayFabBackend::ExecuteTrustedUpgradeAttempt(TrustedUpgradeRequest request,
                                                                        std::string label) {
    return request_frame::CallFunction<TrustedUpgradeResult>(
        *this, {
                   .functionName = "RequestTrustedUpgrade",
                   .parameter = ToJson(request),
                   .requestId = request.requestId,
                   .failureFactory =
                       [request] {
                           return TrustedFailure(request, "retryable",
                                                 "Progression request interrupted. Tap again to resume safely.");
                       },
                   .timeoutMs = kTrustedUpgradeLimitMs,
                   .label = std::move(label),
                   .generatePlayStreamEvent = false,
                   .detailedFailureFactory =
                       [request](std::string code, std::string message) {
                           return TrustedDetailedFailure(request, std::move(code), std::move(message));
                       },
                   .waitForOptimisticUpgrades = false,
               });
}

}  // namespace qv
