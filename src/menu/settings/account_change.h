// What signing in, signing out and deleting the account have in common.
#pragma once

#include <memory>

#include "backend/account_recovery_backend.h"

namespace qv::AccountChange {

// Null while playing offline.
std::shared_ptr<IAccountRecoveryBackend> RecoveryBackend();
// True while a purchase is unfinished, which the change would strand. Its recovery is then started.
bool MustWaitForEconomy();

}  // namespace qv::AccountChange
