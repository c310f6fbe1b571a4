/*
 * Marks the start of a play session and sends the event that describes it, with a snapshot of the
 * device. TrackSessionStart opens the session and the retention calendar first, for neither
 * depends on a signed-in player; the event itself is tracked only for an authenticated owner. The
 * reports after it are called whether or not the event was tracked.
 */
#include "analytics/analytics_tracker.h"
#include "analytics/boot_telemetry.h"
#include "analytics/retention_telemetry.h"
#include "analytics/runtime_error_telemetry.h"
#include "analytics/session_end_reporter.h"
#include "app/update/version_update_service.h"
#include "base/math.h"
#include "base/strings.h"
#include "engine/scene/scenes.h"
#include "platform/device.h"

namespace qv {
namespace {

constexpr int MaxTechnicalLabelLength = 96;
constexpr int MaxReportedMemoryMb = 1'048'576;

std::string SanitizeTechnicalLabel(std::string_view text) {
    // Decoding to code points lets control characters be erased without cutting a multi-byte
    // character in two. The empty check comes last, so a label of nothing but control characters
    // also becomes "unknown".
    std::u32string label = DecodeUtf8(RuntimeErrorTelemetry::SanitizeForTelemetry(Trim(text), MaxTechnicalLabelLength));
    std::erase_if(label, IsControl);
    return label.empty() ? "unknown" : EncodeUtf8(label);
}

// A negative reading becomes 0, and 2,000,000 becomes 1,048,576.
int ClampReportedMemoryMb(int megabytes) { return Clamp(megabytes, 0, MaxReportedMemoryMb); }

}  // namespace

EventBody AnalyticsTracker::BuildTechnicalDeviceSnapshot() {
    const DeviceFacts& device = Device::Facts();
    return {{"device_snapshot_schema_version", 1},
            {"device_model", SanitizeTechnicalLabel(device.model)},
            {"operating_system", SanitizeTechnicalLabel(device.operatingSystem)},
            {"operating_system_family", device.IsMobile() ? "Other" : "Linux"},
            {"device_type", device.IsMobile() ? "Handheld" : "Desktop"},
            {"system_memory_mb", ClampReportedMemoryMb(device.memoryMb)},
            {"graphics_memory_mb", ClampReportedMemoryMb(device.graphicsMemoryMb)},
            {"graphics_device_type", SanitizeTechnicalLabel(device.graphicsApi)}};
}

void AnalyticsTracker::TrackSessionStart(bool isNewPlayer) {
    SessionEndReporter::Begin();
    // The onboarding reads the calendar, so it must not wait for an event that offline play and opting out never track.
    RetentionTelemetry::BeginSession();
    if (const auto owner = TryCaptureAuthenticatedOwner()) {
        EventBody body{{"is_new_player", isNewPlayer}, {"scene", Scenes::ActiveName()}};
        // Bound to the owner captured above, so that the check and the event concern the same
        // player.
        TrackInternal("session_start", body.Merge(BuildTechnicalDeviceSnapshot()), BoundTo(*owner));
    }
    ReportInterruptedBattleIfNeeded();
    RuntimeErrorTelemetry::ReportPendingLowMemoryAfterAuthentication();
    VersionUpdateService::ReportCompletedIfNeeded();
    DrainBootPlayableOutcomes();
}

}  // namespace qv
