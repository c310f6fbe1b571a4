// What a session ticket alone may not do to an account that a password protects: delete it. A ticket can be stolen
// (a device left signed in, a copied file), so the caller proves itself the account's owner with the password too,
// counted as a guess at the account as a sign-in's is, and hashed in the pool off the player's lock.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "service/operation.h"

namespace qv::service {

// The refusals that the game reads from the function's result ("error").
inline constexpr const char* kPasswordRequired = "password_required";
inline constexpr const char* kWrongPassword = "wrong_password";
inline constexpr const char* kTooManyAttempts = "too_many_attempts";

struct OwnerProof {
    // The hash of the login that the password matched; empty when the account has no password to prove.
    std::string provedHash;
    // The function's result when the proof failed.
    std::optional<Json> refusal;
};

// Checks `parameter`'s "password" against the caller's e-mail login, when the account has one. Throws ServiceFailure
// for a password that no account could have, StoreError when the store failed.
OwnerProof ProveAccountOwner(OperationCall& call, const Json& parameter);
// The same for a password given as it stands.
OwnerProof ProveAccountOwnerWith(OperationCall& call, const std::string& password);

// The refusal record of a proof: `success` false, not to be retried, with the code in "error" as the game reads it.
Json OwnerProofRefusal(const char* error, std::string_view message);

}  // namespace qv::service
