// The raid facade: attempts, their durable submission and their recovery.
#pragma once

#include <string>

#include "engine/async/task.h"

namespace qv {

namespace RaidManager {

// Installs the raid backend that goes with the active backend.
void InstallBackend();
Task<> RecoverPendingAttemptAsync(std::string trigger);
// True when a raid battle was running and its retreat has taken over.
bool FinalizeOrStageZeroAndReturnToLobby(const std::string& reason);

}  // namespace RaidManager
}  // namespace qv
