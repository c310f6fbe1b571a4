/*
 * Asks for attribution consent in three ways: unprompted from the main menu, from the settings,
 * and as a gate before the tutorial. It also tells other automatic surfaces when to hold back.
 * Answering sets a flag that keeps further automatic questions away until the account changes, and
 * the acquisition link prompt sets and obeys the same flag.
 */
#include "analytics/analytics_consent_prompt.h"

#include <utility>

#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics_consent.h"
#include "analytics/consent/calm_menu_watcher.h"
#include "analytics/consent/consent_dialog.h"
#include "analytics/retention_telemetry.h"
#include "analytics/telemetry_support.h"
#include "analytics/tenjin_manager.h"
#include "app/game_services.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

constexpr std::string_view AutomaticQualificationStageId = "1-3";
constexpr float kOnboardingDimmerAlpha = 0.94f;

struct Prompt {
    Ref<CalmMenuWatcher> watcher;
    Ref<ConfirmPopup> activePopup;  // the presentation lease lasts as long as it does
    bool deferFollowUps = false;
};

Prompt& ThePrompt() {
    static Prompt prompt;
    return prompt;
}

bool AnyPromptIsShowing() {
    return ThePrompt().activePopup || AcquisitionLinkConsentPrompt::BlocksAutomaticMainMenuSurfaces();
}

// Nothing here clears activePopup after an answer: the reference tests false once the popup is
// gone, and that ends the lease.
void ShowWithLease(AnalyticsConsentPrompt::OnSaved onSaved, const std::string& context) {
    ThePrompt().activePopup = AnalyticsConsentPrompt::ShowConsentDialog(std::move(onSaved), false, context);
}

}  // namespace

void AnalyticsConsentPrompt::Bootstrap() {
    // On a platform without Tenjin the watcher is never created, which is why the other methods
    // check it for null.
    if (ThePrompt().watcher || !TenjinPlatformConfig::IsEnabledForCurrentPlatform()) return;
    ThePrompt().watcher = CalmMenuWatcher::Create(
        "[AnalyticsConsentPrompt]", {.isDue = [] { return ShouldRequestChoice() && !ThePrompt().activePopup; },
                                     .hasCompetition = [] { return OverlayRegistry::AnyOpenExcept({}); },
                                     .ask = [] { ShowWithLease({}, "main_menu"); }});
}

void AnalyticsConsentPrompt::ResetForAccountChange() {
    Prompt& prompt = ThePrompt();
    // The new account has answered nothing yet, so it does not inherit the hold caused by the
    // previous player's answer.
    prompt.deferFollowUps = false;
    if (prompt.watcher) prompt.watcher->Cancel();
    if (const auto popup = std::exchange(prompt.activePopup, nullptr)) popup->GetNode().Destroy();
}

bool AnalyticsConsentPrompt::ShouldRequestChoice() {
    return TenjinPlatformConfig::IsEnabledForCurrentPlatform() && !AnalyticsConsent::HasAttributionDecision();
}

// A player who cleared "1-3" in session 1 is not asked until session 2, and then only with the
// tutorial complete and none running. Without a loaded player the answer is false.
bool AnalyticsConsentPrompt::IsAutomaticTimingEligible() {
    const auto player = GameServices::Player();
    return player && player->tutorialComplete && !TutorialState::IsActive() && RetentionTelemetry::SessionIndex() > 1 &&
           telemetry::HasClear(*player, AutomaticQualificationStageId);
}

bool AnalyticsConsentPrompt::DeferDependentAutomaticPromptsThisSession() { return ThePrompt().deferFollowUps; }

void AnalyticsConsentPrompt::DeferAutomaticFollowUpsForCurrentSession() { ThePrompt().deferFollowUps = true; }

bool AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces() {
    return AnyPromptIsShowing() ||
           OverlayRegistry::AnyOpen({OverlayKind::NativePermissionSheet, OverlayKind::SweepDialog});
}

bool AnalyticsConsentPrompt::BlocksAutomaticNativePermissionSurfaces() {
    const bool unanswered = ShouldRequestChoice() || AcquisitionLinkConsentPrompt::ShouldRequestChoice();
    // An open question blocks permission requests only once the player qualifies to be asked it. A
    // first-session player is therefore not held up by a question that will not appear yet.
    return ThePrompt().deferFollowUps || AnyPromptIsShowing() || (unanswered && IsAutomaticTimingEligible());
}

void AnalyticsConsentPrompt::RequestConsentFromSettings(OnSaved onSaved) {
    if (ThePrompt().activePopup) return;
    // The player is about to see the question, so the automatic countdown must not open it again.
    if (ThePrompt().watcher) ThePrompt().watcher->Cancel();
    ShowWithLease(std::move(onSaved), "settings");
}

Task<> AnalyticsConsentPrompt::WaitForChoiceBeforeTutorialAsync() {
    // Only a stored decision ends the loop; a popup that closes without one is shown again.
    while (ShouldRequestChoice()) {
        const Ref<ConfirmPopup> popup = ShowConsentDialog({}, true, "onboarding");
        while (popup) co_await NextFrame();
        // Yields even when no popup was created, since the loop would otherwise spin within a
        // single frame.
        co_await NextFrame();
    }
}

Ref<ConfirmPopup> AnalyticsConsentPrompt::ShowConsentDialog(OnSaved onSaved, bool onboardingGate,
                                                            const std::string& context) {
    if (!TenjinPlatformConfig::IsEnabledForCurrentPlatform()) {
        if (onSaved) onSaved(false);
        return nullptr;
    }
    ConsentDialog dialog{
        .titleKey = "privacy.attribution_title",
        .bodyKey = "privacy.attribution_body",
        .allowKey = "privacy.allow",
        .enabledKey = "privacy.attribution_enabled",
        .disabledKey = "privacy.attribution_disabled",
        .eventName = "attribution_prompt",
        .versions = {{"prompt_version", 1}, {"consent_version", AnalyticsConsent::CurrentAttributionDecisionVersion}},
        .context = onboardingGate && IsBlank(context) ? "onboarding" : context};
    if (onboardingGate) dialog.dimmerAlpha = kOnboardingDimmerAlpha;
    // The dialog and callback are captured by value because the answer arrives after this function
    // has returned.
    return dialog.Show([dialog, onSaved, onboardingGate](bool allowed) {
        // Set before the consent is stored, so whatever reacts to the change already sees the
        // hold.
        DeferAutomaticFollowUpsForCurrentSession();
        AnalyticsConsent::SetAttributionConsent(allowed);
        dialog.TrackChoice(allowed);
        // The onboarding gate leads straight on to the tutorial, so no toast is shown there.
        if (!onboardingGate) dialog.ShowToast(allowed);
        if (onSaved) onSaved(allowed);
    });
}

}  // namespace qv
