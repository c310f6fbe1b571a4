// Deletes the player's account and, only once the backend has confirmed that, everything on the device.
#pragma once

#include <string>

#include "backend/account_recovery_backend.h"
#include "engine/async/task.h"

namespace qv::AccountReset {

// Deleted when the game has restarted as a new install would; otherwise nothing was deleted, and the refusal tells
// when the password was the cause. `password` is the protected account's, sent with the deletion; empty for a guest.
Task<AccountDeletionResult> WipeAndRestartAsync(std::string password = {});

}  // namespace qv::AccountReset
