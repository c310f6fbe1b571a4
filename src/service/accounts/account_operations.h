// The operations of sign-in and of the account itself.
#pragma once

#include <string>

#include "base/json.h"
#include "service/operation.h"

namespace qv::service {

class Transaction;

Json LoginWithCustomID(OperationCall& call);
Json LoginWithEmailAddress(OperationCall& call);
Json LinkCustomID(OperationCall& call);
Json AddUsernamePassword(OperationCall& call);
Json SendAccountRecoveryEmail(OperationCall& call);
Json GetAccountInfo(OperationCall& call);
Json UpdateUserTitleDisplayName(OperationCall& call);

// Account deletion's store side, for the function that deletes the caller's account: removes the account and all
// that is its own, keeps a receipt of the deletion (with no personal data) in the shared table "deleted_accounts",
// and answers the receipt's id. The function then sets `FunctionCall::accountDeleted`.
std::string DeletePlayerAccount(Transaction& tx, const std::string& playerId, int64_t nowMs);

// E-mail addresses as the game sends them: trimmed, in lower case.
std::string NormalizeEmail(std::string_view email);

}  // namespace qv::service
