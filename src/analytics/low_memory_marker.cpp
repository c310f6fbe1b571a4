/*
 * Stores a low-memory warning before sending it, so that it can still be reported if the run ends
 * first. The warning becomes a marker with the device, scene, session and a hash of its owner, and
 * is queued as an event at once. Delivery deletes the marker; failure keeps it for a later
 * session, which sends it as recovered after authentication. An in-flight id stops one marker from
 * being queued twice, and without consent the marker is deleted.
 */
#include "analytics/low_memory_marker.h"

#include <algorithm>
#include <utility>

#include "analytics/analytics_consent.h"
#include "analytics/runtime_error_telemetry.h"
#include "analytics/session_end_reporter.h"
#include "analytics/telemetry_support.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "engine/scene/scenes.h"
#include "platform/device.h"

namespace qv {
namespace {

using RuntimeErrorTelemetry::PendingLowMemoryPref;
// Must rise when the meaning of the stored fields changes; markers with another version are then
// discarded on loading.
constexpr int LowMemoryMarkerSchemaVersion = 1;
// 30 days: 30 * 86,400 seconds.
constexpr double MaxLowMemoryMarkerAgeSeconds = 2'592'000;

// The details are kept as they were at the warning, since by the time it is sent the app, scene or
// session may differ.
struct PendingLowMemoryMarker {
    // Starts at 0, which is not a valid version, so a record that lacks this field is rejected.
    int schemaVersion = 0;
    std::string markerId;
    std::string ownerHash;
    std::string sessionId;
    int64_t occurredUtcTicks = 0;
    std::string appVersion;
    std::string buildGuid;
    std::string platform;
    std::string scene;
    std::string deviceModel = "unknown";
    std::string operatingSystem = "unknown";
    std::string operatingSystemFamily = "unknown";
    std::string deviceType = "unknown";
    int systemMemoryMb = 0;
    int graphicsMemoryMb = 0;
    std::string graphicsDeviceType = "unknown";
    bool battleActive = false;
    std::string battleSessionId;

    QV_RECORD(schemaVersion, markerId, ownerHash, sessionId, occurredUtcTicks, appVersion, buildGuid, platform, scene,
              deviceModel, operatingSystem, operatingSystemFamily, deviceType, systemMemoryMb, graphicsMemoryMb,
              graphicsDeviceType, battleActive, battleSessionId)
};

// Limits the handling to the first warning of a run.
bool lowMemoryObserved = false;

// Id of the marker now being sent; empty when there is none.
std::string& InFlightMarkerId() {
    static std::string id;
    return id;
}

std::string CurrentOwnerHash() {
    return AnalyticsTracker::HashScopedId("low-memory-owner:", telemetry::ProfileOwnerId());
}

// Battle state comes from one reading of the battle id, so battleActive and battleSessionId cannot
// disagree.
PendingLowMemoryMarker CaptureMarker() {
    const EventBody device = AnalyticsTracker::BuildTechnicalDeviceSnapshot();
    const std::string battleId = AnalyticsTracker::CurrentBattleId();
    return {.schemaVersion = LowMemoryMarkerSchemaVersion,
            .markerId = Guid::New(),
            .ownerHash = CurrentOwnerHash(),
            .sessionId = SessionEndReporter::CurrentSessionId(),
            .occurredUtcTicks = Clock::UtcNow().Ticks(),
            .appVersion = Device::AppVersion(),
            .buildGuid = Device::Facts().buildGuid,
            .platform = ToString(Device::Facts().platform),
            .scene = Scenes::ActiveName(),
            .deviceModel = device["device_model"].AsString(),
            .operatingSystem = device["operating_system"].AsString(),
            .operatingSystemFamily = device["operating_system_family"].AsString(),
            .deviceType = device["device_type"].AsString(),
            .systemMemoryMb = device["system_memory_mb"].AsInt(),
            .graphicsMemoryMb = device["graphics_memory_mb"].AsInt(),
            .graphicsDeviceType = device["graphics_device_type"].AsString(),
            .battleActive = !battleId.empty(),
            .battleSessionId = battleId};
}

// Returns a marker only if its version matches and it has both ids. An unusable record is deleted
// so it is not met again; when nothing is stored, there is neither marker nor error, and nothing
// is touched.
std::optional<PendingLowMemoryMarker> LoadLowMemoryMarker() {
    std::string error;
    auto marker = LoadStoredRecord<PendingLowMemoryMarker>(PendingLowMemoryPref, &error);
    if (marker && marker->schemaVersion == LowMemoryMarkerSchemaVersion && !marker->markerId.empty() &&
        !marker->ownerHash.empty()) {
        return marker;
    }
    if (!error.empty()) Log::Warning("[RuntimeDiagnostics] Invalid low-memory marker cleared: JsonError");
    if (marker || !error.empty()) RuntimeErrorTelemetry::ClearPendingLowMemoryForPrivacyOptOut();
    return std::nullopt;
}

// Compares first, so a late callback for an old marker cannot release a newer one.
void ReleaseLowMemoryInFlight(const std::string& markerId) {
    if (InFlightMarkerId() == markerId) InFlightMarkerId().clear();
}

void ClearPendingLowMemoryIfId(const std::string& markerId) {
    const auto marker = LoadLowMemoryMarker();
    // The stored marker may have been replaced since the send began, so it is deleted only if the
    // id still matches.
    if (marker && marker->markerId == markerId && !telemetry::DeleteRecord(PendingLowMemoryPref)) {
        Log::Warning("[RuntimeDiagnostics] Low-memory marker cleanup failed safely: SaveFailed");
    }
    ReleaseLowMemoryInFlight(markerId);
}

void QueueLowMemoryMarker(const PendingLowMemoryMarker& marker, bool recovered, double ageSeconds) {
    // Set before the call, so that a callback run during it already finds the id to release.
    InFlightMarkerId() = marker.markerId;
    // The owner is checked by hash again at delivery, so the event is not sent under an account
    // that signed in meanwhile.
    AnalyticsTracker::TrackWithDeliveryCallbacks(
        "low_memory_warning",
        {{"classification", "low_memory_warning_only"},
         {"termination_observed", false},
         {"recovered", recovered},
         {"marker_schema_version", marker.schemaVersion},
         {"observation_id", marker.markerId},
         {"warning_scene", marker.scene},
         {"warning_app_version", marker.appVersion},
         {"warning_build_guid", marker.buildGuid},
         {"warning_platform", marker.platform},
         {"warning_session_id", marker.sessionId},
         {"age_seconds", telemetry::RoundNonNegative(ageSeconds, 1)},
         {"device_snapshot_schema_version", 1},
         {"device_model", marker.deviceModel},
         {"operating_system", marker.operatingSystem},
         {"operating_system_family", marker.operatingSystemFamily},
         {"device_type", marker.deviceType},
         {"system_memory_mb", std::max(0, marker.systemMemoryMb)},
         {"graphics_memory_mb", std::max(0, marker.graphicsMemoryMb)},
         {"graphics_device_type", marker.graphicsDeviceType},
         {"battle_active", marker.battleActive},
         {"battle_session_id", marker.battleSessionId}},
        {.onDelivered = [id = marker.markerId] { ClearPendingLowMemoryIfId(id); },
         .onFailed = [id = marker.markerId] { ReleaseLowMemoryInFlight(id); },
         .requiredPlayerId = Trim(telemetry::ProfileOwnerId()),
         .isDeliveryAllowed = [owner = marker.ownerHash] { return CurrentOwnerHash() == owner; }});
}

}  // namespace

void RuntimeErrorTelemetry::HandleLowMemory() {
    // The flag is set before the other checks, so a warning that is turned away by them also uses
    // up the run's one chance.
    if (std::exchange(lowMemoryObserved, true)) return;
    if (!AnalyticsConsent::IsOptedIn()) return ClearPendingLowMemoryForPrivacyOptOut();
    if (telemetry::ProfileOwnerId().empty()) {
        return Log::Warning(
            "[RuntimeDiagnostics] Low-memory warning observed before an exact authenticated owner was available; no "
            "account telemetry was retained.");
    }
    const PendingLowMemoryMarker marker = CaptureMarker();
    // A failed save costs only the recovery in a later run; the event is still queued.
    if (!SaveStoredRecord(PendingLowMemoryPref, marker)) {
        Log::Warning("[RuntimeDiagnostics] Low-memory marker persistence failed safely: SaveFailed");
    }
    QueueLowMemoryMarker(marker, false, 0);
}

void RuntimeErrorTelemetry::ReportPendingLowMemoryAfterAuthentication() {
    if (!AnalyticsConsent::IsOptedIn()) return ClearPendingLowMemoryForPrivacyOptOut();
    const auto marker = LoadLowMemoryMarker();
    // Another owner's marker is left in place, so it can be sent when that player returns.
    if (!marker || marker->markerId == InFlightMarkerId() || marker->ownerHash != CurrentOwnerHash()) return;
    // A marker of this session was already queued by HandleLowMemory; if that failed, it waits for
    // the next session.
    if (marker->sessionId == SessionEndReporter::CurrentSessionId()) return;
    // Ticks outside the calendar stop at its ends, both of which are out of range here.
    const double ageSeconds = (Clock::UtcNow() - DateTime::FromTicks(marker->occurredUtcTicks)).TotalSeconds();
    // A negative age means that the clock was set back. Exactly 2,592,000 seconds still passes;
    // anything above is deleted unsent.
    if (ageSeconds < 0 || ageSeconds > MaxLowMemoryMarkerAgeSeconds) return ClearPendingLowMemoryIfId(marker->markerId);
    QueueLowMemoryMarker(*marker, true, ageSeconds);
}

void RuntimeErrorTelemetry::ClearPendingLowMemoryForPrivacyOptOut() {
    // Once the id is empty, a late callback finds no match and changes nothing in flight.
    InFlightMarkerId().clear();
    if (!telemetry::DeleteRecord(PendingLowMemoryPref)) {
        Log::Warning("[RuntimeDiagnostics] Low-memory privacy cleanup failed safely: SaveFailed");
    }
}

}  // namespace qv
