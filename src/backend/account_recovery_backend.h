// Protecting a guest account with an e-mail address, and signing in with one. Only the server client offers it.
#pragma once

#include <string>

#include "core/records/account_records.h"
#include "engine/async/task.h"

namespace qv {

class IAccountRecoveryBackend {
public:
    virtual ~IAccountRecoveryBackend() = default;

    virtual std::string RecoveryEmail() const = 0;
    bool HasRecoveryEmail() const { return !RecoveryEmail().empty(); }

    // These trim and check what they are given.
    virtual Task<AccountRecoveryResult> LinkRecoveryEmail(std::string email, std::string password) = 0;
    virtual Task<AccountRecoveryResult> SignInWithEmail(std::string email, std::string password) = 0;
    virtual Task<AccountRecoveryResult> SendRecoveryEmail(std::string email) = 0;
    // Forgets the device's credentials, guest id and recovery address.
    virtual void SignOutLocal() = 0;
};

}  // namespace qv
