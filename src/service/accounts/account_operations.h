// The operations of sign-in and of the account itself.
#pragma once

#include <string>

#include "base/json.h"
#include "service/operation.h"

namespace qv::service {

Json LoginWithCustomID(OperationCall& call);
Json LoginWithEmailAddress(OperationCall& call);
Json LinkCustomID(OperationCall& call);
// Mails a code to the address; the address is bound once ConfirmEmailAddress brings the code back.
Json AddUsernamePassword(OperationCall& call);
Json ConfirmEmailAddress(OperationCall& call);
// Mails a code to an address that protects an account; ResetPassword sets a new password with it.
Json SendAccountRecoveryEmail(OperationCall& call);
Json ResetPassword(OperationCall& call);
// Ends the caller's session.
Json SignOut(OperationCall& call);
Json GetAccountInfo(OperationCall& call);
Json UpdateUserTitleDisplayName(OperationCall& call);

}  // namespace qv::service
