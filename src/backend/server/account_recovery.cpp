// Protecting a guest account with an e-mail address and a password (once the code mailed to the address comes back),
// signing in with them, a new password set with the code of a recovery mail, and signing out of the device. Signing in
// links a new guest id to the e-mail's account and keeps it as the device's, so that the next boot's ordinary guest
// login returns to that account.
#include "backend/server/play_fab_backend.h"
#include "base/strings.h"
#include "platform/prefs.h"

namespace qv {
namespace {

// These texts are shared by the checks made on the device and by MapAccountError, so the player
// reads the same words whichever side refuses.
constexpr const char* kInvalidEmail = "Enter a valid email address.";
constexpr const char* kInvalidPassword = "Password must contain 6 to 100 characters.";
constexpr const char* kTimedOut = "The request timed out. Please try again.";
constexpr const char* kInvalidCode = "That code is wrong or has expired. Ask for a new one.";
constexpr const char* kHeld = "Too many attempts. Wait a few minutes and try again.";
constexpr size_t kCodeLength = 8;

using Result = AccountRecoveryResult;

// Each public method that takes an address runs it through here first, so that blanks and capitals
// make no difference to what is sent, stored or returned.
std::string NormalizeRecoveryEmail(const std::string& email) { return ToLower(Trim(email)); }

// An @ at position 0 is refused, as nothing would stand before it.
bool HasAtAfterFirst(const std::string& email) {
    const size_t at = email.find('@');
    return at != std::string::npos && at >= 1;
}

// The message that refuses them, or nothing.
std::optional<std::string> ValidateRecoveryCredentials(const std::string& email, const std::string& password) {
    // The last dot has to come after the first @: with the dot at 1 and the @ at 3 the address is
    // refused. This checks the rough shape only. The address is tested before the password, so
    // when both are bad the address is the one reported.
    const size_t lastDot = email.rfind('.');
    if (!HasAtAfterFirst(email) || lastDot == std::string::npos || lastDot < email.find('@')) return kInvalidEmail;
    if (!IsPasswordLengthAllowed(password)) return kInvalidPassword;
    return std::nullopt;
}

// Eight digits, blanks around them forgiven.
std::optional<std::string> ReadCode(const std::string& typed) {
    // Only the outer blanks go. "12345678" with a space at each end passes, while "1234 5678" is
    // nine characters long and is refused. An empty code passes the digit test, as there is
    // nothing to fail it, and is stopped by the length.
    const std::string code = Trim(typed);
    const bool digits = std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    return code.size() == kCodeLength && digits ? std::optional(code) : std::nullopt;
}

// Turns a service error into a result with a code for the caller and a text for the player. The
// names are tested before the switch, because their numeric code would otherwise decide the
// answer.
Result MapAccountError(const ServiceError& error) {
    // The service's own refusals of the account's guards, which no code of the list names.
    if (error.errorName == "SignInHeld") return Result::Fail("SignInHeld", kHeld);
    if (error.errorName == "InvalidAccountCode") return Result::Fail("InvalidCode", kInvalidCode);
    switch (error.error) {
        // An unknown account and a wrong password give the same answer, so the player is not told
        // which of the two it was.
        case ServiceErrorCode::AccountNotFound:
        case ServiceErrorCode::InvalidUsernameOrPassword:
        case ServiceErrorCode::InvalidEmailOrPassword:
            return Result::Fail("InvalidCredentials", "Email or password is incorrect.");
        case ServiceErrorCode::InvalidEmailAddress: return Result::Fail("InvalidEmail", kInvalidEmail);
        // An address that is taken and an account that is already linked both send the player to
        // sign in.
        case ServiceErrorCode::EmailAddressNotAvailable:
        case ServiceErrorCode::AccountAlreadyLinked:
            return Result::Fail("EmailInUse", "That email is already connected to an account. Use Sign In instead.");
        case ServiceErrorCode::InvalidPassword: return Result::Fail("InvalidPassword", kInvalidPassword);
        default:
            // A failure that brought no error record of the service: the connection, or an answer that is none.
            if (error.errorName.empty()) {
                return Result::Fail("ServerError", "The account server did not return a response.");
            }
            Log::Warning("[PlayFab] Account request failed: {}", error.report);
            // The service's own message reaches the player when it sent one; the general text
            // stands in for an empty one.
            return Result::Fail("ServerError", error.errorMessage.empty()
                                                   ? "The account request failed. Please try again."
                                                   : error.errorMessage);
    }
}

// The first of the answer and the limit.
Task<Result> WithinLimit(CompletionSource<Result> completion, int limitMs, Result onTimeout) {
    // When the limit passes first, the timeout is set as the result, so that a later answer's
    // TrySetResult changes nothing.
    if (co_await CompletesWithin(completion.GetTask(), limitMs)) co_return completion.GetTask().Result();
    completion.TrySetResult(onTimeout);
    co_return onTimeout;
}

}  // namespace

// Empty until an address was confirmed or used to sign in on this device, and again after
// SignOutLocal.
std::string PlayFabBackend::RecoveryEmail() const { return Prefs::GetString(RECOVERY_EMAIL_KEY); }

// Refused at once while no account is signed in; the answer counts only while that account is still the active one.
Task<AccountRecoveryResult> PlayFabBackend::CallForSignedInAccount(ServiceOperation operation, Json request,
                                                                   std::function<Result(const Json&)> accepted) {
    // Checked before the fence is made, since a fence for an empty player id would never hold.
    if (!_isAuthenticated || _playerId.empty()) {
        return FromResult(
            Result::Fail("NotAuthenticated", "Connect to the game server before protecting this account."));
    }
    // Taken before the request goes out, so that it stands for the account that asked. A sign-out
    // or another sign-in in the meantime makes it fail, and the answer becomes AccountChanged
    // whether the service accepted or refused.
    const std::function<bool()> fenceHolds = FenceFor(_playerId, _accountGeneration);
    const Result accountChanged = Result::Fail("AccountChanged", "The active account changed. Please try again.");
    const CompletionSource<Result> completion;
    ServiceClient::Get().Call(
        operation, request,
        [completion, fenceHolds, accountChanged, accepted](const Json& answer) {
            // The accepted handler runs for an answer that comes after the time limit too, as long
            // as the fence holds. Its side effects, such as keeping the confirmed address, then
            // still happen although the caller was told of a timeout.
            completion.TrySetResult(fenceHolds() ? accepted(answer) : accountChanged);
        },
        [completion, fenceHolds, accountChanged](const ServiceError& error) {
            completion.TrySetResult(fenceHolds() ? MapAccountError(error) : accountChanged);
        });
    return WithinLimit(completion, ACCOUNT_RECOVERY_TIMEOUT_MS, Result::Fail("Timeout", kTimedOut));
}

Task<AccountRecoveryResult> PlayFabBackend::LinkRecoveryEmail(std::string email, std::string password) {
    email = NormalizeRecoveryEmail(email);
    if (const auto refusal = ValidateRecoveryCredentials(email, password)) {
        return FromResult(Result::Fail("InvalidInput", *refusal));
    }
    // A username derived from the player id, so the player need not choose one. "qv" and the first
    // 18 characters of the id fit into the 20: a 16-character id gives 18 characters and is kept
    // whole, a longer one than 18 loses its end.
    const std::string username = ToLower("qv" + _playerId).substr(0, 20);
    // Success here does not store the address; that waits for ConfirmRecoveryEmail.
    return CallForSignedInAccount(ServiceOperation::AddUsernamePassword,
                                  Json::Object({{"Email", email}, {"Password", password}, {"Username", username}}),
                                  [email](const Json&) { return Result::Ok(email); });
}

// The account is protected from here on: the device keeps the address.
Task<AccountRecoveryResult> PlayFabBackend::ConfirmRecoveryEmail(std::string email, std::string code) {
    email = NormalizeRecoveryEmail(email);
    const std::optional<std::string> typed = ReadCode(code);
    // A code of the wrong shape gets the same answer as one that the service refuses, without a
    // request.
    if (!typed) return FromResult(Result::Fail("InvalidCode", kInvalidCode));
    return CallForSignedInAccount(ServiceOperation::ConfirmEmailAddress,
                                  Json::Object({{"Email", email}, {"Code", *typed}}), [email](const Json&) {
                                      // Written only after the service accepted the code and the
                                      // fence held, so RecoveryEmail does not show an unconfirmed
                                      // address or one confirmed for another account.
                                      Prefs::SetString(RECOVERY_EMAIL_KEY, email);
                                      Prefs::Save();
                                      return Result::Ok(email);
                                  });
}

// Needs no sign-in: the player who forgot the password may be signed in as a new guest, or not at all.
Task<AccountRecoveryResult> PlayFabBackend::ResetPassword(std::string email, std::string code, std::string password) {
    email = NormalizeRecoveryEmail(email);
    const std::optional<std::string> typed = ReadCode(code);
    // The code is judged before the address and the password, so a bad code is reported first.
    if (!typed) return FromResult(Result::Fail("InvalidCode", kInvalidCode));
    if (const auto refusal = ValidateRecoveryCredentials(email, password)) {
        return FromResult(Result::Fail("InvalidInput", *refusal));
    }
    const CompletionSource<Result> completion;
    // Called directly and not through CallForSignedInAccount, which would refuse a player who is
    // not signed in. There is no fence either: the answer belongs to the address, not to the
    // active account.
    ServiceClient::Get().Call(
        ServiceOperation::ResetPassword, Json::Object({{"Email", email}, {"Code", *typed}, {"Password", password}}),
        [completion, email](const Json&) { completion.TrySetResult(Result::Ok(email)); },
        [completion](const ServiceError& error) { completion.TrySetResult(MapAccountError(error)); });
    return WithinLimit(completion, ACCOUNT_RECOVERY_TIMEOUT_MS, Result::Fail("Timeout", kTimedOut));
}

Task<AccountRecoveryResult> PlayFabBackend::SendRecoveryEmail(std::string email) {
    email = NormalizeRecoveryEmail(email);
    // Looser than the check for credentials: an address without a dot is sent, and the service
    // decides on it.
    if (!HasAtAfterFirst(email)) return FromResult(Result::Fail("InvalidEmail", kInvalidEmail));
    const CompletionSource<Result> completion;
    ServiceClient::Get().Call(
        ServiceOperation::SendAccountRecoveryEmail, Json::Object({{"Email", email}, {"TitleId", RELEASE_TITLE_ID}}),
        [completion, email](const Json&) { completion.TrySetResult(Result::Ok(email)); },
        [completion](const ServiceError& error) { completion.TrySetResult(MapAccountError(error)); });
    return WithinLimit(completion, ACCOUNT_RECOVERY_TIMEOUT_MS, Result::Fail("Timeout", kTimedOut));
}

// Runs in two steps, the login and then the device link, each ending in a callback that checks
// that it still counts. The coroutine waits on one source for whichever step ends the matter. Bad
// input is refused before the transition begins, so it leaves the current session as it was.
Task<AccountRecoveryResult> PlayFabBackend::SignInWithEmail(std::string email, std::string password) {
    email = NormalizeRecoveryEmail(email);
    if (const auto refusal = ValidateRecoveryCredentials(email, password)) {
        co_return Result::Fail("InvalidInput", *refusal);
    }
    // Numbers this sign-in. A later one, or an invalidation, raises the serial, and callbacks
    // holding the old number then do nothing.
    const int64_t serial = ++_accountRecoveryOperationSerial;
    // Also makes a guest login under way stale, so that it cannot compete with this sign-in.
    BeginAccountTransition(true);
    // Has to be read after the transition began, which raises the generation; the earlier value
    // would make loggingIn fail at once.
    const int64_t loginGeneration = _accountGeneration;
    // Weak, so that a pending request does not keep the backend alive.
    const std::weak_ptr<PlayFabBackend> weak = Self();
    // The backend while this sign-in's login is still the one that counts.
    const auto loggingIn = [weak, serial, loginGeneration]() -> std::shared_ptr<PlayFabBackend> {
        auto self = weak.lock();
        // The transition flag is part of the test: once the login was adopted or has failed, the
        // flag is down and a second callback of the login finds nothing to do.
        const bool current = self && self->_accountRecoveryOperationSerial == serial &&
                             self->_accountGeneration == loginGeneration && self->_accountTransitionInProgress;
        return current ? self : nullptr;
    };
    const CompletionSource<Result> completion;
    // Checked differently from the login, because adopting the player has ended the transition by
    // now. The account and generation handed along are those that hold after the adoption. When
    // the check fails nothing is completed, and the wait below ends by its time limit.
    const RecoveredLinkHandler onLinked = [weak, serial, email, completion](const std::string& owner,
                                                                            int64_t generation,
                                                                            const std::string& customId, bool linked) {
        const auto self = weak.lock();
        if (self && self->_accountRecoveryOperationSerial == serial &&
            self->IsCurrentAccountOperation(owner, generation)) {
            self->FinishRecoveredDeviceLink(serial, email, completion, customId, linked);
        }
    };
    const auto onLoggedIn = [loggingIn, completion, onLinked, password](const Json& response) {
        if (const auto self = loggingIn()) self->LinkRecoveredDevice(response, password, completion, onLinked);
    };
    StartEmailLogin(email, password, loggingIn, completion, onLoggedIn);
    if (co_await CompletesWithin(completion.GetTask(), ACCOUNT_RECOVERY_TIMEOUT_MS)) {
        co_return completion.GetTask().Result();
    }
    const Result timedOut =
        Result::Fail("SignInTimedOutRestartRequired", "Sign-in timed out. Restarting sign-in is required.");
    // The session is dropped only when the timeout was the first result. If an answer came in just
    // before, TrySetResult returns false, the session stays and the line below returns that
    // answer.
    if (completion.TrySetResult(timedOut)) InvalidateAccountRecoverySession(serial);
    co_return completion.GetTask().Result();
}

void PlayFabBackend::StartEmailLogin(const std::string& email, const std::string& password,
                                     const std::function<std::shared_ptr<PlayFabBackend>()>& loggingIn,
                                     const CompletionSource<AccountRecoveryResult>& completion,
                                     const std::function<void(const Json&)>& onLoggedIn) {
    // Starting the call may throw. Without the catch the transition flag would stay up, and every
    // fence would keep failing.
    try {
        ServiceClient::Get().Call(
            ServiceOperation::LoginWithEmailAddress,
            Json::Object({{"Email", email},
                          {"Password", password},
                          {"InfoRequestParameters", Json::Object({{"GetPlayerProfile", true},
                                                                  {"GetUserData", true},
                                                                  {"GetUserVirtualCurrency", true}})}}),
            onLoggedIn, [loggingIn, completion](const ServiceError& error) {
                // A failure of an outdated login must not end a newer transition, so the flag is
                // touched only while this login is current.
                const auto self = loggingIn();
                if (!self) return;
                // The player id and the authenticated flag were not changed by the attempt, so an
                // account signed in before passes IsCurrentAccountOperation again, though only
                // under the raised generation.
                self->_accountTransitionInProgress = false;
                completion.TrySetResult(MapAccountError(error));
            });
    } catch (const std::exception& fault) {
        if (const auto self = loggingIn()) {
            self->_accountTransitionInProgress = false;
            completion.TrySetResult(
                Result::Fail("ServerError", "Sign-in could not start (" + ExceptionTypeName(fault) + ")."));
        }
    }
}

// Signed in to the e-mail's account: adopts it and links a new guest id of this device to it, with the password, which
// a protected account asks before it links a device.
void PlayFabBackend::LinkRecoveredDevice(const Json& response, const std::string& password,
                                         const CompletionSource<AccountRecoveryResult>& completion,
                                         const RecoveredLinkHandler& onLinked) {
    // Without an id there is no account to adopt, so the transition is ended here by hand.
    const std::string playerId = response["PlayFabId"].AsString();
    if (playerId.empty()) {
        _accountTransitionInProgress = false;
        completion.TrySetResult(Result::Fail("ServerError", "The account server returned an empty sign-in response."));
        return;
    }
    // The session comes first, as the link request below is made in the name of this account.
    ServiceClient::Get().AdoptSession(playerId, response["SessionTicket"].AsString());
    AdoptAuthenticatedPlayer(playerId);
    // Read after the adoption, which raises the generation again when the player differs from the
    // last one. With 5 from the start of the sign-in, it is 6 here.
    const int64_t generation = _accountGeneration;
    // A new id is linked rather than the stored one, which may belong to the guest account that
    // the device used before.
    const std::string customId = CreateCustomId();
    // Success and failure both go to onLinked, which differs only in its last argument, so the
    // check for an outdated sign-in stands in one place.
    ServiceClient::Get().Call(
        ServiceOperation::LinkCustomID,
        Json::Object({{"CustomId", customId}, {"ForceLink", false}, {"Password", password}}),
        [onLinked, playerId, generation, customId](const Json&) { onLinked(playerId, generation, customId, true); },
        [onLinked, playerId, generation, customId](const ServiceError&) {
            onLinked(playerId, generation, customId, false);
        });
}

// Keeps the linked guest id as the device's, so that the next boot's guest login returns to the recovered account.
void PlayFabBackend::FinishRecoveredDeviceLink(int64_t serial, const std::string& email,
                                               const CompletionSource<AccountRecoveryResult>& completion,
                                               const std::string& customId, bool linked) {
    // The preferences have not been touched yet, so the device still has its former guest id.
    // Staying signed in would last only until the next boot, which would not return to this
    // account; the session is therefore dropped.
    if (!linked) {
        InvalidateAccountRecoverySession(serial);
        completion.TrySetResult(Result::Fail("DeviceLinkFailedRestartRequired",
                                             "The account was found, but this device could not be linked. "
                                             "Restarting sign-in is required."));
        return;
    }
    Prefs::SetString(CUSTOM_ID_KEY, customId);
    // The marker belongs to the replaced guest id; a recovered account is not a fresh one.
    Prefs::DeleteKey(FRESH_BOOTSTRAP_CUSTOM_ID_KEY);
    Prefs::SetString(RECOVERY_EMAIL_KEY, email);
    // Success is reported only once the id is on disk. An id held in memory alone would be gone
    // after a restart, and with it the way back to the account.
    if (!Prefs::Save()) {
        Log::Warning("[PlayFab] Recovered device link could not be persisted: the store refused the write");
        InvalidateAccountRecoverySession(serial);
        completion.TrySetResult(Result::Fail("DeviceLinkFailedRestartRequired",
                                             "The account was found, but this device could not save the link. "
                                             "Restarting sign-in is required."));
        return;
    }
    completion.TrySetResult(Result::Ok(email));
}

void PlayFabBackend::InvalidateAccountRecoverySession(int64_t serial) {
    // Does nothing for an outdated sign-in, so that it cannot drop the session of a newer one.
    if (serial != _accountRecoveryOperationSerial) return;
    // Raised so that late callbacks of the sign-in just ended no longer match: those holding 7 now
    // meet 8.
    ++_accountRecoveryOperationSerial;
    // The transition raises the generation and clears the battle state; ForgetSignedInAccount then
    // takes the transition flag down again, so it has to come second.
    BeginAccountTransition(true);
    ForgetSignedInAccount();
}

// The service ends the session too; whatever it answers, the device has signed out.
void PlayFabBackend::SignOutLocal() {
    // Sent before the credentials are forgotten below, since the request needs the session that it
    // ends. The callbacks hold no reference to the backend, so they may run at any time later.
    if (ServiceClient::Get().IsClientLoggedIn()) {
        ServiceClient::Get().Call(
            ServiceOperation::SignOut, Json::Object(), [](const Json&) {},
            [](const ServiceError& error) {
                Log::Info("[PlayFab] The service did not confirm the sign-out: {}", error.report);
            });
    }
    BeginAccountTransition(true);
    // With the guest id gone, the next boot's guest login has no stored id to return to this
    // account with. The marker and the address describe the same account and go with it.
    Prefs::DeleteKey(CUSTOM_ID_KEY);
    Prefs::DeleteKey(FRESH_BOOTSTRAP_CUSTOM_ID_KEY);
    Prefs::DeleteKey(RECOVERY_EMAIL_KEY);
    Prefs::Save();
    // Last, because it also ends the transition begun above.
    ForgetSignedInAccount();
}

}  // namespace qv
