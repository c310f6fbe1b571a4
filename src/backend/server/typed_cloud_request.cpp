// The one way in which a request of the server client runs a cloud-script function: behind the account fence, after
// the optimistic upgrades settle, raced against its own limit.
#include "app/boot/boot_step_guard.h"
#include "backend/server/play_fab_backend.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {

Task<PlayFabBackend::CloudAnswer> PlayFabBackend::RunCloudRequest(CloudCall call) {
    const std::function<bool()> fenceHolds = FenceFor(_playerId, _accountGeneration);
    const CloudAnswer accountChanged{.kind = CloudAnswer::Kind::AccountChanged};
    if (call.waitForOptimisticUpgrades) co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    if (!fenceHolds()) co_return accountChanged;

    const CompletionSource<CloudAnswer> completion;
    Json request = Json::Object({{"FunctionName", call.functionName},
                                 {"FunctionParameter", call.parameter},
                                 {"GeneratePlayStreamEvent", call.generatePlayStreamEvent}});
    const std::string label = call.label;
    try {
        ServiceClient::Get().Call(
            ServiceOperation::ExecuteCloudScript, std::move(request),
            [completion, fenceHolds, label, accountChanged](const Json& response) {
                if (!fenceHolds()) {
                    completion.TrySetResult(accountChanged);
                    return;
                }
                const Json& scriptError = response["Error"];
                if (!scriptError.HasValue() && response.Has("FunctionResult")) {
                    completion.TrySetResult({.kind = CloudAnswer::Kind::Result, .result = response["FunctionResult"]});
                    return;
                }
                std::string code = scriptError["Error"].AsString();
                std::string message = scriptError["Message"].AsString();
                if (code.empty()) code = "empty_response";
                if (message.empty()) message = "Empty response";
                Log::Warning("[PlayFab] {} failed [{}] after {} API calls: {}", label, code,
                             response["APIRequestsIssued"].AsInt(), message);
                completion.TrySetResult({.code = std::move(code), .message = std::move(message)});
            },
            [completion, fenceHolds, label, accountChanged](const ServiceError& error) {
                if (!fenceHolds()) {
                    completion.TrySetResult(accountChanged);
                    return;
                }
                Log::Warning("[PlayFab] {} failed: {}", label, error.errorMessage);
                completion.TrySetResult({.code = ToString(error.error), .message = error.errorMessage});
            });
    } catch (const std::exception& fault) {
        if (fenceHolds()) {
            Log::Warning("[PlayFab] {} request could not start: {}", label, ExceptionTypeName(fault));
            completion.TrySetResult({.code = "dispatch_exception", .message = label + " request could not start"});
        } else {
            completion.TrySetResult(accountChanged);
        }
    }

    const Task<CloudAnswer> answered = completion.GetTask();
    const Task<> timer = call.pauseTimeoutWhileBackgrounded ? BootStepGuard::DelayForegroundAsync(call.timeoutMs)
                                                            : Delay(call.timeoutMs);
    const bool answeredFirst = answered.IsCompleted() || co_await WhenAny(answered, timer) == 0;
    if (!fenceHolds()) co_return accountChanged;
    if (!answeredFirst) co_return CloudAnswer{.code = "timeout", .message = label + " timed out"};
    CloudAnswer answer = answered.Result();
    if (!fenceHolds()) co_return accountChanged;
    co_return answer;
}

}  // namespace qv
