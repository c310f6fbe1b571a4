#include "analytics/analytics_tracker.h"
#include "analytics/retention_experiment_registry.h"

namespace qv {

void AnalyticsTracker::Track(std::string_view, EventBody) {}
void AnalyticsTracker::TrackCurrencyEarned(std::string_view, int64_t, std::string_view, int64_t, std::string_view,
                                           std::string_view) {}
void AnalyticsTracker::TrackItemEarned(std::string_view, int, std::string_view, std::string_view) {}
void AnalyticsTracker::TrackHeroUnlocked(std::string_view, std::string_view, std::string_view) {}
void AnalyticsTracker::TrackHeroStarUp(std::string_view, int, int, int, std::string_view) {}

void RetentionExperimentRegistry::ObserveTrustedAssignments(const std::vector<RetentionExperimentAssignment>&) {}

}  // namespace qv
