// Reports each outage and its end. One that is still open when the game closes is reported again at the next launch.
#pragma once

#include <string_view>

namespace qv::ConnectivityTelemetry {

inline constexpr std::string_view PendingKey = "connectivity_pending_v1";

// Only the first call does anything.
void Install();
// Deletes the stored outage.
void Clear();

}  // namespace qv::ConnectivityTelemetry
