// Deleting the signed-in account on the service. True only when the service accepted the deletion with a receipt;
// the caller clears the device after that, and owns the time limit.
#include "analytics/tenjin_manager.h"
#include "backend/server/play_fab_backend.h"

namespace qv {
namespace {

// Used when the service asks for a retry without naming a pause.
constexpr int kDefaultRetryPauseMs = 1000;

// The service's refusals of a protected account's deletion, which the player can mend by typing the password.
bool IsOwnerProofRefusal(const std::string& error) {
    // DeleteWithProof hands only these three codes to its caller; another error leaves the refusal
    // empty.
    return error == "password_required" || error == "wrong_password" || error == "too_many_attempts";
}

}  // namespace

// The empty password keeps the field out of the request, and a refusal is reduced to false.
Task<bool> PlayFabBackend::DeleteMyAccount() { co_return (co_await DeleteWithProof("")).deleted; }

Task<AccountDeletionResult> PlayFabBackend::DeleteAccount(std::string password) {
    return DeleteWithProof(std::move(password));
}

// Repeats DeleteMyAccountOnce until it succeeds, fails for good or runs out of attempts.
Task<AccountDeletionResult> PlayFabBackend::DeleteWithProof(std::string password) {
    // A retry must delete the account that the player asked to delete, never one signed in since.
    const std::function<bool()> ownerStillSignedIn = [fence = FenceFor(_playerId, _accountGeneration),
                                                      owner = _playerId] {
        // The fence checks this backend's player and generation; the second test checks that the
        // service client, which sends the request, holds the same player's session.
        return fence() && ServiceClient::Get().SignedInPlayerId() == owner;
    };
    for (int attempt = 0;; ++attempt) {
        // Asked again after each pause, since the account can change while the coroutine waits.
        if (!ownerStillSignedIn()) {
            Log::Warning("[PlayFab] Account deletion stopped: the account that asked for it is no longer signed in");
            co_return {};
        }
        const DeleteAccountAttempt outcome = co_await DeleteMyAccountOnce(password);
        if (outcome.success) co_return {.deleted = true};
        // Attempts count from 0, so the fifth request, attempt 4, is the last even if the service
        // would allow another.
        if (!outcome.retryable || attempt > 3) {
            co_return {.refusal = IsOwnerProofRefusal(outcome.error) ? outcome.error : std::string()};
        }
        // A missing or zero pause becomes 1000 ms; an answer of 50 is raised to 250, and one of
        // 5000 is cut to 1500.
        const int pause = std::clamp(outcome.retryAfterMs > 0 ? outcome.retryAfterMs : kDefaultRetryPauseMs, 250, 1500);
        // Names the request to come: after attempt 0 fails, it logs number 2.
        Log::Warning("[PlayFab] Account deletion preparation requested a safe retry ({}/{}).", attempt + 2,
                     ACCOUNT_DELETION_MAX_REQUESTS);
        co_await Delay(pause);
    }
}

Task<PlayFabBackend::DeleteAccountAttempt> PlayFabBackend::DeleteMyAccountOnce(std::string password) {
    // Both callbacks hold a copy of this source, and the coroutine waits on its task, so every
    // path through them has to set a result or the wait would not end.
    const CompletionSource<DeleteAccountAttempt> completion;
    Json parameter =
        Json::Object({{"tenjinAnalyticsInstallationId", TenjinManager::GetAnalyticsInstallationIdForDeletion()},
                      {"tenjinCustomerUserId", TenjinManager::GetCustomerUserIdForDeletion()}});
    // The field is sent only when a password was typed, so the service can tell a missing proof
    // from a wrong one.
    if (!password.empty()) parameter.Set("password", password);
    ServiceClient::Get().Call(
        ServiceOperation::ExecuteCloudScript,
        Json::Object({{"FunctionName", "DeleteMyAccount"},
                      {"FunctionParameter", parameter},
                      {"GeneratePlayStreamEvent", false}}),
        [completion](const Json& response) {
            // The call itself can succeed while the script behind it failed; such an answer
            // carries its error here.
            if (response["Error"].HasValue()) {
                Log::Error("[PlayFab] DeleteMyAccount CloudScript error: {}", response["Error"]["Message"].AsString());
                completion.TrySetResult({});
                return;
            }
            Json answer;
            // An exception from reading the answer is turned into a result here, so that the
            // waiting coroutine still ends.
            try {
                answer = ReadCloudScriptObject(response["FunctionResult"]);
            } catch (const std::exception& fault) {
                Log::Error("[PlayFab] DeleteMyAccount parse error: {}", fault.what());
                completion.TrySetResult({});
                return;
            }
            const std::string receipt = answer["jobReceiptId"].AsString();
            // Success without a receipt does not count as deleted. It falls through to the warning
            // below, which names the missing receipt when the service gave no error.
            if (answer["success"].AsBool() && !receipt.empty()) {
                Log::Info("[PlayFab] Full account deletion accepted. Receipt: {}", receipt);
                completion.TrySetResult({.success = true});
                return;
            }
            const std::string error = answer["error"].AsString();
            Log::Warning("[PlayFab] Full account deletion was not verified: {}",
                         error.empty() ? "missing deletion receipt" : error);
            // The retry wish and pause steer the loop in DeleteWithProof; the error text decides
            // whether the player is asked for the password.
            completion.TrySetResult({.retryable = answer["retryable"].AsBool(),
                                     .retryAfterMs = answer["retryAfterMs"].AsInt(),
                                     .error = error});
        },
        [completion](const ServiceError& error) {
            Log::Error("[PlayFab] DeleteMyAccount failed: {}", error.report);
            completion.TrySetResult({});
        });
    co_return co_await completion.GetTask();
}

}  // namespace qv
