// The main menu's settings: volumes, notifications, privacy consents, language, links and the account's actions.
#pragma once

#include <functional>

#include "engine/scene_file/component_type.h"
#include "engine/ui/slider.h"

namespace qv {

class SettingsPanel : public Component {
public:
    static constexpr const char* KEY_SFX = "sfx_volume";
    static constexpr const char* KEY_MUSIC = "music_volume";
    static constexpr const char* KEY_VIBRATION = "vibration_on";

    Ref<Slider> sfxVolumeSlider;
    Ref<Text> sfxVolumeLabel;
    Ref<Slider> musicVolumeSlider;
    Ref<Text> musicVolumeLabel;
    // Each switch has the children "On" and "Off", and its row as its parent.
    Widget pushAlarmButton;
    Widget vibrationButton;
    Widget analyticsButton;
    Widget attributionButton;
    Widget acquisitionLinkButton;
    Widget deleteAccountButton;
    Ref<Text> versionText;
    QV_RECORD(sfxVolumeSlider, sfxVolumeLabel, musicVolumeSlider, musicVolumeLabel, pushAlarmButton, vibrationButton,
              analyticsButton, attributionButton, acquisitionLinkButton, deleteAccountButton, versionText)

    // The scene's panel, shown or not; null when it has none.
    static SettingsPanel* Instance();
    static float GetSfxVolume();
    static float GetMusicVolume();
    static bool IsVibrationOn();
    // Only when the player allowed vibration.
    static void TryVibrate();

    void Show();
    void Hide();
    bool IsShown() const { return IsActiveAndEnabled(); }

    QV_ACTIONS(Hide, OnPushAlarmToggle, OnVibrationToggle, OnAnalyticsToggle, OnAttributionToggle,
               OnAcquisitionLinkToggle, OnLanguage, OnChangeName, OnUserId, OnRate, OnAbout, OnPrivacyPolicy, OnTerms,
               OnSupport, OnFacebook, OnGameCenter, OnAccount, OnResetTutorial, OnSignOut, OnDeleteAccount)

private:
    void OnCreate() override;
    void Update() override;
    void Refresh();
    // One popup at a time: the panel steps aside for a popup that it opens, and comes back once that has closed.
    void StepAsideWhile(std::function<bool()> isOpen);
    void ComeBack();

    void OnSfxChanged(float volume);
    void OnMusicChanged(float volume);
    void OnPushAlarmToggle();
    void OnVibrationToggle();
    void OnAnalyticsToggle();
    void OnAttributionToggle();
    void OnAcquisitionLinkToggle();
    void OnLanguage();
    void OnRate();
    void OnAbout();
    void OnPrivacyPolicy();
    void OnTerms();
    void OnSupport();
    void OnFacebook();
    void OnGameCenter();

    void OnChangeName();
    void OnUserId();
    void OnAccount();
    void OnResetTutorial();
    static void ReplayTutorial();
    void OnSignOut();
    void OnDeleteAccount();
    Task<> DeleteAccountConfirmed();
    // The protected account's deletion, in its dialog; the delete button waits until the dialog closes.
    void AskForDeletionPassword();

    bool _deleteInProgress = false;
    std::function<bool()> _asideWhile;
};

// Lets a button of the scene open the panel.
class SettingsButtonHelper : public Component {
public:
    void Open();
    QV_ACTIONS(Open)
};

}  // namespace qv
