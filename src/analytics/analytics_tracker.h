// The one entry for telemetry events. With the player's consent an event gets the common fields, waits in a queue in
// memory and is written to the backend service, one at a time. Nothing here throws or disturbs the caller.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/battle_telemetry.h"
#include "analytics/gameplay_events.h"
#include "base/event.h"
#include "base/json.h"

namespace qv {

// An event's fields in order:  AnalyticsTracker::Track("stage_swept", {{"stage_id", id}, {"count", 3}});
// An absent value (an empty optional, or Json()) drops its field; an empty text is sent.
class EventBody : public Json {
public:
    EventBody() : Json(Object()) {}
    EventBody(std::initializer_list<Member> fields) : Json(Object(fields)) {}

    // Sets every field of the other body over this one's.
    EventBody& Merge(const EventBody& other);
};

// An event that leaves the queue gets at most one of the two callbacks. It is never retried.
struct EventDelivery {
    Action onDelivered;
    Action onFailed;
    std::string requiredPlayerId;             // empty: whoever is signed in at delivery
    std::function<bool()> isDeliveryAllowed;  // asked just before the write
};

// The player on whom the service client, the server backend and the profile all agree.
struct AuthenticatedOwner {
    std::string playerId;
    std::string ownerHash;
};

namespace AnalyticsTracker {

inline constexpr int MaxQueuedEvents = 80;

void Track(std::string_view eventName, EventBody body = {});
// False, and nothing happens at all, for an empty name or without consent.
bool TrackWithDeliveryCallbacks(std::string_view eventName, EventBody body, EventDelivery delivery);
// Like Track, for an event that is bound to an account.
void TrackInternal(std::string_view eventName, EventBody body, EventDelivery delivery);
// Every event accepted with consent, with its completed body.
Event<std::string, EventBody>& OnEvent();

void Flush();
// The boot journal's pending outcomes, then Flush.
void FlushQueuedEvents();

// From now on the queue follows the consent: a yes flushes it, a no runs StopAndClear.
void InitializePrivacyGate();
// Empties the queue and makes every journal forget what it has not sent.
void StopAndClear();
// A feature that keeps unsent telemetry joins StopAndClear here, once, at start-up. While consent is off, `forget`
// also runs at once. StopAndClear also deletes what was set aside of every key that begins with one of the prefixes.
void RegisterJournal(Action forget, std::vector<std::string> keyPrefixes = {});

// "sha256:" and the digest of the trimmed text; empty for a blank one.
std::string HashSensitiveTelemetryId(std::string_view value);
// The hash of the domain followed by the trimmed id; empty for a blank id.
std::string HashScopedId(std::string_view domain, std::string_view id);
bool IsSha256TelemetryHash(std::string_view text);

// Always empty with the offline backend.
std::string ResolveExactAuthenticatedPlayerId();
std::string AuthenticatedOwnerHashFor(std::string_view playerId);
std::optional<AuthenticatedOwner> TryCaptureAuthenticatedOwner();
bool CapturedOwnerIsCurrent(const AuthenticatedOwner& captured);
// Delivers only while that owner is signed in and still consents.
EventDelivery BoundTo(const AuthenticatedOwner& owner);

}  // namespace AnalyticsTracker
}  // namespace qv
