// The one way in which a request of the server client runs a cloud-script function: behind the account fence, after
// the optimistic upgrades settle, raced against its own limit.
#include "app/boot/boot_step_guard.h"
#include "backend/server/play_fab_backend.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {

// Runs one cloud-script call and reduces whatever happens to a single CloudAnswer. The account
// fence is taken before the first wait, so a change of account while upgrades settle is noticed
// too. DispatchCloudCall then starts the request, and its task is raced against a timer in
// foreground or real time. The fence is asked again before the outcome is used, which makes a
// change of account outrank both a timeout and an answer. A timeout does not cancel the request;
// its late answer is simply not returned.
Task<PlayFabBackend::CloudAnswer> PlayFabBackend::RunCloudRequest(CloudCall call) {
    const std::function<bool()> fenceHolds = FenceFor(_playerId, _accountGeneration);
    const CloudAnswer accountChanged{.kind = CloudAnswer::Kind::AccountChanged};
    if (call.waitForOptimisticUpgrades) co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    if (!fenceHolds()) co_return accountChanged;

    const std::string label = call.label;
    const Task<CloudAnswer> answered = DispatchCloudCall(call, fenceHolds);
    const Task<> timer = call.pauseTimeoutWhileBackgrounded ? BootStepGuard::DelayForegroundAsync(call.timeoutMs)
                                                            : Delay(call.timeoutMs);
    const bool answeredFirst = answered.IsCompleted() || co_await WhenAny(answered, timer) == 0;
    if (!fenceHolds()) co_return accountChanged;
    if (!answeredFirst) co_return CloudAnswer{.code = "timeout", .message = label + " timed out"};
    CloudAnswer answer = answered.Result();
    if (!fenceHolds()) co_return accountChanged;
    co_return answer;
}

// Sends the call; its task completes with the service's answer, or with a change of account once the fence falls.
Task<PlayFabBackend::CloudAnswer> PlayFabBackend::DispatchCloudCall(const CloudCall& call,
                                                                    const std::function<bool()>& fenceHolds) {
    const CompletionSource<CloudAnswer> completion;
    const CloudAnswer accountChanged{.kind = CloudAnswer::Kind::AccountChanged};
    Json request = Json::Object({{"FunctionName", call.functionName},
                                 {"FunctionParameter", call.parameter},
                                 {"GeneratePlayStreamEvent", call.generatePlayStreamEvent}});
    // The callbacks take copies of the label and the fence because they can run after this method
    // has returned and its reference parameters are gone.
    const std::string label = call.label;
    try {
        ServiceClient::Get().Call(
            ServiceOperation::ExecuteCloudScript, std::move(request),
            [completion, fenceHolds, label, accountChanged](const Json& response) {
                // The fence is asked before the answer is read, so a reply for an account that has
                // been left is neither interpreted nor logged as a failure.
                completion.TrySetResult(fenceHolds() ? CloudAnswerOf(response, label) : accountChanged);
            },
            [completion, fenceHolds, label, accountChanged](const ServiceError& error) {
                completion.TrySetResult(fenceHolds() ? CloudFailureOf(error, label) : accountChanged);
            });
    } catch (const std::exception& fault) {
        // Settles the source on both paths; otherwise the caller would sit out its whole limit for
        // a request that did not start.
        if (fenceHolds()) {
            Log::Warning("[PlayFab] {} request could not start: {}", label, ExceptionTypeName(fault));
            completion.TrySetResult({.code = "dispatch_exception", .message = label + " request could not start"});
        } else {
            completion.TrySetResult(accountChanged);
        }
    }
    return completion.GetTask();
}

// The function's result, or the script's error, which is logged; an error that says nothing reads as an empty answer.
PlayFabBackend::CloudAnswer PlayFabBackend::CloudAnswerOf(const Json& response, const std::string& label) {
    const Json& scriptError = response["Error"];
    // A script error wins even if a result came with it. A FunctionResult that is present but null
    // still counts as a result.
    if (!scriptError.HasValue() && response.Has("FunctionResult"))
        return {.kind = CloudAnswer::Kind::Result, .result = response["FunctionResult"]};
    std::string code = scriptError["Error"].AsString();
    std::string message = scriptError["Message"].AsString();
    // Code and message are filled in separately, so an error with a name but no text keeps its
    // name and reads "Empty response".
    if (code.empty()) code = "empty_response";
    if (message.empty()) message = "Empty response";
    Log::Warning("[PlayFab] {} failed [{}] after {} API calls: {}", label, code, response["APIRequestsIssued"].AsInt(),
                 message);
    return {.code = std::move(code), .message = std::move(message)};
}

PlayFabBackend::CloudAnswer PlayFabBackend::CloudFailureOf(const ServiceError& error, const std::string& label) {
    Log::Warning("[PlayFab] {} failed: {}", label, error.errorMessage);
    // The code is the text form of the service's error value, and an empty message is passed on as
    // it is.
    return {.code = ToString(error.error), .message = error.errorMessage};
}

}  // namespace qv
