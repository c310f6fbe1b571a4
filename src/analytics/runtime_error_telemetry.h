// Turns the first few distinct errors of a run into events with nothing personal in them, and keeps a low-memory
// warning in the preference store until it is delivered.
#pragma once

#include <string>
#include <string_view>

namespace qv {
namespace RuntimeErrorTelemetry {

inline constexpr std::string_view PendingLowMemoryPref = "analytics_low_memory_pending_v1";

void Install();

// Replaces links, addresses and ids by fingerprints, and cuts the text to that many UTF-16 units.
std::string SanitizeForTelemetry(std::string_view text, int maxLength);

void ReportPendingLowMemoryAfterAuthentication();
void ClearPendingLowMemoryForPrivacyOptOut();

}  // namespace RuntimeErrorTelemetry
}  // namespace qv
