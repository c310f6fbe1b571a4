/*
 * Opens the feedback and community links, and reports both through one analytics event that tells
 * them apart by action.
 */
#include "menu/feedback_community_actions.h"

#include "analytics/analytics_tracker.h"
#include "app/app_urls.h"
#include "base/strings.h"

namespace qv::FeedbackCommunityActions {

void OpenFeedback(const std::string& surface, const std::string& trigger) {
    TrackAction("send_feedback", surface, trigger);
    AppUrls::OpenFeedback();
}

void OpenDiscord(const std::string& surface, const std::string& trigger) {
    TrackAction("join_discord", surface, trigger);
    AppUrls::OpenDiscord();
}

void TrackAction(const std::string& action, const std::string& surface, const std::string& trigger) {
    // A blank surface is sent as "unknown" and a blank trigger as a JSON null, so the event has
    // the same three fields each time.
    AnalyticsTracker::Track("community_feedback", {{"action", action},
                                                   {"surface", IsBlank(surface) ? "unknown" : surface},
                                                   {"trigger", IsBlank(trigger) ? Json() : Json(trigger)}});
}

}  // namespace qv::FeedbackCommunityActions
