// Replays the journalled economy requests that were sent but never confirmed.
#pragma once

#include "engine/async/task.h"

namespace qv::DurableEconomyRecovery {

// Runs one pass, or asks the running pass for another.
Task<> RunAsync(bool notifyPlayer);
bool IsRunning();

}  // namespace qv::DurableEconomyRecovery
