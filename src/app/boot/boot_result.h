// How the start-up's account loading ended.
#pragma once

#include <string>

#include "base/enum.h"

namespace qv {

QV_ENUM(BootStatus, Success, BackendError, AuthError, DataError, UpdateRequired);

struct BootResult {
    BootStatus status = BootStatus::Success;
    std::string message;
    bool isNewPlayer = false;  // the boot took the fresh-account path
    std::string requiredVersion;
    bool signInRequired = false;  // an AuthError that only signing in with the address and password mends

    static BootResult Success(bool isNewPlayer) { return {.isNewPlayer = isNewPlayer}; }
    static BootResult BackendError(std::string message) { return {BootStatus::BackendError, std::move(message)}; }
    static BootResult AuthError(std::string message) { return {BootStatus::AuthError, std::move(message)}; }
    static BootResult SignInRequired(std::string message) {
        return {.status = BootStatus::AuthError, .message = std::move(message), .signInRequired = true};
    }
    static BootResult DataError(std::string message) { return {BootStatus::DataError, std::move(message)}; }
    static BootResult UpdateRequired(std::string version) {
        return {.status = BootStatus::UpdateRequired, .requiredVersion = std::move(version)};
    }
};

}  // namespace qv
