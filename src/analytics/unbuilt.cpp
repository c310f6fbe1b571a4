/*
 * Supplies do-nothing bodies for telemetry and consent-prompt functions, so that code calling them
 * links and runs. A call to one records nothing, shows no dialog and keeps no state; where there
 * is a result, it is the default value of its type, such as false or an empty text. The two
 * connectivity events differ: they are real events, defined weakly, so an ordinary definition
 * linked into the program takes their place.
 */
#include "analytics/acquisition_attribution_telemetry.h"
#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics_consent_prompt.h"
#include "analytics/balance_telemetry.h"
#include "analytics/content_progression_telemetry.h"
#include "core/profile/profile_records.h"
#include "engine/scene/scenes.h"

#include "app/connectivity_monitor.h"

namespace qv {

// The static is made at the first call and lives until exit, so whoever subscribes and whoever
// raises it get the same event. ConnectionRestored keeps a separate one.
[[gnu::weak]] Event<>& ConnectivityMonitor::ConnectionLost() {
    static Event<> event;
    return event;
}
[[gnu::weak]] Event<>& ConnectivityMonitor::ConnectionRestored() {
    static Event<> event;
    return event;
}

// From here on the definitions are ordinary, not weak: a second body for one of these functions
// would be a duplicate symbol at link time, so it has to replace the one here.
void AcquisitionAttributionTelemetry::Bootstrap() {}
bool AcquisitionAttributionTelemetry::IsFeatureEnabled() { return {}; }
void AcquisitionLinkConsentPrompt::Bootstrap() {}
void AcquisitionLinkConsentPrompt::ResetForAccountChange() {}
// False here and in the next function means that this prompt neither asks for a choice nor holds
// back other main-menu surfaces.
bool AcquisitionLinkConsentPrompt::ShouldRequestChoice() { return {}; }
bool AcquisitionLinkConsentPrompt::BlocksAutomaticMainMenuSurfaces() { return {}; }
// The callback is dropped without being called, so a caller must not wait for onSaved.
void AcquisitionLinkConsentPrompt::RequestConsentFromSettings(OnSaved onSaved) {}
Ref<ConfirmPopup> AcquisitionLinkConsentPrompt::ShowConsentDialog(OnSaved onSaved, const std::string& context) {
    return {};
}
void AnalyticsConsentPrompt::Bootstrap() {}
void AnalyticsConsentPrompt::ResetForAccountChange() {}
bool AnalyticsConsentPrompt::ShouldRequestChoice() { return {}; }
bool AnalyticsConsentPrompt::IsAutomaticTimingEligible() { return {}; }
bool AnalyticsConsentPrompt::DeferDependentAutomaticPromptsThisSession() { return {}; }
void AnalyticsConsentPrompt::DeferAutomaticFollowUpsForCurrentSession() {}
bool AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces() { return {}; }
bool AnalyticsConsentPrompt::BlocksAutomaticNativePermissionSurfaces() { return {}; }
void AnalyticsConsentPrompt::RequestConsentFromSettings(OnSaved onSaved) {}
// Not a coroutine: it hands back a default-constructed Task at once, and nothing suspends here.
Task<> AnalyticsConsentPrompt::WaitForChoiceBeforeTutorialAsync() { return {}; }
Ref<ConfirmPopup> AnalyticsConsentPrompt::ShowConsentDialog(OnSaved onSaved, bool onboardingGate,
                                                            const std::string& context) {
    return {};
}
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
void ContentProgressionTelemetry::Bootstrap() {}
bool ContentProgressionTelemetry::TrackVerifiedSnapshot(std::string_view reason) { return {}; }
bool ContentProgressionTelemetry::TrackModeFunnel(std::string_view mode, std::string_view phase,
                                                  std::string_view source, std::string_view reason, bool actionable,
                                                  const EventBody& extra) {
    return {};
}
std::string ContentProgressionTelemetry::ModeForScene(std::string_view sceneName) { return {}; }
// Empty for any input; the fallback is not used either.
std::string ContentProgressionTelemetry::NormalizeAtom(std::string_view value, std::string_view fallback) { return {}; }

}  // namespace qv
