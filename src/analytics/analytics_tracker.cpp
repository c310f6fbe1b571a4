/*
 * Carries events from the game to the backend through one queue in memory, with at most one write
 * under way. TrackInternal completes and queues an event, Flush takes the oldest one whose
 * conditions still hold, and the answer to its write starts the next Flush. The same state serves
 * the opt-out, which fails whatever is queued and then clears the journals of the other telemetry
 * features. There is no lock, so calls must not overlap on different threads.
 */
#include "analytics/analytics_tracker.h"

#include <deque>
#include <set>
#include <utility>

#include "analytics/analytics_consent.h"
#include "analytics/attribution/tenjin_bridge.h"
#include "analytics/battle_breadcrumb.h"
#include "analytics/boot_telemetry.h"
#include "analytics/connectivity_telemetry.h"
#include "analytics/event_payload.h"
#include "analytics/retention_telemetry.h"
#include "analytics/runtime_error_telemetry.h"
#include "analytics/session_end_reporter.h"
#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "platform/service_client.h"
#include "progression/comeback_reward_manager.h"
#include "raid/raid_manager.h"

namespace qv {
namespace {

constexpr std::string_view AuthenticatedOwnerHashDomain = "analytics-authenticated-owner-v1:";

struct PendingEvent {
    std::string eventName;
    EventBody body;
    EventDelivery delivery;
};

struct Tracker {
    std::deque<PendingEvent> pending;
    // Set from the moment an event leaves the queue until it is refused or its write is answered.
    // While it is set, Flush sends nothing.
    bool isFlushing = false;
    bool gateInstalled = false;
    // Messages already warned about, so that a long outage with one repeated error logs a single
    // line.
    std::set<std::string> loggedWriteErrors;
    Event<std::string, EventBody> onEvent;
    Event<> forgetJournals;
    std::vector<std::string> journalKeyPrefixes;
};

Tracker& TheTracker() {
    static Tracker tracker;
    return tracker;
}

// An empty callback is skipped, and one that throws leaves a warning, so the queue work after it
// still runs.
void InvokeDeliveryCallback(const Action& callback, std::string_view context) {
    if (callback) RunOrWarn(fmt::format("[Analytics] Delivery callback threw ({}): ", context), callback);
}

// Callbacks and predicates may track, so an event leaves the queue before any of them runs.
PendingEvent TakeOldest() {
    PendingEvent event = std::move(TheTracker().pending.front());
    TheTracker().pending.pop_front();
    return event;
}

// The comparison is made at delivery, because the player may have changed while the event waited.
bool DeliveryAccountMatches(const std::string& requiredPlayerId) {
    return requiredPlayerId.empty() || requiredPlayerId == telemetry::DeliveryPlayerId();
}

bool DeliveryPermissionStillAllows(const PendingEvent& event) {
    if (!event.delivery.isDeliveryAllowed) return true;
    // Starts as a no, so a predicate that throws refuses the event.
    bool allowed = false;
    RunOrWarn(fmt::format("[Analytics] Delivery permission predicate threw ({}): ", event.eventName),
              [&] { allowed = event.delivery.isDeliveryAllowed(); });
    return allowed;
}

void Write(const PendingEvent& event) {
    // The handlers copy the name and the callbacks, because the event itself is a local of Flush
    // and is gone when a later answer arrives.
    const auto onResult = [name = event.eventName, onDelivered = event.delivery.onDelivered](const Json&) {
        InvokeDeliveryCallback(onDelivered, name);
        // Must be cleared before Flush, which would otherwise send nothing and leave the queue
        // standing.
        TheTracker().isFlushing = false;
        AnalyticsTracker::Flush();
    };
    const auto onError = [name = event.eventName, onFailed = event.delivery.onFailed](const ServiceError& error) {
        // Cleared before the callback here, so an event tracked by onFailed can start the next
        // write itself. The Flush at the end then finds the flag set and does nothing.
        TheTracker().isFlushing = false;
        InvokeDeliveryCallback(onFailed, name);
        const std::string message = OrElse(error.errorMessage, "unknown");
        if (TheTracker().loggedWriteErrors.insert(message).second) {
            Log::Warning("[Analytics] PlayFab event write failed ({}): {}", name, message);
        }
        AnalyticsTracker::Flush();
    };
    ServiceClient::Get().Call(
        ServiceOperation::WritePlayerEvent,
        Json::Object({{"EventName", event.eventName}, {"Body", AnalyticsTracker::SanitizeForPlayFab(event.body)}}),
        onResult, onError);
}

// A journal that could not be read was set aside rather than deleted; an opt-out takes those copies too.
void DeleteSetAsideJournals() {
    constexpr std::string_view kBuiltIn[] = {AnalyticsTracker::BootPlayableJournalPref,
                                             ActiveBattlePref,
                                             InterruptedBattlePref,
                                             SessionEndReporter::PendingPrefsKey,
                                             SessionEndReporter::LegacyUnownedPendingPrefsKey,
                                             RuntimeErrorTelemetry::PendingLowMemoryPref,
                                             ConnectivityTelemetry::PendingKey,
                                             RetentionTelemetry::ScopedPrefix};
    for (const std::string_view prefix : kBuiltIn) Prefs::DeleteSetAside(prefix);
    for (const std::string& prefix : TheTracker().journalKeyPrefixes) Prefs::DeleteSetAside(prefix);
}

void OnConsentChanged(bool optedIn) { optedIn ? AnalyticsTracker::Flush() : AnalyticsTracker::StopAndClear(); }

}  // namespace

void AnalyticsTracker::Track(std::string_view eventName, EventBody body) {
    TrackInternal(eventName, std::move(body), {});
}

// True means accepted, not delivered. The Flush inside can refuse the event at once, so onFailed
// may have run before this returns.
bool AnalyticsTracker::TrackWithDeliveryCallbacks(std::string_view eventName, EventBody body, EventDelivery delivery) {
    if (eventName.empty() || !AnalyticsConsent::IsOptedIn()) return false;
    TrackInternal(eventName, std::move(body), std::move(delivery));
    return true;
}

void AnalyticsTracker::TrackInternal(std::string_view eventName, EventBody body, EventDelivery delivery) {
    if (eventName.empty()) return;
    const std::string name(eventName);
    // The router gets the caller's own body, and gets it before the gameplay consent is asked, so
    // it also hears events that are not queued below.
    RunOrWarn("[Attribution] Event router threw: ", [&] { TenjinBridge::RouteEvent(name, body); });
    // Neither delivery callback runs on this path. A caller that waits for one must check the
    // consent first, as TrackWithDeliveryCallbacks does.
    if (!AnalyticsConsent::IsOptedIn()) return RetentionTelemetry::ObserveSuppressedMilestoneOccurrence(name, body);

    // Completed before queueing, so an event that waits for a sign-in is sent with the body built
    // when it was tracked.
    body = BuildCommonBody(body);
    ApplyRequiredEventMetadata(name, body);
    Tracker& tracker = TheTracker();
    tracker.pending.push_back({name, body, std::move(delivery)});
    // With 80 events waiting, the new one makes 81, so the oldest is dropped and told that it
    // failed. The count is read again each time because that callback may track events too.
    while (Count(tracker.pending) > MaxQueuedEvents) {
        InvokeDeliveryCallback(TakeOldest().delivery.onFailed, "queue overflow");
    }
    Flush();
    // Subscribers hear of the event after it was queued, so whatever they track in response comes
    // behind it.
    RunOrWarn("[Analytics] OnEvent subscriber threw: ", [&] { tracker.onEvent.RaiseOrThrow(name, body); });
}

Event<std::string, EventBody>& AnalyticsTracker::OnEvent() { return TheTracker().onEvent; }

void AnalyticsTracker::Flush() {
    Tracker& tracker = TheTracker();
    if (!AnalyticsConsent::IsOptedIn()) return tracker.pending.clear();
    // The loop goes round only for refused events. With A refused and B and C allowed, A fails, B
    // is written and the function returns; C waits until the answer to B calls Flush again. While
    // nobody is signed in, events stay queued.
    while (!tracker.isFlushing && !tracker.pending.empty() && telemetry::IsClientSignedIn()) {
        // Set already for the predicate: an event that it tracks must wait behind this one.
        tracker.isFlushing = true;
        const PendingEvent event = TakeOldest();
        if (DeliveryAccountMatches(event.delivery.requiredPlayerId) && DeliveryPermissionStillAllows(event)) {
            return Write(event);
        }
        // Cleared before the callback, which may track an event and so start a write of its own.
        // The loop condition then sees the flag and stops.
        tracker.isFlushing = false;
        InvokeDeliveryCallback(event.delivery.onFailed, "delivery no longer permitted");
    }
}

void AnalyticsTracker::FlushQueuedEvents() {
    DrainBootPlayableOutcomes();
    Flush();
}

void AnalyticsTracker::InitializePrivacyGate() {
    // A second call does not subscribe again, but it still applies the current consent below.
    if (!std::exchange(TheTracker().gateInstalled, true)) {
        AnalyticsConsent::OnChanged().Subscribe(kForever, &OnConsentChanged);
    }
    // Applies the stored answer at once, so a no from an earlier run clears leftover journals
    // without waiting for a change.
    OnConsentChanged(AnalyticsConsent::IsOptedIn());
}

void AnalyticsTracker::StopAndClear() {
    // The queue is swapped for an empty one first, so a callback that touches the queue cannot
    // disturb this loop.
    for (const PendingEvent& event : std::exchange(TheTracker().pending, {})) {
        InvokeDeliveryCallback(event.delivery.onFailed, "opt-out cleanup");
    }
    SessionEndReporter::ForgetPendingCheckpoints();
    RaidManager::ClearPendingCombatSummaryTelemetry();
    RaidManager::ClearPendingRecoveryTelemetry();
    ForgetBattleBreadcrumbs();
    ClearBootPlayableJournal();
    ConnectivityTelemetry::Clear();
    RuntimeErrorTelemetry::ClearPendingLowMemoryForPrivacyOptOut();
    ComebackRewardManager::ClearReturnGapTelemetryForPrivacyOptOut();
    RetentionTelemetry::ClearPendingMilestonesForPrivacyOptOut();
    // Reaches the features that joined through RegisterJournal; the calls above are for those
    // known here by name.
    TheTracker().forgetJournals.Raise();
    DeleteSetAsideJournals();
    Prefs::Save();
}

void AnalyticsTracker::RegisterJournal(Action forget, std::vector<std::string> keyPrefixes) {
    // A StopAndClear that ran before this registration has missed the feature, so its journal is
    // cleared now. This has to come before `forget` is moved into the subscription.
    if (!AnalyticsConsent::IsOptedIn()) forget();
    TheTracker().forgetJournals.Subscribe(kForever, std::move(forget));
    for (std::string& prefix : keyPrefixes) TheTracker().journalKeyPrefixes.push_back(std::move(prefix));
}

// Gives an id only when every source names the same player. During a change of account, a profile
// that still belongs to the previous player gives an empty result instead of a wrong owner.
std::string AnalyticsTracker::ResolveExactAuthenticatedPlayerId() {
    const auto profile = GameServices::Player();
    if (!profile || !GameServices::IsOnline() || !GameServices::ActiveBackend()->IsAuthenticated()) return "";
    const std::string playerId = Trim(GameServices::SignedInPlayerId());
    const bool allAgree =
        playerId == Trim(profile->playerId) && playerId == Trim(ServiceClient::Get().SignedInPlayerId());
    return allAgree ? playerId : "";
}

std::string AnalyticsTracker::AuthenticatedOwnerHashFor(std::string_view playerId) {
    // The domain goes into the hash, so the same player id gives a different value here than under
    // another domain, such as that of the link consent.
    return HashScopedId(AuthenticatedOwnerHashDomain, playerId);
}

std::optional<AuthenticatedOwner> AnalyticsTracker::TryCaptureAuthenticatedOwner() {
    const std::string playerId = ResolveExactAuthenticatedPlayerId();
    if (playerId.empty()) return std::nullopt;
    return AuthenticatedOwner{playerId, AuthenticatedOwnerHashFor(playerId)};
}

// Consent is part of the test, so an owner who has opted out is no longer current even while
// signed in.
bool AnalyticsTracker::CapturedOwnerIsCurrent(const AuthenticatedOwner& captured) {
    const auto current = TryCaptureAuthenticatedOwner();
    return AnalyticsConsent::IsOptedIn() && current && current->playerId == Trim(captured.playerId) &&
           current->ownerHash == captured.ownerHash;
}

EventDelivery AnalyticsTracker::BoundTo(const AuthenticatedOwner& owner) {
    // The owner is copied into the predicate because the event can wait longer than the caller's
    // object lives. The predicate is stricter than the id alone: it also asks for consent and for
    // agreement of all the sources.
    return {.requiredPlayerId = owner.playerId, .isDeliveryAllowed = [owner] { return CapturedOwnerIsCurrent(owner); }};
}

}  // namespace qv
