// Protecting a guest account with an e-mail address, signing in with one, and setting a forgotten password. Only the
// server client offers it. Both protecting and the password's reset take two steps: the service mails a code to the
// address, and the player brings it back.
#pragma once

#include <string>

#include "core/records/account_records.h"
#include "engine/async/task.h"

namespace qv {

// What a deletion of the signed-in account came to: whether the service deleted it, and why it refused when the
// password was the cause ("password_required", "wrong_password" or "too_many_attempts"; empty otherwise).
struct AccountDeletionResult {
    bool deleted = false;
    std::string refusal;
};

class IAccountRecoveryBackend {
public:
    virtual ~IAccountRecoveryBackend() = default;

    virtual std::string RecoveryEmail() const = 0;
    bool HasRecoveryEmail() const { return !RecoveryEmail().empty(); }

    // These trim and check what they are given.
    // Mails a code to the address; the account is protected once ConfirmRecoveryEmail brings it back.
    virtual Task<AccountRecoveryResult> LinkRecoveryEmail(std::string email, std::string password) = 0;
    virtual Task<AccountRecoveryResult> ConfirmRecoveryEmail(std::string email, std::string code) = 0;
    virtual Task<AccountRecoveryResult> SignInWithEmail(std::string email, std::string password) = 0;
    // Mails a code to the address when it protects an account; ResetPassword sets a new password with it.
    virtual Task<AccountRecoveryResult> SendRecoveryEmail(std::string email) = 0;
    virtual Task<AccountRecoveryResult> ResetPassword(std::string email, std::string code, std::string password) = 0;
    // Ends the session on the service and forgets the device's credentials, guest id and recovery address.
    virtual void SignOutLocal() = 0;

    // Deletes the signed-in account on the service. A protected account is deleted only with its password, which is
    // sent with this deletion and kept nowhere; empty for a guest.
    virtual Task<AccountDeletionResult> DeleteAccount(std::string password) = 0;
};

}  // namespace qv
