// The pieces that the server client's requests share: failure records built on the device, and the loop that sends a
// request again while the server says that the player's resources are busy.
#pragma once

#include <functional>
#include <string>

#include "analytics/analytics_tracker.h"
#include "backend/server/play_fab_backend.h"
#include "engine/async/task.h"

namespace qv::request_frame {

inline constexpr const char* kRewardSyncingMessage = "Your reward is syncing. This action will continue automatically.";

inline std::string Or(std::string text, const char* fallback) { return text.empty() ? fallback : std::move(text); }
inline std::string OrRetryable(std::string code) { return Or(std::move(code), "retryable"); }

// A result of the operation's own type that says that it failed, and why.
template <class T>
T Failure(std::string code, std::string message) {
    T result{};
    result.success = false;
    result.errorCode = std::move(code);
    if constexpr (requires { result.errorMessage; }) {
        result.errorMessage = std::move(message);
    } else {
        result.message = std::move(message);
    }
    return result;
}

// The common detailed failure: an empty code is "retryable" and an empty message the operation's interrupted text.
template <class T>
T FilledFailure(std::string code, std::string message, const char* interrupted) {
    return Failure<T>(OrRetryable(std::move(code)), Or(std::move(message), interrupted));
}

// The typed cloud-script call with its arguments named.
template <class T>
struct CloudRequest {
    std::string functionName;
    Json parameter;
    std::string requestId;
    std::function<T()> failureFactory;
    int timeoutMs = 15'000;
    std::string label;
    bool generatePlayStreamEvent = true;
    std::function<T(std::string, std::string)> detailedFailureFactory;
    bool waitForOptimisticUpgrades = true;
    bool normalizeObjectResult = false;
    bool pauseTimeoutWhileBackgrounded = false;
};

template <class T>
Task<T> CallFunction(PlayFabBackend& backend, CloudRequest<T> request) {
    return backend.ExecuteTypedCloudRequest<T>(
        std::move(request.functionName), std::move(request.parameter), std::move(request.requestId),
        std::move(request.failureFactory), request.timeoutMs, std::move(request.label), request.generatePlayStreamEvent,
        std::move(request.detailedFailureFactory), request.waitForOptimisticUpgrades, request.normalizeObjectResult,
        request.pauseTimeoutWhileBackgrounded);
}

// At most PLAYER_RESOURCE_MAX_TOTAL_CALLS calls. `send` is told whether it is the first; `isCurrent` is the fence,
// asked before and after every call and wait; `accountChanged` is the answer when it fails.
template <class T>
Task<T> RetryBusyAnswers(std::function<bool()> isCurrent, std::function<Task<T>(bool firstCall)> send,
                         std::function<T()> accountChanged) {
    if (!isCurrent()) co_return accountChanged();
    for (int call = 1;; ++call) {
        if (!isCurrent()) co_return accountChanged();
        T result = co_await send(call == 1);
        if (!isCurrent()) co_return accountChanged();
        if (call >= PlayFabBackend::PLAYER_RESOURCE_MAX_TOTAL_CALLS || result.success) co_return result;
        const std::optional<int> delayMs =
            PlayFabBackend::TryGetPlayerResourceRetryDelay(result.errorCode, result.retryAfterMs);
        if (!delayMs) co_return result;
        co_await Delay(*delayMs);
        if (!isCurrent()) co_return accountChanged();
    }
}

// The parts of a cloud-script answer that the requests read by hand.
struct CloudScriptAnswer {
    Json response;  // null when no answer object came

    bool Received() const { return response.IsObject(); }
    const Json& FunctionResult() const { return response["FunctionResult"]; }
    bool HasFunctionResult() const { return FunctionResult().HasValue(); }
    bool HasScriptError() const { return response["Error"].HasValue(); }
    std::string ScriptErrorName() const { return TextOf(response["Error"]["Error"]); }
    std::string ScriptErrorMessage() const { return TextOf(response["Error"]["Message"]); }
    std::string ScriptErrorStackTrace() const { return TextOf(response["Error"]["StackTrace"]); }
    int Revision() const { return response["Revision"].AsInt(); }
    int ApiRequestsIssued() const { return response["APIRequestsIssued"].AsInt(); }

private:
    static std::string TextOf(const Json& value) { return value.IsString() ? value.AsString() : std::string(); }
};

// How one direct call of a function ended.
struct DirectCloudOutcome {
    enum class Kind { Answered, ServiceFailed, TimedOut };
    Kind kind = Kind::TimedOut;
    CloudScriptAnswer answer;
    ServiceError error;
};

// The request that the service's cloud-script execution takes.
inline Json CloudScriptRequest(const std::string& functionName, Json parameter, bool generatePlayStreamEvent) {
    return Json::Object({{"FunctionName", functionName},
                         {"FunctionParameter", std::move(parameter)},
                         {"GeneratePlayStreamEvent", generatePlayStreamEvent}});
}

// A stage of the faction campaign chapters: the text before the first hyphen is such a chapter's number.
bool IsFactionCampaignStageId(std::string_view stageId);
// A faction stage's war-order event: the call's own fields, then what it spent and earned, then its error code.
void TrackFactionOrders(std::string_view eventName, EventBody body, const FactionOrderResult& result,
                        std::string_view errorCode);

// Runs a function of the service directly, not through the typed call: the task ends when the service answers.
Task<DirectCloudOutcome> CallCloudScript(std::string functionName, Json parameter, bool generatePlayStreamEvent);
// The same, raced against the limit.
Task<DirectCloudOutcome> CallCloudScriptWithin(std::string functionName, Json parameter, bool generatePlayStreamEvent,
                                               int timeoutMs);

}  // namespace qv::request_frame
