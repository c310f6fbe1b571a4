#include "analytics/acquisition_attribution_telemetry.h"
#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics_consent.h"
#include "analytics/analytics_consent_prompt.h"
#include "analytics/analytics_tracker.h"
#include "analytics/balance_telemetry.h"
#include "analytics/battle_telemetry.h"
#include "analytics/boot_telemetry.h"
#include "analytics/content_progression_telemetry.h"
#include "analytics/gameplay_events.h"
#include "analytics/retention_experiment_registry.h"
#include "analytics/retention_telemetry.h"
#include "analytics/runtime_environment_telemetry.h"
#include "analytics/runtime_error_telemetry.h"
#include "analytics/screen_view_tracker.h"
#include "analytics/session_end_reporter.h"
#include "analytics/tenjin_manager.h"
#include "core/profile/profile_records.h"
#include "engine/scene/scenes.h"

namespace qv {

void AcquisitionAttributionTelemetry::Bootstrap() {}
bool AcquisitionAttributionTelemetry::IsFeatureEnabled() { return {}; }
void AcquisitionLinkConsentPrompt::Bootstrap() {}
void AcquisitionLinkConsentPrompt::ResetForAccountChange() {}
bool AcquisitionLinkConsentPrompt::ShouldRequestChoice() { return {}; }
bool AcquisitionLinkConsentPrompt::BlocksAutomaticMainMenuSurfaces() { return {}; }
void AcquisitionLinkConsentPrompt::RequestConsentFromSettings(OnSaved onSaved) {}
Ref<ConfirmPopup> AcquisitionLinkConsentPrompt::ShowConsentDialog(OnSaved onSaved, const std::string& context) {
    return {};
}
bool AnalyticsConsent::HasDecision() { return {}; }
bool AnalyticsConsent::IsOptedIn() { return true; }
void AnalyticsConsent::SetOptIn(bool optedIn) {}
Event<bool>& AnalyticsConsent::OnChanged() {
    static Event<bool> value;
    return value;
}
void AnalyticsConsent::NotifyCurrent() {}
bool AnalyticsConsent::MarketingAttributionEnabled() { return {}; }
bool AnalyticsConsent::HasAttributionDecision() { return {}; }
bool AnalyticsConsent::IsAttributionConsented() { return {}; }
void AnalyticsConsent::SetAttributionConsent(bool consented) {}
Event<bool>& AnalyticsConsent::OnAttributionChanged() {
    static Event<bool> value;
    return value;
}
void AnalyticsConsent::NotifyAttributionCurrent() {}
std::string AnalyticsConsent::AcquisitionLinkOwnerScope() { return {}; }
bool AnalyticsConsent::HasAcquisitionLinkDecision() { return {}; }
bool AnalyticsConsent::IsAcquisitionLinkOptedIn() { return {}; }
bool AnalyticsConsent::IsAcquisitionLinkConsented() { return {}; }
void AnalyticsConsent::SetAcquisitionLinkConsent(bool consented) {}
Event<bool>& AnalyticsConsent::OnAcquisitionLinkChanged() {
    static Event<bool> value;
    return value;
}
void AnalyticsConsent::NotifyAcquisitionLinkCurrent() {}
void AnalyticsConsentPrompt::Bootstrap() {}
void AnalyticsConsentPrompt::ResetForAccountChange() {}
bool AnalyticsConsentPrompt::ShouldRequestChoice() { return {}; }
bool AnalyticsConsentPrompt::IsAutomaticTimingEligible() { return {}; }
bool AnalyticsConsentPrompt::DeferDependentAutomaticPromptsThisSession() { return {}; }
void AnalyticsConsentPrompt::DeferAutomaticFollowUpsForCurrentSession() {}
bool AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces() { return {}; }
bool AnalyticsConsentPrompt::BlocksAutomaticNativePermissionSurfaces() { return {}; }
void AnalyticsConsentPrompt::RequestConsentFromSettings(OnSaved onSaved) {}
Task<> AnalyticsConsentPrompt::WaitForChoiceBeforeTutorialAsync() { return {}; }
Ref<ConfirmPopup> AnalyticsConsentPrompt::ShowConsentDialog(OnSaved onSaved, bool onboardingGate,
                                                            const std::string& context) {
    return {};
}
void AnalyticsTracker::Track(std::string_view eventName, EventBody body) {
    OnEvent().Raise(std::string(eventName), body);
}
bool AnalyticsTracker::TrackWithDeliveryCallbacks(std::string_view eventName, EventBody body, EventDelivery delivery) {
    return {};
}
void AnalyticsTracker::TrackInternal(std::string_view eventName, EventBody body, EventDelivery delivery) {}
Event<std::string, EventBody>& AnalyticsTracker::OnEvent() {
    static Event<std::string, EventBody> value;
    return value;
}
void AnalyticsTracker::Flush() {}
void AnalyticsTracker::FlushQueuedEvents() {}
void AnalyticsTracker::InitializePrivacyGate() {}
void AnalyticsTracker::StopAndClear() {}
void AnalyticsTracker::RegisterJournal(Action forget) {}
std::string AnalyticsTracker::ResolveExactAuthenticatedPlayerId() { return {}; }
std::string AnalyticsTracker::AuthenticatedOwnerHashFor(std::string_view playerId) { return {}; }
std::optional<AuthenticatedOwner> AnalyticsTracker::TryCaptureAuthenticatedOwner() { return {}; }
bool AnalyticsTracker::CapturedOwnerIsCurrent(const AuthenticatedOwner& captured) { return {}; }
EventDelivery AnalyticsTracker::BoundTo(const AuthenticatedOwner& owner) { return {}; }
void BalanceTelemetry::SetEnabled(bool enabled) {}
void BalanceTelemetry::InstallQuitHook() {}
void BalanceTelemetry::BattleStarted(const std::vector<OwnedHero>& heroes, BattleManager& manager) {}
void BalanceTelemetry::WaveSpawned(const std::vector<std::shared_ptr<BattleUnit>>& enemies) {}
void BalanceTelemetry::SetExpectedWaves(int waves) {}
void BalanceTelemetry::EndWithResult(std::string_view result) {}
void BalanceTelemetry::RecordSkillCast(const BattleUnit& caster, const SkillData& skill, bool automatic) {}
void BalanceTelemetry::RecordNamedCast(const BattleUnit& caster, std::string_view skillName) {}
void BalanceTelemetry::EndNamedAction(const BattleUnit& caster) {}
void BalanceTelemetry::RecordSupplementalDamage(const BattleUnit* attacker, const BattleUnit& target, int damage,
                                                std::string_view skillName) {}
void BalanceTelemetry::RecordSupplementalHeal(const BattleUnit& target, int amount) {}
void BalanceTelemetry::NoteSpeedChanged(float speed) {}
void BalanceTelemetry::RecordCombatStatGuard(std::string_view unitName, std::string_view field,
                                             std::string_view observed, std::string_view applied) {}
void BalanceTelemetry::RecordSpend(std::string_view kind, std::string_view item, int amount, int64_t goldCost) {}
void AnalyticsTracker::TrackBattleStarted(const BattleStart& start) {}
void AnalyticsTracker::UpdateActiveBattlePhase(std::string_view phase) {}
void AnalyticsTracker::TrackBattleCompleted(const BattleCompletion& completion) {}
void AnalyticsTracker::TrackBattleExit(std::string_view action, std::string_view expectedBattleId,
                                       std::string_view capturedOwnerPlayerId) {}
std::string AnalyticsTracker::CurrentBattleId() { return {}; }
std::string AnalyticsTracker::CaptureActiveBattleOwnerPlayerId(const std::string& expectedBattleId) { return {}; }
void AnalyticsTracker::ClearActiveBattle() {}
void AnalyticsTracker::ReportInterruptedBattleIfNeeded() {}
void AnalyticsTracker::ForgetBattleBreadcrumbs() {}
void AnalyticsTracker::TrackBattleStartOutcome(std::string_view stageId, bool success, std::string_view errorCode,
                                               float elapsedSeconds, bool timedOut) {}
void AnalyticsTracker::TrackBattleResultConfirmation(const BattleResultConfirmation& confirmation) {}
void AnalyticsTracker::TrackBattleOsInterruption(std::string_view phase, std::string_view trigger,
                                                 float durationSeconds, bool tutorialBattle,
                                                 std::string_view battleState) {}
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
std::string AnalyticsTracker::LastBootStepName() { return {}; }
void AnalyticsTracker::DrainBootPlayableOutcomes() {}
void AnalyticsTracker::ClearBootPlayableJournal() {}
void ContentProgressionTelemetry::Bootstrap() {}
bool ContentProgressionTelemetry::TrackVerifiedSnapshot(std::string_view reason) { return {}; }
bool ContentProgressionTelemetry::TrackModeFunnel(std::string_view mode, std::string_view phase,
                                                  std::string_view source, std::string_view reason, bool actionable,
                                                  const EventBody& extra) {
    return {};
}
std::string ContentProgressionTelemetry::ModeForScene(std::string_view sceneName) { return {}; }
std::string ContentProgressionTelemetry::NormalizeAtom(std::string_view value, std::string_view fallback) { return {}; }
void AnalyticsTracker::TrackSessionStart(bool isNewPlayer) {}
EventBody AnalyticsTracker::BuildTechnicalDeviceSnapshot() { return {}; }
void AnalyticsTracker::TrackTutorialStep(std::string_view stepName, int tutorialStep) {}
void AnalyticsTracker::TrackTutorialCompleted(int tutorialStep) {}
void AnalyticsTracker::TrackTutorialRouting(std::string_view source, std::string_view destination,
                                            std::string_view reason, bool success, int tutorialStep) {}
void AnalyticsTracker::TrackTutorialNavigationBlocked(std::string_view source, std::string_view targetScene,
                                                      int tutorialStep) {}
void AnalyticsTracker::TrackTutorialPopup(std::string_view sequenceId, std::string_view phase, int stepIndex,
                                          float seconds, int totalSteps) {}
void AnalyticsTracker::TrackOnboardingBeatStarted(std::string_view beat, int beatsThisSession) {}
void AnalyticsTracker::TrackShopOpened(std::string_view tab, bool tutorialPending) {}
void AnalyticsTracker::TrackShopItemViewed(const ShopItemData& item, std::string_view tab, bool canAfford,
                                           bool progressionLocked) {}
void AnalyticsTracker::TrackShopPurchase(std::string_view eventName, const ShopItemData& item, std::string_view source,
                                         int64_t priceGems) {}
void AnalyticsTracker::TrackLimitedOfferGate(std::string_view offerId, std::string_view gate, int playerLevel,
                                             int requiredLevel, int heroStars, bool welcomePurchased,
                                             bool tutorialComplete) {}
void AnalyticsTracker::TrackCurrency(std::string_view eventName, std::string_view currency, int64_t amount,
                                     int64_t balanceBefore, int64_t balanceAfter, std::string_view source,
                                     OptionalText itemId, std::string_view category) {}
void AnalyticsTracker::TrackCurrencyEarned(std::string_view currency, int64_t amount, std::string_view source,
                                           int64_t balanceAfter, OptionalText itemId,
                                           std::string_view requiredPlayerId) {}
void AnalyticsTracker::TrackItemEarned(std::string_view itemKey, int amount, std::string_view source,
                                       std::string_view requiredPlayerId) {}
void AnalyticsTracker::TrackRewardClaimed(std::string_view source, std::string_view rewardType,
                                          std::string_view rewardKey, int64_t amount, OptionalText context,
                                          std::string_view requiredPlayerId) {}
void AnalyticsTracker::TrackHeroUnlocked(std::string_view heroName, std::string_view rarity, std::string_view source) {}
void AnalyticsTracker::TrackHeroStarUp(std::string_view heroName, int previousStars, int newStars, int shardsSpent,
                                       std::string_view source) {}
void AnalyticsTracker::TrackChestOpened(std::string_view chestKey, int priceGems, int dropCount,
                                        std::string_view source) {}
void AnalyticsTracker::TrackGearUpgrade(const OwnedGearData& gear, int previousLevel, int newLevel, int64_t goldCost) {}
void AnalyticsTracker::TrackSkillUpgrade(std::string_view heroId, int skillIndex, int previousLevel, int newLevel,
                                         ItemCategory tomeType, int tomesSpent, int64_t goldCost) {}
void AnalyticsTracker::TrackEconomyActionStarted(std::string_view flow, std::string_view action,
                                                 std::string_view itemId, std::string_view requestId,
                                                 std::string_view priceCurrency, int64_t priceAmount) {}
void AnalyticsTracker::TrackEconomyActionResolved(std::string_view flow, std::string_view action,
                                                  std::string_view itemId, std::string_view requestId,
                                                  std::string_view status, bool committed, bool profileSyncPending,
                                                  std::string_view errorCode, int64_t latencyMs, int retryCount) {}
std::optional<RetentionExperimentAssignment> RetentionExperimentRegistry::TryGetCurrentAssignment(
    std::string_view experimentId) {
    return {};
}
bool RetentionExperimentRegistry::IsTreatment(std::string_view experimentId) { return {}; }
bool RetentionExperimentRegistry::IsControl(std::string_view experimentId) { return {}; }
void RetentionExperimentRegistry::ObserveTrustedAssignments(
    const std::vector<RetentionExperimentAssignment>& assignments) {}
bool RetentionExperimentRegistry::IsValid(const RetentionExperimentAssignment& assignment) { return {}; }
bool RetentionExperimentRegistry::SameAssignment(const RetentionExperimentAssignment& a,
                                                 const RetentionExperimentAssignment& b) {
    return {};
}
void RetentionExperimentRegistry::AppendAssignmentMetadata(EventBody& body, std::string_view experimentId) {}
bool RetentionExperimentRegistry::AppendExactResponseAssignmentMetadata(
    EventBody& body, const std::vector<RetentionExperimentAssignment>& answered, std::string_view experimentId) {
    return {};
}
void RetentionTelemetry::Install() {}
int RetentionTelemetry::SessionIndex() { return {}; }
int RetentionTelemetry::DayIndex() { return {}; }
int RetentionTelemetry::DistinctDaysPlayed() { return {}; }
double RetentionTelemetry::SecondsSinceFirstOpen() { return {}; }
std::optional<int> RetentionTelemetry::TryBeginSession() { return {}; }
void RetentionTelemetry::RecordSessionEndForAccount(const std::string& ownerPlayerId, DateTime endedUtc) {}
void RetentionTelemetry::HandleForegroundResumeForAccount(const std::string& ownerPlayerId) {}
void RetentionTelemetry::ResetForAccountChange() {}
void RetentionTelemetry::ObserveSuppressedMilestoneOccurrence(std::string_view eventName, const EventBody& body) {}
void RetentionTelemetry::ClearPendingMilestonesForPrivacyOptOut() {}
void RetentionTelemetry::ReportEnergyBlocked(std::string_view context, int requiredEnergy) {}
void RuntimeEnvironmentTelemetry::TrackAfterAuthenticatedLogin(bool isNewPlayer) {}
void RuntimeErrorTelemetry::Install() {}
std::string RuntimeErrorTelemetry::SanitizeForTelemetry(std::string_view text, int maxLength) { return {}; }
void RuntimeErrorTelemetry::ReportPendingLowMemoryAfterAuthentication() {}
void RuntimeErrorTelemetry::ClearPendingLowMemoryForPrivacyOptOut() {}
void ScreenViewTracker::Install() {}
const std::string& ScreenViewTracker::CurrentScreen() {
    static const std::string value;
    return value;
}
const std::string& ScreenViewTracker::PreviousScreen() {
    static const std::string value;
    return value;
}
float ScreenViewTracker::SecondsOnCurrentScreen() { return {}; }
void ScreenViewTracker::TrackOverlay(std::string_view overlayName, std::string_view action, OptionalText context) {}
std::string SessionEndReporter::CurrentSessionId() { return {}; }
void SessionEndReporter::Begin() {}
void SessionEndReporter::End(const std::string& reason) {}
void SessionEndReporter::ResetForAccountChange() {}
void SessionEndReporter::ForgetPendingCheckpoints() {}
bool TenjinPlatformConfig::IsEnabledForCurrentPlatform() { return {}; }
std::string TenjinPlatformConfig::CurrentSdkKey() { return {}; }
bool TenjinPlatformConfig::CanAccessProviderForDeletion() { return {}; }
bool TenjinPlatformConfig::IsIosConfigured() { return {}; }
void TenjinManager::Bootstrap() {}
void TenjinManager::ResumeAfterCriticalBoot() {}
bool TenjinManager::IsAvailable() { return {}; }
bool TenjinManager::IsConnected() { return {}; }
bool TenjinManager::TrackEvent(const std::string& eventName) { return {}; }
bool TenjinManager::TrackEvent(const std::string& eventName, int value) { return {}; }
void TenjinManager::TrackEventOnce(const std::string& eventName) {}
void TenjinManager::TrackRetentionDay(int dayIndex) {}
void TenjinManager::TrackQualifiedActivation(std::string_view stageId) {}
bool TenjinManager::IsQualifiedCampaignStage(std::string_view stageId) { return {}; }
bool TenjinManager::TryRequestAttributionInfo(AttributionProvider::OnInfo onComplete) { return {}; }
std::string TenjinManager::GetAnalyticsInstallationIdForDeletion() { return {}; }
std::string TenjinManager::GetCustomerUserIdForDeletion() { return {}; }
void TenjinManager::ResetForAccountDeletion() {}
bool TenjinManager::CanCollectPerInstallAttribution() { return {}; }
Event<>& TenjinManager::OnPerInstallAttributionAvailabilityChanged() {
    static Event<> value;
    return value;
}

}  // namespace qv
