// Signing the device in with its guest account: a custom id made once and kept in the preference store. Transient
// failures are retried a few times, and a newer login or an account transition makes every older attempt harmless.
#include "app/boot/boot_step_guard.h"
#include "backend/server/play_fab_backend.h"
#include "base/random.h"
#include "platform/prefs.h"

namespace qv {
namespace {

// Finds or makes the device's guest id, then logs in with it until an attempt succeeds, fails for
// good or the attempts run out. Two counters under _guestLoginGate decide whose answer counts: one
// numbers the whole login, the other the single attempt. Callbacks compare both with the values
// they started with and do nothing when either has moved on. An accepted answer passes through
// AcceptLogin, which adopts the session and player before the waiting coroutine is released.
constexpr const char* kGuestPrefix = "guest_";
// Six characters of prefix and sixteen hex digits.
constexpr size_t kGuestIdLength = 22;

AuthResult LoginFailure(std::string message) { return {.success = false, .errorMessage = std::move(message)}; }

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Nothing when the store lost what it held: it began anew from a file that it could not read.
std::optional<std::string> ReadStoredGuestId() {
    if (Prefs::HasKey(PlayFabBackend::CUSTOM_ID_KEY)) return Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY);
    // A missing key together with a file set aside means that an id may have been lost, which must
    // stay distinct from a device that never had one.
    if (!Prefs::SetAsideFile().empty()) return std::nullopt;
    return std::string();
}

}  // namespace

// The first 16 characters of the Guid have to be lowercase hex without hyphens. Otherwise
// IsValidGuestCustomId would reject the id at the next start and a new one would replace it.
std::string PlayFabBackend::CreateCustomId() { return kGuestPrefix + Guid::New().substr(0, 16); }

bool PlayFabBackend::IsValidGuestCustomId(const std::string& customId) {
    if (customId.size() != kGuestIdLength || !customId.starts_with(kGuestPrefix)) return false;
    // The 6 is the length of the prefix and has to follow it; the size check above keeps the
    // iterator in range. "guest_0123456789abcdef" passes, while the same id with "ABCDEF" does
    // not.
    return std::all_of(customId.begin() + 6, customId.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::string> PlayFabBackend::LoadOrCreateGuestCustomId() {
    const std::optional<std::string> stored = ReadStoredGuestId();
    if (!stored) {
        Log::Warning("[PlayFab] Guest id could not be read: the preference store began anew");
        // Stopping here matters because the login asks for an account to be created: a fresh id
        // would silently give the player a new, empty account.
        return std::nullopt;
    }
    if (IsValidGuestCustomId(*stored)) return stored;
    if (Prefs::HasKey(CUSTOM_ID_KEY)) {
        if (!IsBlank(*stored)) Log::Warning("[PlayFab] Invalid local guest id replaced before authentication");
        // Has to run before SetString puts the new id under the same key.
        Prefs::SetAside(CUSTOM_ID_KEY);
    }
    std::string customId = CreateCustomId();
    Prefs::SetString(CUSTOM_ID_KEY, customId);
    Prefs::SetString(FRESH_BOOTSTRAP_CUSTOM_ID_KEY, customId);
    // A refused write does not stop the login; the id is still used for this run.
    if (!Prefs::Save()) Log::Warning("[PlayFab] Guest id could not be persisted: the store refused the write");
    return customId;
}

// Decides whether another attempt makes sense. No error details at all count as transient, as do
// connection trouble and the listed HTTP statuses: 503 is retried, 400 is not.
bool PlayFabBackend::IsTransientPlayFabError(const ServiceError* failure) {
    if (!failure) return true;
    if (failure->error == ServiceErrorCode::ConnectionError || failure->error == ServiceErrorCode::ServiceUnavailable) {
        return true;
    }
    static constexpr int kTransientStatuses[] = {408, 429, 500, 502, 503, 504};
    return std::ranges::find(kTransientStatuses, failure->httpCode) != std::end(kTransientStatuses);
}

Task<AuthResult> PlayFabBackend::LoginWithApple(std::string) { return LoginAsGuest(); }
Task<AuthResult> PlayFabBackend::LoginWithGoogle(std::string) { return LoginAsGuest(); }

Task<AuthResult> PlayFabBackend::LoginAsGuest() {
    const std::optional<std::string> customId = LoadOrCreateGuestCustomId();
    if (!customId) {
        co_return LoginFailure("The sign-in saved on this device could not be read, so a new account was not made");
    }
    int64_t operationGeneration = 0;
    {
        const std::lock_guard lock(_guestLoginGate);
        // Raising both counters makes callbacks of any earlier login stale from this moment, even
        // before the first request goes out.
        operationGeneration = ++_guestLoginOperationGeneration;
        ++_guestLoginAttemptGeneration;
    }
    for (int attempt = 1;; ++attempt) {
        const LoginAttemptResult outcome = co_await LoginAttemptAsync(*customId, operationGeneration);
        if (outcome.result.success || !outcome.retryable || attempt >= LOGIN_MAX_ATTEMPTS) co_return outcome.result;
        // The wait grows with the attempt: roughly 350 to 650 ms after the first, 700 to 1300 ms
        // after the second. The random part keeps devices from retrying in step.
        co_await BootStepGuard::DelayForegroundAsync(Random::Range(350, 651) * attempt);
        // The guard ends with the loop body, so the gate is free again when the next
        // LoginAttemptAsync takes it.
        const std::lock_guard lock(_guestLoginGate);
        if (_guestLoginOperationGeneration != operationGeneration) {
            co_return LoginFailure("Login was replaced by a newer attempt");
        }
    }
}

// Takes no lock itself; callers hold _guestLoginGate, or the two counters could be read from
// different moments.
bool PlayFabBackend::IsCurrentLoginAttempt(int64_t operationGeneration, int64_t attemptGeneration) const {
    return _guestLoginOperationGeneration == operationGeneration && _guestLoginAttemptGeneration == attemptGeneration;
}

Task<PlayFabBackend::LoginAttemptResult> PlayFabBackend::LoginAttemptAsync(std::string customId,
                                                                           int64_t operationGeneration) {
    const CompletionSource<LoginAttemptResult> completion;
    int64_t attemptGeneration = 0;
    {
        const std::lock_guard lock(_guestLoginGate);
        if (_guestLoginOperationGeneration != operationGeneration) {
            // Not retryable, so the replaced login ends instead of competing with the newer one.
            co_return LoginAttemptResult{LoginFailure("Login was replaced by a newer attempt"), false};
        }
        attemptGeneration = ++_guestLoginAttemptGeneration;
    }
    // A weak reference keeps an unanswered request from holding the backend alive.
    const std::weak_ptr<PlayFabBackend> weak = Self();
    const auto current = [weak, operationGeneration, attemptGeneration]() -> std::shared_ptr<PlayFabBackend> {
        auto self = weak.lock();
        return self && self->IsCurrentLoginAttempt(operationGeneration, attemptGeneration) ? self : nullptr;
    };
    try {
        // The gate was released above, so a callback that runs at once, inside this call, can take
        // it.
        ServiceClient::Get().Call(
            ServiceOperation::LoginWithCustomID, Json::Object({{"CustomId", customId}, {"CreateAccount", true}}),
            [current, weak, customId, completion](const Json& response) {
                const auto self = weak.lock();
                if (!self) return;
                // self is declared before the guard, so the gate is unlocked before the last
                // reference to its owner can go. A stale answer settles nothing, and its waiter
                // ends through the timeout.
                const std::lock_guard lock(self->_guestLoginGate);
                if (current()) self->AcceptLogin(response, customId, completion);
            },
            [current, weak, completion](const ServiceError& error) {
                const auto self = weak.lock();
                if (!self) return;
                const std::lock_guard lock(self->_guestLoginGate);
                if (!current()) return;
                Log::Error("[PlayFab] Login failed: {}", error.report);
                AuthResult failure = LoginFailure(error.errorMessage);
                if (error.errorName == kDeviceLinkCut) failure.errorCode = kDeviceLinkCut;
                completion.TrySetResult({failure, IsTransientPlayFabError(&error)});
            });
    } catch (const std::exception& fault) {
        const std::lock_guard lock(_guestLoginGate);
        if (IsCurrentLoginAttempt(operationGeneration, attemptGeneration)) {
            completion.TrySetResult({LoginFailure("Login request could not start: " + ExceptionTypeName(fault)), true});
        }
    }
    const Task<LoginAttemptResult> answered = completion.GetTask();
    // Index 0 is the answer and anything else the delay. The first test skips the wait when the
    // request was settled before the call returned.
    if (!answered.IsCompleted() &&
        co_await WhenAny(answered, BootStepGuard::DelayForegroundAsync(LOGIN_ATTEMPT_TIMEOUT_MS)) != 0) {
        const std::lock_guard lock(_guestLoginGate);
        // Makes this attempt stale, so that a late success cannot sign the player in after the
        // caller was told of a timeout.
        if (IsCurrentLoginAttempt(operationGeneration, attemptGeneration)) ++_guestLoginAttemptGeneration;
        completion.TrySetResult({LoginFailure("Login timed out"), true});
    }
    co_return answered.Result();
}

// Under _guestLoginGate, for the attempt that is still current.
void PlayFabBackend::AcceptLogin(const Json& response, const std::string& customId,
                                 const CompletionSource<LoginAttemptResult>& completion) {
    const std::string playerId = response["PlayFabId"].AsString();
    if (playerId.empty()) {
        // Retryable, since an answer without a player id gives nothing to sign in with.
        completion.TrySetResult({LoginFailure("Login returned an empty account"), true});
        return;
    }
    const bool created = response["NewlyCreated"].AsBool();
    const std::string sessionTicket = response["SessionTicket"].AsString();
    if (created) MarkFreshBootstrapPending(customId);
    ServiceClient::Get().AdoptSession(playerId, sessionTicket);
    AdoptAuthenticatedPlayer(playerId);
    // Set after AdoptAuthenticatedPlayer, so this login's value stands whatever that call does to
    // the field.
    _authenticatedAccountCreatedThisSession = created;
    // Comes last: whoever waits on the completion finds the session and player already in place.
    completion.TrySetResult(
        {{.success = true, .playerId = playerId, .sessionToken = sessionTicket, .isNewPlayer = created}, false});
}

}  // namespace qv
