#include "analytics/analytics_tracker.h"
#include "base/hash.h"
#include "base/strings.h"

namespace qv {

std::string AnalyticsTracker::HashSensitiveTelemetryId(std::string_view value) {
    const std::string trimmed = Trim(value);
    return trimmed.empty() ? "" : "sha256:" + Sha256Hex(trimmed);
}

}  // namespace qv
