/*
 * Asks whether the player allows the acquisition link, either unprompted from the main menu
 * through a CalmMenuWatcher or on request from the settings. Both ways end in ShowConsentDialog,
 * which ties each dialog to a generation number and to the owner it was opened for. An answer is
 * saved only if both still match, so a dialog that outlives an account change cannot decide for
 * the next player.
 */
#include "analytics/acquisition_link_consent_prompt.h"

#include <utility>

#include "analytics/acquisition_attribution_telemetry.h"
#include "analytics/analytics_consent.h"
#include "analytics/analytics_consent_prompt.h"
#include "analytics/consent/calm_menu_watcher.h"
#include "analytics/consent/consent_dialog.h"
#include "analytics/tenjin_manager.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

struct Prompt {
    Ref<CalmMenuWatcher> watcher;
    Ref<ConfirmPopup> activePopup;
    int generation = 0;  // grows with every showing and reset
};

Prompt& ThePrompt() {
    static Prompt prompt;
    return prompt;
}

bool PrerequisitesHold() {
    return AcquisitionAttributionTelemetry::IsFeatureEnabled() && AnalyticsConsent::IsOptedIn() &&
           AnalyticsConsent::IsAttributionConsented() && TenjinManager::CanCollectPerInstallAttribution();
}

// The attribution question always comes first.
bool HasCompetition() {
    return AnalyticsConsentPrompt::ShouldRequestChoice() ||
           OverlayRegistry::AnyOpenExcept({OverlayKind::HeroUnlockPending});
}

// False for a dialog of an earlier showing.
bool ReleasePrompt(int generation) {
    if (generation != ThePrompt().generation) return false;
    ThePrompt().activePopup = nullptr;
    return true;
}

void SaveChoice(const ConsentDialog& dialog, bool allowed) {
    // Comes before saving, so a watcher woken by the new choice already finds further automatic
    // questions held back.
    AnalyticsConsentPrompt::DeferAutomaticFollowUpsForCurrentSession();
    AnalyticsConsent::SetAcquisitionLinkConsent(allowed);
    dialog.TrackChoice(allowed);
    dialog.ShowToast(allowed);
}

}  // namespace

void AcquisitionLinkConsentPrompt::Bootstrap() {
    if (ThePrompt().watcher) return;
    const Ref<CalmMenuWatcher> watcher = CalmMenuWatcher::Create(
        "[AcquisitionLinkConsentPrompt]", {.isDue = [] { return ShouldRequestChoice() && !ThePrompt().activePopup; },
                                           .hasCompetition = &HasCompetition,
                                           .ask = [] { ShowConsentDialog({}, "main_menu"); }});
    ThePrompt().watcher = watcher;
    // The prerequisites can become true while the menu is already open, so each change of consent
    // or availability tries again instead of waiting for the next menu load.
    AnalyticsConsent::OnChanged().Subscribe(watcher.Get(), &CalmMenuWatcher::TrySchedule);
    AnalyticsConsent::OnAttributionChanged().Subscribe(watcher.Get(), &CalmMenuWatcher::TrySchedule);
    TenjinManager::OnPerInstallAttributionAvailabilityChanged().Subscribe(watcher.Get(), &CalmMenuWatcher::TrySchedule);
}

void AcquisitionLinkConsentPrompt::ResetForAccountChange() {
    Prompt& prompt = ThePrompt();
    // Raised before the popup is destroyed, so a callback from the old dialog no longer matches. A
    // dialog shown as generation 4 finds 5 and saves nothing.
    ++prompt.generation;
    if (prompt.watcher) prompt.watcher->Cancel();
    if (const auto popup = std::exchange(prompt.activePopup, nullptr)) popup->GetNode().Destroy();
}

bool AcquisitionLinkConsentPrompt::ShouldRequestChoice() {
    return PrerequisitesHold() && !AnalyticsConsent::HasAcquisitionLinkDecision();
}

bool AcquisitionLinkConsentPrompt::BlocksAutomaticMainMenuSurfaces() {
    return static_cast<bool>(ThePrompt().activePopup);
}

void AcquisitionLinkConsentPrompt::RequestConsentFromSettings(OnSaved onSaved) {
    // With a dialog already up, the request is dropped and its onSaved is not called.
    if (ThePrompt().activePopup && PrerequisitesHold()) return;
    // Stops a pending countdown, which could otherwise ask the same question a second time.
    if (ThePrompt().watcher) ThePrompt().watcher->Cancel();
    ShowConsentDialog(std::move(onSaved), "settings");
}

Ref<ConfirmPopup> AcquisitionLinkConsentPrompt::ShowConsentDialog(OnSaved onSaved, const std::string& context) {
    if (!onSaved) onSaved = [](bool) {};
    const std::string ownerScope = AnalyticsConsent::AcquisitionLinkOwnerScope();
    // Without the prerequisites or an owner nothing is shown, and the caller hears false at once.
    if (!PrerequisitesHold() || ownerScope.empty()) {
        onSaved(false);
        return nullptr;
    }
    const ConsentDialog dialog{
        .titleKey = "privacy.acquisition_link_title",
        .bodyKey = "privacy.acquisition_link_body",
        .allowKey = "privacy.allow_link",
        .enabledKey = "privacy.acquisition_link_enabled",
        .disabledKey = "privacy.acquisition_link_disabled",
        .eventName = "acquisition_link_prompt",
        .versions = {{"consent_version", AnalyticsConsent::CurrentAcquisitionLinkDecisionVersion}},
        .context = context};
    const int generation = ++ThePrompt().generation;
    const auto onChoice = [=](bool allowed) {
        // The generation is checked first, so an outdated dialog never clears the popup of a newer
        // one. Refusing is accepted even when the prerequisites have lapsed meanwhile; allowing is
        // not.
        const bool accepted = ReleasePrompt(generation) &&
                              AnalyticsConsent::AcquisitionLinkOwnerScope() == ownerScope &&
                              (!allowed || PrerequisitesHold());
        if (accepted) SaveChoice(dialog, allowed);
        // True only when permission was both given and saved. An outdated answer is reported as
        // false.
        onSaved(accepted && allowed);
    };
    const auto dismissWithoutChoice = [=] {
        if (ReleasePrompt(generation)) onSaved(false);
    };
    return ThePrompt().activePopup = dialog.Show(onChoice, dismissWithoutChoice);
}

}  // namespace qv
