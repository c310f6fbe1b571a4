// Tells the backend, once for each account on a device, which campaign brought the install. It needs all three
// consents, and sends only labels that read like plain business names.
#pragma once

namespace qv {
namespace AcquisitionAttributionTelemetry {

inline constexpr const char* TitleDataKey = "retention_attribution_cohorts_v1";
inline constexpr const char* EventName = "acquisition_attribution_link_v1";

void Bootstrap();
bool IsFeatureEnabled();

}  // namespace AcquisitionAttributionTelemetry
}  // namespace qv
