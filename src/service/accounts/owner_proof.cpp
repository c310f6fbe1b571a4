/*
 * Checks a typed password against the player's e-mail login, the cheap steps first: a read of the
 * login and of the caller's address, then the count of the guess, and the slow hash last. The
 * result holds a refusal, or the proved hash, or neither when the account has no such login, so an
 * empty hash alone does not mean failure.
 */
#include "service/accounts/owner_proof.h"

#include "core/records/account_records.h"
#include "service/accounts/account_services.h"
#include "service/accounts/guess_limiter.h"
#include "service/accounts/own_addresses.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

Json OwnerProofRefusal(const char* error, std::string_view message) {
    return Json::Object({{"success", false}, {"error", error}, {"errorMessage", message}, {"retryable", false}});
}

OwnerProof ProveAccountOwner(OperationCall& call, const Json& parameter) {
    return ProveAccountOwnerWith(call, TextField(parameter, "password", kMaxPasswordBytes));
}

OwnerProof ProveAccountOwnerWith(OperationCall& call, const std::string& password) {
    const std::string address(call.address);
    const int64_t nowMs = call.now.UnixMilliseconds();
    std::optional<EmailLogin> login;
    bool own = false;
    {
        std::unique_ptr<Transaction> read = call.service.store.BeginRead();
        login = read->FindEmailLoginOfPlayer(call.playerId);
        own = login && IsOwnAddress(*read, call.playerId, address, nowMs);
    }
    if (!login) return {};
    // Refused ahead of the count, so a missing password spends no guess.
    if (password.empty()) {
        return {"", OwnerProofRefusal(kPasswordRequired, "This account is protected: enter its password")};
    }
    try {
        AdmitGuess(call.service.store, PasswordGuessKeys(login->email, call.playerId, address, own), nowMs);
    } catch (const ServiceFailure& failure) {
        // Only a hold on guesses becomes a result that the game reads; other failures go on to the
        // caller, as does a full password pool's below.
        if (failure.kind.code != Errors::SignInHeld.code) throw;
        return {"", OwnerProofRefusal(kTooManyAttempts, "Too many attempts; wait and try again")};
    }
    if (!call.service.accounts.passwords.Verify(password, login->passwordHash, call.address)) {
        return {"", OwnerProofRefusal(kWrongPassword, "The password is wrong")};
    }
    return {login->passwordHash, std::nullopt};
}

}  // namespace qv::service
