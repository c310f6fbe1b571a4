// The frame around every cloud-script function: lock, replay, run, store, answer.
#pragma once

#include <string>

#include "base/date_time.h"
#include "base/json.h"

namespace qv::service {

class Store;

// Runs one `ExecuteCloudScript` request of the signed-in player and answers the body of a 200: {"FunctionResult": R}
// or {"Error": {"Error": NAME, "Message": TEXT}}. The answer is durable before it returns. Throws ServiceFailure for a
// request that is not a function call (InvalidParams), and StoreError when the store failed; either way nothing
// changed. `answerKept`, when given, is told whether the call kept a new answer for replay. `provedLogin` is the hash
// of the login whose password the caller gave, for a function that asks it (`FunctionEntry::asksOwnerProof`), and
// `address` where the call comes from, as the limits of an address see it.
Json RunFunction(Store& store, const std::string& playerId, const Json& request, DateTime now,
                 bool* answerKept = nullptr, const std::string& provedLogin = {}, const std::string& address = {});

// The name of the function that the request calls, or empty.
std::string FunctionNameOf(const Json& request);

}  // namespace qv::service
