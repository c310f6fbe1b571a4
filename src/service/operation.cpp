/*
 * Reads single fields out of a request's body and turns each misfit into an InvalidParams refusal
 * that names the field, so that an operation works only on values of the expected type and size.
 */
#include "service/operation.h"

#include "service/service_error.h"

namespace qv::service {

std::string TextField(const Json& body, std::string_view key, size_t maxLength) {
    const Json& value = body[key];
    // Absent and empty look the same to the caller, so an operation that needs the field must
    // check for an empty text itself.
    if (!value.HasValue()) return "";
    if (!value.IsString()) throw ServiceFailure(Errors::InvalidParams, std::string(key) + " must be a text");
    if (value.AsString().size() > maxLength) {
        throw ServiceFailure(Errors::InvalidParams, std::string(key) + " is too long");
    }
    if (value.AsString().find('\0') != std::string::npos) {
        throw ServiceFailure(Errors::InvalidParams, std::string(key) + " holds a NUL character");
    }
    return value.AsString();
}

bool FlagField(const Json& body, std::string_view key, bool fallback) {
    const Json& value = body[key];
    if (!value.HasValue()) return fallback;
    if (!value.IsBool()) throw ServiceFailure(Errors::InvalidParams, std::string(key) + " must be true or false");
    return value.AsBool();
}

void RequireOwnPlayerId(const OperationCall& call, std::string_view key) {
    const std::string id = TextField(call.body, key, 64);
    // Leaving the field out is accepted, so an operation must act on `call.playerId` and not on
    // the field, which may be empty.
    if (!id.empty() && id != call.playerId) {
        throw ServiceFailure(Errors::InvalidParams, "A player may read and change only their own account");
    }
}

}  // namespace qv::service
