/*
 * Runs the settings panel: volumes, switches, consents, links and language. The panel keeps no
 * copy of a setting: a handler writes to Prefs or to the service that owns the value, and Refresh
 * reads it back to redraw the controls, so the write has to come first. Consents can also change
 * outside the panel, which is why OnCreate subscribes to two of their events. The panel is hidden
 * rather than destroyed, and it can also step aside, unseen but still active, until Update finds
 * that whatever covers it has closed.
 */
#include "menu/settings/settings_panel.h"

#include "analytics/acquisition_attribution_telemetry.h"
#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics_consent.h"
#include "analytics/analytics_consent_prompt.h"
#include "analytics/tenjin_manager.h"
#include "app/app_urls.h"
#include "app/audio_manager.h"
#include "app/scene_loader.h"
#include "base/log.h"
#include "base/math.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "menu/energy_notification_manager.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "ui/common/back_key.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kMusicCredit = "Music by the Quorvane team";

void Tell(std::string_view key) { Toast::Show(LocalizationManager::Get(key)); }

// The button carries both pictures as children, and exactly one of them is on.
void ShowSwitch(const Widget& button, bool on) {
    button["On"].Active(on);
    button["Off"].Active(!on);
}

void ShowVolume(Slider& slider, const Widget& label, float volume) {
    // Without the event, because Refresh also runs inside the sliders' own change handlers; a
    // notification here would call them again.
    slider.SetValueWithoutNotify(volume);
    // Shown in tenths: 0.7 reads 7, and 0.68 also rounds to 7 while the slider keeps the exact
    // value.
    label.SetText(std::to_string(RoundToInt(volume * 10)));
}

// A deployment may have no such page.
void OpenLink(const std::string& link) {
    // Still needed beside the hidden buttons, since OnFacebook opens a link that
    // HideLinksWithoutPages does not look at.
    if (link.empty()) return SceneLoader::ShowUnavailable();
    AppUrls::OpenInBrowser(link);
}

// A page that the deployment does not have gets no button, rather than one that leads nowhere; the grid closes up.
void HideLinksWithoutPages(const Widget& panel) {
    const AppUrls& urls = AppUrls::Get();
    const std::pair<const char*, const std::string&> links[] = {{"Button_Rate", urls.APP_STORE_REVIEW()},
                                                                {"Button_PrivacyPolicy", urls.PRIVACY_POLICY},
                                                                {"Button_Terms", urls.TERMS_OF_SERVICE},
                                                                {"Button_Support", urls.SUPPORT}};
    for (const auto& [name, link] : links) {
        if (const Widget button = panel.Find(name)) button.Active(!link.empty());
    }
}

}  // namespace

QV_COMPONENT(SettingsPanel);
QV_COMPONENT(SettingsButtonHelper);

void SettingsButtonHelper::Open() {
    Log::Info("[SettingsButtonHelper] Open() called!");
    // Looked up at each tap, so the helper holds no pointer that could outlive the panel.
    SettingsPanel* panel = SettingsPanel::Instance();
    if (!panel) return Log::Warning("[SettingsButtonHelper] SettingsPanel.Instance is missing");
    Log::Info("[SettingsButtonHelper] SettingsPanel.Instance found, showing");
    panel->Show();
}

// Inactive nodes are included because a hidden panel is inactive, and Show must be able to find
// it.
SettingsPanel* SettingsPanel::Instance() { return Scenes::FindComponent<SettingsPanel>(Inactive::Include); }
// The second argument is the value before the player has chosen one: full volume here, 0.7 for the
// music.
float SettingsPanel::GetSfxVolume() { return Prefs::GetFloat(KEY_SFX, 1); }
float SettingsPanel::GetMusicVolume() { return Prefs::GetFloat(KEY_MUSIC, 0.7f); }
bool SettingsPanel::IsVibrationOn() { return Prefs::GetBool(KEY_VIBRATION); }

void SettingsPanel::TryVibrate() {
    if (IsVibrationOn()) Device::Vibrate();
}

void SettingsPanel::OnCreate() {
    // The panel exists while hidden too, so the registry is given a test for whether it is shown.
    OverlayRegistry::Join(this, OverlayKind::SettingsPanel, [this] { return IsShown(); });
    BackKey::Join(this, [this] { Hide(); });
    sfxVolumeSlider->OnValueChanged().Subscribe(this, &SettingsPanel::OnSfxChanged);
    musicVolumeSlider->OnValueChanged().Subscribe(this, &SettingsPanel::OnMusicChanged);
    // The prompts opened from the handlers below answer later, after the handler has returned;
    // these two events bring the switches up to date then.
    AnalyticsConsent::OnAttributionChanged().Subscribe(this, &SettingsPanel::Refresh);
    AnalyticsConsent::OnAcquisitionLinkChanged().Subscribe(this, &SettingsPanel::Refresh);

    const bool hasAttribution = TenjinPlatformConfig::IsEnabledForCurrentPlatform();
    // The button's parent is switched, not the button alone, so that what surrounds it goes too.
    attributionButton.Parent().Active(hasAttribution);
    // A consent that was given can always be withdrawn.
    acquisitionLinkButton.Parent().Active(AnalyticsConsent::IsAcquisitionLinkOptedIn() ||
                                          (hasAttribution && AcquisitionAttributionTelemetry::IsFeatureEnabled()));
    versionText->SetText(
        fmt::format("Version {}\n<size=18><color=#888888>{}</color></size>", Device::AppVersion(), kMusicCredit));
    HideLinksWithoutPages(Widget(this).Find("Popup/Buttons"));
}

void SettingsPanel::Show() {
    // Clears a step aside that is still in force; otherwise the panel could open at alpha 0 and
    // take no taps.
    ComeBack();
    Widget(this).Active(true).ToFront();
    Refresh();
}

void SettingsPanel::Hide() {
    // Hiding ends a step aside as well, so the old condition does not outlive this opening.
    ComeBack();
    Widget(this).Hidden();
}

// Still open beneath, so that the back key, the menu's lessons and its own popups go on taking it for open.
void SettingsPanel::StepAsideWhile(std::function<bool()> isOpen) {
    _asideWhile = std::move(isOpen);
    CanvasGroup& group = Widget(this).With<CanvasGroup>();
    // The node stays active, which Update needs in order to go on running and bring the panel
    // back. Alpha alone would leave an unseen panel that still takes taps, hence the two calls
    // after it.
    group.SetAlpha(0);
    group.SetInteractable(false);
    group.SetBlocksTaps(false);
}

void SettingsPanel::ComeBack() {
    // Forgets the condition first, so Update stops asking. This is harmless to repeat, and a panel
    // that has not stepped aside may have no CanvasGroup to restore.
    _asideWhile = {};
    if (CanvasGroup* group = GetNode().GetComponent<CanvasGroup>()) {
        group->SetAlpha(1);
        group->SetInteractable(true);
        group->SetBlocksTaps(true);
    }
}

void SettingsPanel::Update() {
    // Asked every frame while the panel is aside, so the function given to StepAsideWhile should
    // be cheap and what it captures must stay valid until then.
    if (_asideWhile && !_asideWhile()) ComeBack();
}

// Redraws every control from the stored values, so one call serves whichever setting has changed.
void SettingsPanel::Refresh() {
    ShowVolume(*sfxVolumeSlider, sfxVolumeLabel, GetSfxVolume());
    ShowVolume(*musicVolumeSlider, musicVolumeLabel, GetMusicVolume());
    ShowSwitch(pushAlarmButton, EnergyNotificationManager::IsSchedulingEnabled());
    ShowSwitch(vibrationButton, IsVibrationOn());
    ShowSwitch(analyticsButton, AnalyticsConsent::IsOptedIn());
    ShowSwitch(attributionButton, AnalyticsConsent::IsAttributionConsented());
    ShowSwitch(acquisitionLinkButton, AnalyticsConsent::IsAcquisitionLinkOptedIn());
}

void SettingsPanel::OnSfxChanged(float volume) {
    // Before Refresh, which reads this key back: in the other order the slider would jump to its
    // old place.
    Prefs::SetFloat(KEY_SFX, volume);
    Prefs::Save();
    Refresh();
    AudioManager::SetSfxVolume(volume);
}

void SettingsPanel::OnMusicChanged(float volume) {
    Prefs::SetFloat(KEY_MUSIC, volume);
    Prefs::Save();
    Refresh();
    AudioManager::SetMusicVolume(volume);
}

void SettingsPanel::OnPushAlarmToggle() {
    const bool on = !EnergyNotificationManager::IsSchedulingEnabled();
    // First, so that a refused permission has the last word.
    Tell(on ? "notifications.energy_enabled" : "notifications.energy_disabled");
    EnergyNotificationManager::SetEnabled(on, on);
    Refresh();
}

void SettingsPanel::OnVibrationToggle() {
    Prefs::SetBool(KEY_VIBRATION, !IsVibrationOn());
    Prefs::Save();
    Refresh();
    // Reads the new setting, so turning vibration on is answered with a buzz and turning it off is
    // not.
    TryVibrate();
}

void SettingsPanel::OnAnalyticsToggle() {
    const bool on = !AnalyticsConsent::IsOptedIn();
    AnalyticsConsent::SetOptIn(on);
    Refresh();
    Tell(on ? "privacy.analytics_enabled" : "privacy.analytics_disabled");
}

void SettingsPanel::OnAttributionToggle() {
    if (!TenjinPlatformConfig::IsEnabledForCurrentPlatform()) return;
    // Turning it on takes the prompt's consent, so nothing is stored here; turning it off below
    // happens at once.
    if (!AnalyticsConsent::IsAttributionConsented()) return AnalyticsConsentPrompt::RequestConsentFromSettings({});
    AnalyticsConsent::SetAttributionConsent(false);
    Refresh();
    Tell("privacy.attribution_disabled");
}

void SettingsPanel::OnAcquisitionLinkToggle() {
    // Withdrawing comes before the other tests, so it works even when the feature is off or the
    // consents it builds on are gone.
    if (AnalyticsConsent::IsAcquisitionLinkOptedIn()) {
        AnalyticsConsent::SetAcquisitionLinkConsent(false);
        Refresh();
        return Tell("privacy.acquisition_link_disabled");
    }
    if (!AcquisitionAttributionTelemetry::IsFeatureEnabled()) return;
    // Builds on two other consents: with analytics on but attribution off, the player is told what
    // is missing and no prompt opens.
    if (!AnalyticsConsent::IsOptedIn() || !AnalyticsConsent::IsAttributionConsented()) {
        return Tell("privacy.acquisition_link_requires_prerequisites");
    }
    if (!TenjinManager::CanCollectPerInstallAttribution()) return Tell("privacy.acquisition_link_unavailable");
    AcquisitionLinkConsentPrompt::RequestConsentFromSettings({});
}

void SettingsPanel::OnLanguage() {
    // Each tap moves one language on, and the name shown is that of the language just set.
    const AppLanguage language = LocalizationManager::NextLanguage();
    LocalizationManager::SetLanguage(language);
    Toast::Show("Language: " + LocalizationManager::DisplayName(language));
}

void SettingsPanel::OnRate() { OpenLink(AppUrls::Get().APP_STORE_REVIEW()); }
void SettingsPanel::OnAbout() { Toast::Show(fmt::format("Quorvane v{} - {}", Device::AppVersion(), kMusicCredit)); }
void SettingsPanel::OnPrivacyPolicy() { OpenLink(AppUrls::Get().PRIVACY_POLICY); }
void SettingsPanel::OnTerms() { OpenLink(AppUrls::Get().TERMS_OF_SERVICE); }
void SettingsPanel::OnSupport() { OpenLink(AppUrls::Get().SUPPORT); }
void SettingsPanel::OnFacebook() { OpenLink(AppUrls::Get().SOCIAL_LIKE); }
void SettingsPanel::OnGameCenter() { Toast::Show("Game Center only available on iOS."); }

}  // namespace qv
