// What an operation of the wire is given, and the helpers that read its request strictly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/json.h"

namespace qv::service {

struct AccountServices;
class SessionKeeper;
class Store;
class TitleData;

struct ServiceParts {
    Store& store;
    SessionKeeper& sessions;
    AccountServices& accounts;
    const TitleData& titleData;
};

struct OperationCall {
    ServiceParts& service;
    const std::string& playerId;  // the signed-in caller; empty for the operations that sign in
    const Json& body;             // an object
    DateTime now;
    std::string_view authorization = {};  // the caller's `Authorization` header; empty for the sign-ins
    std::string_view address = {};        // where the call comes from, as the limits of an address see it
};

// Answers the result record; throws ServiceFailure for a refusal.
using Operation = std::function<Json(OperationCall&)>;

// A text field: absent reads as empty; another type, more than `maxLength` bytes or a NUL in it is InvalidParams.
std::string TextField(const Json& body, std::string_view key, size_t maxLength);
// A flag: absent reads as the fallback; another type is InvalidParams.
bool FlagField(const Json& body, std::string_view key, bool fallback);
// A field that names a player must name the caller.
void RequireOwnPlayerId(const OperationCall& call, std::string_view key);

}  // namespace qv::service
