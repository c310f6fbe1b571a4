// Deletes the player's account and, only once the backend has confirmed that, everything on the device.
#pragma once

#include <string>

#include "backend/account_recovery_backend.h"
#include "engine/async/task.h"

namespace qv::AccountReset {

// True when the game has restarted as a new install would; false when nothing was deleted.
Task<bool> WipeAndRestartAsync();
// The same for a deletion that a protected account proves with its password (sent with the deletion and kept nowhere;
// empty when the device knows of none): the refusal tells when the password was the cause.
Task<AccountDeletionResult> WipeAndRestartAsync(std::string password);

}  // namespace qv::AccountReset
