/*
 * Sends the steps of a real-money purchase to analytics, one event name for each outcome, with the
 * product and the place it was started from.
 */
#include "offers/offer_purchase_events.h"

#include "analytics/analytics_tracker.h"

namespace qv::OfferPurchaseEvents {

void TrackIntent(std::string_view productId, std::string_view source) {
    AnalyticsTracker::Track("iap_purchase_intent", {{"product_id", productId}, {"source", source}});
}

void TrackFailed(std::string_view productId, std::string_view source, std::string_view reason) {
    AnalyticsTracker::Track("iap_purchase_failed", {{"product_id", productId}, {"source", source}, {"reason", reason}});
}

// Kept apart from TrackFailed, so that a tap on a pack already owned does not count as a failed
// purchase.
void TrackBlockedDuplicate(std::string_view productId, std::string_view source, std::string_view reason) {
    AnalyticsTracker::Track("iap_purchase_blocked_duplicate",
                            {{"product_id", productId}, {"source", source}, {"reason", reason}});
}

// Unlike the intent, this carries a reason, as the failures do.
void TrackDeferred(std::string_view productId, std::string_view source, std::string_view reason) {
    AnalyticsTracker::Track("iap_purchase_deferred",
                            {{"product_id", productId}, {"source", source}, {"reason", reason}});
}

}  // namespace qv::OfferPurchaseEvents
