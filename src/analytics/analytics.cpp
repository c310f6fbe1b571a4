#include "analytics/analytics.h"

#include "analytics/acquisition_attribution_telemetry.h"
#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics_consent_prompt.h"
#include "analytics/analytics_tracker.h"
#include "analytics/balance_telemetry.h"
#include "analytics/connectivity_telemetry.h"
#include "analytics/content_progression_telemetry.h"
#include "analytics/retention_telemetry.h"
#include "analytics/runtime_error_telemetry.h"
#include "analytics/screen_view_tracker.h"
#include "analytics/tenjin_manager.h"
#include "engine/scene/scenes.h"
#include "progression/comeback_reward_manager.h"

namespace qv {

void StartAnalytics() {
    // The gate listens to the consent first, so that no other listener's fault can keep an opt-out from it.
    AnalyticsTracker::InitializePrivacyGate();
    RuntimeErrorTelemetry::Install();
    RetentionTelemetry::Install();
    ComebackRewardManager::InstallReturnGapListener();
    // Before whatever else hears a scene load and reads the screen's name.
    ScreenViewTracker::Install();
    ContentProgressionTelemetry::Bootstrap();
    BalanceTelemetry::InstallQuitHook();
    TenjinManager::Bootstrap();
    AcquisitionAttributionTelemetry::Bootstrap();
    AnalyticsConsentPrompt::Bootstrap();
    AcquisitionLinkConsentPrompt::Bootstrap();
    // It replays the last run's outage, which should name a scene.
    Scenes::Loaded().Subscribe(kForever, &ConnectivityTelemetry::Install);
}

}  // namespace qv
