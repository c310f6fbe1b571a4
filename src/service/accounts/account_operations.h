// The operations of sign-in and of the account itself.
#pragma once

#include <string>

#include "base/json.h"
#include "service/operation.h"

namespace qv::service {

Json LoginWithCustomID(OperationCall& call);
Json LoginWithEmailAddress(OperationCall& call);
Json LinkCustomID(OperationCall& call);
Json AddUsernamePassword(OperationCall& call);
Json SendAccountRecoveryEmail(OperationCall& call);
Json GetAccountInfo(OperationCall& call);
Json UpdateUserTitleDisplayName(OperationCall& call);

// E-mail addresses as the game sends them: trimmed, in lower case.
std::string NormalizeEmail(std::string_view email);

}  // namespace qv::service
