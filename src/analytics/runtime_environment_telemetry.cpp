/*
 * Sorts the device into Firebase Test Lab, not detected or unknown by one system setting, and
 * sends the result after a login. The setting is read once per run and reused for later logins.
 * Consent, sign-in and player are checked when the event is queued and again through the delivery
 * callback.
 */
#include "analytics/runtime_environment_telemetry.h"

#include "analytics/analytics_consent.h"
#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/strings.h"
#include "platform/device.h"

namespace qv {
namespace {

constexpr const char* FirebaseTestLabSetting = "firebase.test.lab";

struct Observation {
    const char* environment;
    const char* detectionStatus;
    const char* classificationAuthority;
};

// Missing settings give "unknown", so a failed read is not mistaken for a negative result. An
// absent entry, or a value other than exactly "true", gives "not_detected".
Observation ReadObservation() {
    const auto& settings = Device::Facts().systemSettings;
    if (!settings) return {"unknown", "read_error", "unavailable"};
    const std::string* testLab = Lookup(*settings, FirebaseTestLabSetting);
    if (testLab && *testLab == "true") return {"firebase_test_lab", "detected", "android_system_setting"};
    return {"not_detected", "not_detected", "android_system_setting"};
}

// Consent can be withdrawn or the account changed while the event waits, so the conditions are
// tested anew.
bool DeliveryStillBelongsTo(const std::string& playerId) {
    return AnalyticsConsent::IsOptedIn() && telemetry::IsClientSignedIn() &&
           GameServices::SignedInPlayerId() == playerId;
}

}  // namespace

void RuntimeEnvironmentTelemetry::TrackAfterAuthenticatedLogin(bool isNewPlayer) {
    const std::string playerId = Trim(GameServices::SignedInPlayerId());
    if (!AnalyticsConsent::IsOptedIn() || !telemetry::IsClientSignedIn() || playerId.empty()) return;
    // Initialised by the first call that passes the checks above. A read error is kept for the
    // rest of the run as well.
    static const Observation observation = ReadObservation();
    AnalyticsTracker::TrackWithDeliveryCallbacks(
        "runtime_environment_classified",
        {{"runtime_environment_schema", "qv-runtime-environment-v1"},
         {"runtime_environment", observation.environment},
         {"detection_status", observation.detectionStatus},
         {"classification_authority", observation.classificationAuthority},
         {"security_authority", false},
         {"server_confirmed_new_account", isNewPlayer}},
        {.requiredPlayerId = playerId, .isDeliveryAllowed = [playerId] { return DeliveryStillBelongsTo(playerId); }});
}

}  // namespace qv
