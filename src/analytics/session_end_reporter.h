// Owns the play session's id and clocks, and reports its end as checkpoints that are stored until they are delivered.
#pragma once

#include <string>

namespace qv {
namespace SessionEndReporter {

// Made on first use, and anew after an account change.
std::string CurrentSessionId();

void Begin();
void End(const std::string& reason);
void ResetForAccountChange();
void ForgetPendingCheckpoints();

}  // namespace SessionEndReporter
}  // namespace qv
