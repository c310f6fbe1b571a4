#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics_consent.h"
#include "analytics/analytics_consent_prompt.h"
#include "analytics/analytics_tracker.h"
#include "analytics/battle_telemetry.h"
#include "analytics/boot_telemetry.h"
#include "analytics/retention_experiment_registry.h"
#include "analytics/runtime_environment_telemetry.h"
#include "analytics/session_end_reporter.h"
#include "analytics/tenjin_manager.h"
#include "engine/scene/scenes.h"

namespace qv {

void AnalyticsTracker::Track(std::string_view, EventBody) {}
void AnalyticsTracker::TrackCurrencyEarned(std::string_view, int64_t, std::string_view, int64_t, std::string_view,
                                           std::string_view) {}
void AnalyticsTracker::TrackItemEarned(std::string_view, int, std::string_view, std::string_view) {}
void AnalyticsTracker::TrackHeroUnlocked(std::string_view, std::string_view, std::string_view) {}
void AnalyticsTracker::TrackHeroStarUp(std::string_view, int, int, int, std::string_view) {}

void RetentionExperimentRegistry::ObserveTrustedAssignments(const std::vector<RetentionExperimentAssignment>&) {}

void AnalyticsTracker::TrackBootStep(const std::string& stepName, bool success, const std::string& detail,
                                     float progress, int timeoutBudgetMs, const std::string& timeoutRecovery,
                                     const std::string& timeoutNextStep, bool recordTimeout) {}
void AnalyticsTracker::TrackBootFlowOutcome(const std::string& outcome, bool success, bool isNewPlayer,
                                            const std::string& requiredVersion) {}
void AnalyticsTracker::BeginBootToFirstPlayable() {}
void AnalyticsTracker::UpdateBootToFirstPlayableStep(const std::string& lastStep, const std::string& nextStep,
                                                     bool timedOut) {}
void AnalyticsTracker::CompleteBootToFirstPlayable(const std::string& outcome, bool success,
                                                   const std::string& destination) {}
void AnalyticsTracker::ExpectBootFirstPlayableScene(const std::string& sceneName) {}
void AnalyticsTracker::CancelBootFirstPlayableSceneExpectation() {}
void AnalyticsTracker::RecordBootToFirstPlayablePause(bool paused) {}
bool AnalyticsTracker::BootFirstPlayablePresented() { return Scenes::ActiveName() != "Boot"; }
std::string AnalyticsTracker::LastBootStepName() { return ""; }

std::string AnalyticsTracker::CaptureActiveBattleOwnerPlayerId(const std::string& battleId) { return ""; }
void AnalyticsTracker::TrackBattleResultConfirmation(const BattleResultConfirmation& confirmation) {}
void AnalyticsTracker::TrackBattleCompleted(const BattleCompletion& completion) {}

bool AnalyticsConsent::IsOptedIn() { return true; }
void AnalyticsConsent::SetOptIn(bool optedIn) {}

void AnalyticsConsentPrompt::ResetForAccountChange() {}

void AcquisitionLinkConsentPrompt::ResetForAccountChange() {}

void SessionEndReporter::End(const std::string& reason) {}
void SessionEndReporter::ResetForAccountChange() {}

void TenjinManager::ResumeAfterCriticalBoot() {}
void TenjinManager::ResetForAccountDeletion() {}

void RuntimeEnvironmentTelemetry::TrackAfterAuthenticatedLogin(bool isNewPlayer) {}

void AnalyticsTracker::TrackSessionStart(bool isNewPlayer) {}
void AnalyticsTracker::TrackTutorialStep(std::string_view stepName, int stepValue) {}
void AnalyticsTracker::TrackTutorialRouting(std::string_view source, std::string_view destination,
                                            std::string_view reason, bool success, int tutorialStep) {}
void AnalyticsTracker::FlushQueuedEvents() {}
void AnalyticsTracker::StopAndClear() {}

}  // namespace qv
