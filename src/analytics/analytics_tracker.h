// The one entry for telemetry events.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json.h"

namespace qv {

// An event's fields in order:  AnalyticsTracker::Track("stage_swept", {{"stage_id", id}, {"count", 3}});
// An absent value (an empty optional, or Json()) drops its field; an empty text is sent.
class EventBody : public Json {
public:
    EventBody() : Json(Object()) {}
    EventBody(std::initializer_list<Member> fields) : Json(Object(fields)) {}
};

namespace AnalyticsTracker {

void Track(std::string_view eventName, EventBody body = {});
// "sha256:" and the digest of the trimmed text; empty for a blank one.
std::string HashSensitiveTelemetryId(std::string_view value);

// With a required player id, the event is dropped unless that player is still signed in.
void TrackCurrencyEarned(std::string_view currency, int64_t amount, std::string_view source, int64_t balanceAfter,
                         std::string_view itemId = {}, std::string_view requiredPlayerId = {});
void TrackItemEarned(std::string_view itemKey, int amount, std::string_view source,
                     std::string_view requiredPlayerId = {});
void TrackHeroUnlocked(std::string_view heroName, std::string_view rarity, std::string_view source);
void TrackHeroStarUp(std::string_view heroName, int previousStars, int newStars, int shardsSpent,
                     std::string_view source);
void TrackSessionStart(bool isNewPlayer);
void TrackTutorialStep(std::string_view stepName, int stepValue);
void TrackTutorialRouting(std::string_view source, std::string_view destination, std::string_view reason, bool success,
                          int tutorialStep);
void FlushQueuedEvents();
void StopAndClear();

}  // namespace AnalyticsTracker
}  // namespace qv
