// What an event's body becomes on its way out.
#pragma once

#include <string_view>

#include "analytics/analytics_tracker.h"

namespace qv::AnalyticsTracker {

// The time, app, scene, session and player, then the caller's fields, which win.
EventBody BuildCommonBody(const EventBody& body);
void ApplyRequiredEventMetadata(std::string_view eventName, EventBody& body);
// Renames the fields that the backend service reserves, and hashes those that carry tokens or transaction ids.
EventBody SanitizeForPlayFab(const EventBody& body);

}  // namespace qv::AnalyticsTracker
