// Deletes the player's account and, only once the backend has confirmed that, everything on the device.
#pragma once

#include "engine/async/task.h"

namespace qv::AccountReset {

// True when the game has restarted as a new install would; false when nothing was deleted.
Task<bool> WipeAndRestartAsync();

}  // namespace qv::AccountReset
