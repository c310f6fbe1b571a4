// Protecting a guest account with an e-mail address, signing in with one, and setting a forgotten password. Only the
// server client offers it. Both protecting and the password's reset take two steps: the service mails a code to the
// address, and the player brings it back.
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
    // Mails a code to the address; the account is protected once ConfirmRecoveryEmail brings it back.
    virtual Task<AccountRecoveryResult> LinkRecoveryEmail(std::string email, std::string password) = 0;
    virtual Task<AccountRecoveryResult> ConfirmRecoveryEmail(std::string email, std::string code) = 0;
    virtual Task<AccountRecoveryResult> SignInWithEmail(std::string email, std::string password) = 0;
    // Mails a code to the address when it protects an account; ResetPassword sets a new password with it.
    virtual Task<AccountRecoveryResult> SendRecoveryEmail(std::string email) = 0;
    virtual Task<AccountRecoveryResult> ResetPassword(std::string email, std::string code, std::string password) = 0;
    // Ends the session on the service and forgets the device's credentials, guest id and recovery address.
    virtual void SignOutLocal() = 0;

    // A protected account is deleted only with its password: the next `DeleteMyAccount` carries this one, and forgets
    // it once it ends.
    virtual void ProveOwnerForDeletion(std::string password) = 0;
    // Why the service refused the last deletion, when it was the password: "password_required", "wrong_password" or
    // "too_many_attempts"; empty otherwise.
    virtual std::string DeletionRefusal() const = 0;
};

}  // namespace qv
