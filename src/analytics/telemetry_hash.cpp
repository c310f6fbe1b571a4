/*
 * Turns ids into prefixed SHA-256 texts for telemetry, and recognises such texts by their shape
 * alone.
 */
#include "analytics/analytics_tracker.h"
#include "base/hash.h"
#include "base/strings.h"

namespace qv {
namespace {

constexpr std::string_view kHashPrefix = "sha256:";

}  // namespace

std::string AnalyticsTracker::HashSensitiveTelemetryId(std::string_view value) {
    const std::string trimmed = Trim(value);
    return trimmed.empty() ? "" : std::string(kHashPrefix) + Sha256Hex(trimmed);
}

std::string AnalyticsTracker::HashScopedId(std::string_view domain, std::string_view id) {
    // Checked before the domain is added: otherwise a blank id would hash as the bare domain.
    return IsBlank(id) ? "" : HashSensitiveTelemetryId(std::string(domain) + Trim(id));
}

bool AnalyticsTracker::IsSha256TelemetryHash(std::string_view text) {
    // With the 7-character prefix that makes 71 characters; uppercase hex digits are refused.
    constexpr size_t kDigits = 64;
    return text.size() == kHashPrefix.size() + kDigits && text.starts_with(kHashPrefix) &&
           text.find_first_not_of("0123456789abcdef", kHashPrefix.size()) == std::string_view::npos;
}

}  // namespace qv
