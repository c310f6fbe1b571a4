#include "analytics/analytics_tracker.h"

namespace qv {

void AnalyticsTracker::Track(std::string_view, EventBody) {}

}  // namespace qv
