/*
 * Turns the connectivity monitor's lost and restored signals into analytics events. The start of
 * an outage is held in memory to measure its length, and with consent also stored, so that Install
 * can report an outage the previous run never saw end. Restoring the connection deletes the stored
 * record.
 */
#include "analytics/connectivity_telemetry.h"

#include <utility>

#include "analytics/analytics_consent.h"
#include "analytics/screen_view_tracker.h"
#include "analytics/session_end_reporter.h"
#include "analytics/telemetry_support.h"
#include "app/connectivity_monitor.h"
#include "base/clock.h"
#include "base/log.h"
#include "platform/device.h"

namespace qv {
namespace {

using ConnectivityTelemetry::PendingKey;

struct PendingOutage {
    std::string startedUtc;
    std::string screen;
    std::string sessionId;
    bool hadLink = false;

    QV_RECORD(startedUtc, screen, sessionId, hadLink)
};

bool installed = false;
// Empty while no outage is known. It is set whether or not the player has opted in, unlike the
// stored record.
std::optional<DateTime> outageStartedUtc;

void TrackOutage(std::string_view eventName, EventBody body) {
    AnalyticsTracker::Track(eventName, body.Merge(telemetry::CalendarFields()));
}

void OnConnectionLost() {
    outageStartedUtc = Clock::UtcNow();
    const PendingOutage outage{outageStartedUtc->ToIso(), ScreenViewTracker::CurrentScreen(),
                               SessionEndReporter::CurrentSessionId(), Device::Facts().networkReachable};
    // Stored before the event is tracked, so the record already exists if the game closes during
    // the outage.
    if (AnalyticsConsent::IsOptedIn()) SaveStoredRecord(PendingKey, outage);
    TrackOutage("connectivity_lost",
                {{"screen_name", outage.screen},
                 {"had_device_link", outage.hadLink},
                 {"reachability", outage.hadLink ? "ReachableViaLocalAreaNetwork" : "NotReachable"},
                 {"recovered", false},
                 {"outage_resolved", false}});
}

void OnConnectionRestored() {
    ConnectivityTelemetry::Clear();
    // Taking the value out means one outage gives one restored event. A restore without a known
    // start sends nothing.
    const auto started = std::exchange(outageStartedUtc, std::nullopt);
    if (!started) return;
    // An outage from 12:00:00 to 12:00:42 is sent as 42 offline seconds.
    TrackOutage("connectivity_restored",
                {{"offline_seconds", telemetry::RoundNonNegative((Clock::UtcNow() - *started).TotalSeconds(), 1)},
                 {"screen_name", ScreenViewTracker::CurrentScreen()},
                 {"resolved_in_same_run", true}});
}

void ReplayUnresolvedOutage() {
    std::string error;
    const auto outage = LoadStoredRecord<PendingOutage>(PendingKey, &error);
    // Deleted straight after loading, even when it could not be read, so a record is replayed at
    // most once.
    ConnectivityTelemetry::Clear();
    if (!error.empty()) Log::Warning("[Connectivity] Replay failed: {}", error);
    if (!outage || outage->startedUtc.empty()) return;
    TrackOutage("connectivity_lost", {{"screen_name", outage->screen},
                                      {"had_device_link", outage->hadLink},
                                      {"outage_session_id", outage->sessionId},
                                      {"minutes_since_outage", telemetry::AgeOf(outage->startedUtc, kTicksPerMinute)},
                                      {"recovered", true},
                                      {"outage_resolved", false},
                                      {"ended_previous_run", true}});
}

}  // namespace

void ConnectivityTelemetry::Install() {
    // The subscriptions last for the whole run, so a second installation would report every outage
    // twice.
    if (std::exchange(installed, true)) return;
    ConnectivityMonitor::ConnectionLost().Subscribe(kForever, &OnConnectionLost);
    ConnectivityMonitor::ConnectionRestored().Subscribe(kForever, &OnConnectionRestored);
    ReplayUnresolvedOutage();
}

void ConnectivityTelemetry::Clear() { telemetry::DeleteRecord(PendingKey); }

}  // namespace qv
