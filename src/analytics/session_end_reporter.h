// Owns the play session's id and clocks, and reports its end as checkpoints that are stored until they are delivered.
#pragma once

#include <string>
#include <string_view>

namespace qv {
namespace SessionEndReporter {

inline constexpr std::string_view PendingPrefsKey = "analytics_session_end_pending_v3";
inline constexpr std::string_view LegacyUnownedPendingPrefsKey = "analytics_session_end_pending_v2";

// Made on first use, and anew after an account change.
std::string CurrentSessionId();

void Begin();
void End(const std::string& reason);
void ResetForAccountChange();
void ForgetPendingCheckpoints();

}  // namespace SessionEndReporter
}  // namespace qv
