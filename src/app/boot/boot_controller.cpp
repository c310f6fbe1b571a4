/*
 * Runs the game's start from the loading screen to the choice of a route. StartBoot opens a
 * numbered attempt, and RunBootAsync awaits the services and goes by their result: on success
 * through the daily reward to LoadNextSceneAsync, otherwise to a stop for an update, a sign-in or
 * a failure. Each stop clears _bootInProgress, closes the telemetry run and shows a popup. A retry
 * raises _bootAttemptGeneration, by which continuations of an older attempt learn that they must
 * leave.
 */
#include "app/boot/boot_controller.h"

#include "analytics/boot_telemetry.h"
#include "app/boot/boot_result.h"
#include "app/boot/boot_watchdog.h"
#include "app/connectivity_monitor.h"
#include "app/scene_loader.h"
#include "app/update/version_update_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/assets/assets.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "menu/settings/account_recovery_popup.h"
#include "platform/device.h"
#include "platform/service_client.h"
#include "progression/daily_reward_manager.h"
#include "summon/roulette_controller.h"
#include "ui/common/localization_manager.h"
#include "ui/common/system_popup_controller.h"

namespace qv {

QV_COMPONENT(BootController);

namespace {

using AnalyticsTracker::CancelBootFirstPlayableSceneExpectation;
using AnalyticsTracker::CompleteBootToFirstPlayable;
using AnalyticsTracker::TrackBootStep;
using AnalyticsTracker::UpdateBootToFirstPlayableStep;

void RemoveTransientOverlays() {
    RouletteController::ShutdownForSceneTransition();
    // Several nodes may share a name, so each name is searched until nothing is found, inactive
    // nodes included. The loop relies on Destroy taking a node out of Find's reach at once.
    for (const char* name :
         {"[RouletteController]", "RouletteOverlayCanvas", "RoulettePanel", "RoulettePanel(Clone)"}) {
        while (Node* leftover = Scenes::Find(name, Inactive::Include)) leftover->Destroy();
    }
}

// What a retry that failed for another reason than the network says failed.
std::string WhatFailed(const std::string& message) {
    // The blank test also keeps back() below from being called on an empty text. "Content missing"
    // becomes "Content missing.", while "Try again!" stays as it is.
    if (IsBlank(message)) return "The game could not finish starting.";
    const std::string what = Trim(message);
    return what.back() == '.' || what.back() == '!' ? what : what + ".";
}

// Serves both a reward that could not start and one that failed in time. The boot goes on to the
// profile route in either case.
void ReportDailyRewardFailure(const char* warning, const std::string& faultType) {
    Log::Warning("{}{}", warning, faultType);
    TrackBootStep("daily_reward_failed", false, "non_blocking_error");
    UpdateBootToFirstPlayableStep("daily_reward_recovered", "profile_route");
}

// The reward may hold up the boot for 100 ms at most. A failed start, a fault and a timeout are
// all recorded and then return normally, so the caller goes on to its route.
Task<> AdvanceDailyRewardWithoutBlockingBootAsync() {
    constexpr int kLimitMs = BootController::DailyRewardBootTimeoutMs;
    Task<> advance;
    // This try covers only an exception thrown while starting. A fault of the running task is read
    // from Succeeded() further down.
    try {
        advance = DailyRewardManager::CheckAndAdvanceAsync();
    } catch (const std::exception& fault) {
        co_return ReportDailyRewardFailure("[BootController] Daily reward start failed: ", ExceptionTypeName(fault));
    }
    if (!co_await CompletesWithin(advance, kLimitMs)) {
        TrackBootStep("daily_reward_timeout", false, fmt::format("timeout_{}ms", kLimitMs), -1, kLimitMs,
                      "fail_open_profile_route", "profile_route");
        UpdateBootToFirstPlayableStep("daily_reward_timeout_recovered", "profile_route");
        // Nothing here cancels the slow task, so it may still fail after the boot has moved on;
        // that fault is only logged.
        advance.OnFault([](const std::exception& fault) {
            Log::Warning("[BootController] Late daily reward failure: {}", ExceptionTypeName(fault));
        });
    } else if (!advance.Succeeded()) {
        ReportDailyRewardFailure("[BootController] Daily reward failed: ", advance.FaultTypeName());
    }
}

}  // namespace

void BootController::OnCreate() {
    ApplyResponsiveLoadingBackground();
    RemoveTransientOverlays();
    SystemPopupController::HideNetwork("battle_start");
    // Remembers that the network failed during this attempt. StartBoot clears the flag, and
    // ShowManualBootRetry reads it to choose its words.
    ServiceClient::ErrorReceived().Subscribe(this, [this](const ServiceError& error) {
        if (ConnectivityMonitor::IsConnectionError(error)) _connectionFailedInAttempt = true;
    });
}

void BootController::OnFirstFrame() {
    ApplyResponsiveLoadingBackground();
    versionText->SetText("v" + Device::AppVersion());
    errorPanel->SetActive(false);
    Widget(retryButton).Button(this, &BootController::RetryFreshBoot);
    StartBoot();
}

// Pauses count only while an attempt runs.
void BootController::OnApplicationPause(bool paused) {
    if (_bootInProgress) AnalyticsTracker::RecordBootToFirstPlayablePause(paused);
}

// A successful route leaves _bootInProgress set, so quitting while the next scene still loads is
// also recorded as a quit before play.
void BootController::OnApplicationQuit() {
    if (!_bootInProgress) return;
    CancelBootFirstPlayableSceneExpectation();
    UpdateBootToFirstPlayableStep("application_quit", "resume_boot");
    CompleteBootToFirstPlayable("quit_before_playable", false);
}

// Makes every pending continuation of this controller outdated.
void BootController::OnDestroy() { ++_bootAttemptGeneration; }

void BootController::ApplyResponsiveLoadingBackground() {
    const Vec2 screen = Screen::Size();
    // A height below 1 cannot be divided by sensibly and counts as 16:9, about 1.78, which is
    // under the default threshold of 1.95. A screen of 2400 x 1080 has 2.22 and takes the wide
    // picture, if one is set.
    const float aspect = screen.y < 1 ? 16.0f / 9 : screen.x / screen.y;
    const bool wide = aspect >= ultrawideAspectThreshold && !ultrawideLoadingBackground.empty();
    const Sprite picture = Assets::LoadSprite(wide ? ultrawideLoadingBackground : standardLoadingBackground);
    // With no picture loaded the image keeps what it shows, and the division by the picture's
    // height below is not reached.
    if (!picture || !loadingBackground) return;
    Widget(loadingBackground).Icon(picture).Aspect(picture.Size().x / picture.Size().y, AspectMode::CoverParent);
}

void BootController::SetStatus(const std::string& message, float progress) {
    if (statusText) statusText->SetText(message);
    if (progressBar) progressBar->SetValue(progress);
}

// To be asked again after each co_await that leads to a visible step, since the controller may
// have been disabled or a retry begun in the meantime.
bool BootController::IsBootAttemptCurrent(int bootAttempt) const {
    return IsAlive() && IsActiveAndEnabled() && bootAttempt == _bootAttemptGeneration;
}

void BootController::StartBoot() {
    // A second call during an attempt does nothing, so a retry must clear the flag before it calls
    // StartBoot.
    if (std::exchange(_bootInProgress, true)) return;
    _connectionFailedInAttempt = false;
    // Failing telemetry must not keep the player out of the game.
    try {
        AnalyticsTracker::BeginBootToFirstPlayable();
    } catch (const std::exception& fault) {
        Log::Warning("[BootController] Boot telemetry unavailable: {}", ExceptionTypeName(fault));
    }
    StartRoutine(StartBootAfterFirstFrames(++_bootAttemptGeneration));
}

// The two frames let the loading screen appear before the services begin their work. A retry
// during them makes this routine end without starting anything.
Routine BootController::StartBootAfterFirstFrames(int bootAttempt) {
    SetStatus("Starting up...", 0);
    co_await Frames(2);
    if (IsBootAttemptCurrent(bootAttempt)) RunBootAsync(bootAttempt);
}

Task<> BootController::RunBootAsync(int bootAttempt) {
    UpdateBootToFirstPlayableStep("services_initialize", "services_result");
    try {
        // Holds a Ref rather than a bare pointer, because the services may report progress after
        // the controller is gone.
        const auto showStatus = [self = Ref<BootController>(this)](const std::string& message, float progress) {
            if (self) self->SetStatus(message, progress);
        };
        const BootResult result = co_await GameServices::EnsureInstance("GameServices").InitializeAsync(showStatus);
        if (!IsBootAttemptCurrent(bootAttempt)) co_return;
        UpdateBootToFirstPlayableStep("services_result", "boot_status_route");
        if (result.status == BootStatus::Success) {
            co_await RouteAfterSuccessAsync(result.isNewPlayer, bootAttempt);
        } else if (result.status == BootStatus::UpdateRequired) {
            StopForRequiredUpdate();
        } else if (result.signInRequired) {
            StopForSignIn(bootAttempt);
        } else {
            FailBootAttempt(bootAttempt, ToString(result.status), result.message);
        }
    } catch (const std::exception& fault) {
        // A late fault of an older attempt is dropped, or it would end the newer one.
        if (!IsBootAttemptCurrent(bootAttempt)) co_return;
        Log::Error("[BootController] Boot failed: {}: {}", ExceptionTypeName(fault), fault.what());
        // The exception's text goes to the log only. Without a message the popup falls back on the
        // general sentence of WhatFailed.
        FailBootAttempt(bootAttempt, "boot_exception");
    }
}

// Runs once the services have answered, so the popups about a lost connection are closed first. A
// new player's daily reward is put off until after the first playable scene, and the route does
// not wait for it.
Task<> BootController::RouteAfterSuccessAsync(bool isNewPlayer, int bootAttempt) {
    SystemPopupController::HideNetwork("connectivity");
    SystemPopupController::HideNetwork(SystemPopupController::BattleStartOwner);
    UpdateBootToFirstPlayableStep("services_initialized", "daily_reward");
    if (isNewPlayer) {
        TrackBootStep("fresh_account_daily_reward_deferred", true, "after_first_playable", 0.99f);
    } else {
        co_await AdvanceDailyRewardWithoutBlockingBootAsync();
        if (!IsBootAttemptCurrent(bootAttempt)) co_return;
    }
    UpdateBootToFirstPlayableStep("daily_reward_ready_or_deferred", "profile_route");
    // Only decides whether to offer the update. RouteToNextScene shows the offer, and a player
    // sent into the tutorial does not get it.
    const bool offerUpdate = VersionUpdateService::ShouldOfferOptional(GameServices::Instance()->TitleConfig());
    co_await LoadNextSceneAsync(offerUpdate, bootAttempt);
}

// The flag is cleared first, so that quitting from the update popup is not recorded as a second
// end of the same run.
void BootController::StopForRequiredUpdate() {
    _bootInProgress = false;
    BootWatchdog::NotifyHandledTerminalUi();
    UpdateBootToFirstPlayableStep("version_update_required", "update_client");
    CompleteBootToFirstPlayable("update_required", false);
    SystemPopupController::ShowVersionUpdate(GameServices::Instance()->TitleConfig(), true);
}

// The device's link was cut by a reset of the account's password: it is never made a new guest, and plays the account
// again once the player signs in with its address and new password, which restarts the game.
void BootController::StopForSignIn(int bootAttempt) {
    if (!IsBootAttemptCurrent(bootAttempt)) return;
    CancelBootFirstPlayableSceneExpectation();
    _bootInProgress = false;
    UpdateBootToFirstPlayableStep("AuthError", "sign_in_again");
    CompleteBootToFirstPlayable("AuthError", false);
    BootWatchdog::NotifyHandledTerminalUi();
    // The servers answered: this is no failed retry, but a new question.
    SystemPopupController::HideNetwork(SystemPopupController::BattleStartOwner);
    SystemPopupController::ShowRetry("STARTUP PAUSED", LocalizationManager::Get("account.device_link_cut_paused"),
                                     "RETRY", &BootController::RetryFreshBoot);
    AccountRecoveryPopup::ShowForCutDevice();
}

// The common end of a failed attempt. The reason serves as the telemetry step and outcome and also
// picks the popup's text, where "DataError" has words of its own. A call from an outdated attempt
// changes nothing.
void BootController::FailBootAttempt(int bootAttempt, const std::string& reason, const std::string& message) {
    if (!IsBootAttemptCurrent(bootAttempt)) return;
    CancelBootFirstPlayableSceneExpectation();
    _bootInProgress = false;
    UpdateBootToFirstPlayableStep(reason, "retry_boot");
    CompleteBootToFirstPlayable(reason, false);
    ShowManualBootRetry(reason, message);
}

// A retry that reached the servers and failed on the game's data or content says what failed, where one that met the
// network says that the servers are still out of reach.
void BootController::ShowManualBootRetry(const std::string& reason, const std::string& message) const {
    BootWatchdog::NotifyHandledTerminalUi();
    // For "boot_exception" with no message and no connection error, the player reads the text
    // about checking the connection, and the last argument is "The game could not finish
    // starting."
    SystemPopupController::ShowRetry(
        "STARTUP PAUSED",
        reason == "DataError" ? "Required player data or game content could not be loaded. Tap Retry to try again."
                              : "The game could not finish starting. Check your connection, then tap Retry.",
        "RETRY", &BootController::RetryFreshBoot, _connectionFailedInAttempt ? "" : WhatFailed(message));
}

// With an active boot controller the attempt restarts in place. From any other scene the services
// are reset and the boot scene is loaded, whose new controller starts by itself.
void BootController::RetryFreshBoot() {
    BootWatchdog::NotifyFreshRetryAttempt();
    if (auto* controller = Scenes::FindComponent<BootController>(); controller && controller->IsActiveAndEnabled()) {
        return controller->RetryCurrentBootScene();
    }
    if (GameServices* services = GameServices::Instance()) services->ResetBootForRetry();
    Scenes::Load(SceneLoader::SCENE_BOOT);
}

void BootController::RetryCurrentBootScene() {
    // The number rises here and once more in StartBoot, so a retry of attempt 1 runs as attempt 3.
    ++_bootAttemptGeneration;
    CancelBootFirstPlayableSceneExpectation();
    CompleteBootToFirstPlayable("retry_requested", false);
    _bootInProgress = false;
    // The paused start's popup stays up, checking, while the attempt runs: the lost connection cannot take it over,
    // and a failure that opens it again says that the servers are still out of reach.
    SystemPopupController::HideNetwork("connectivity");
    errorPanel->SetActive(false);
    // Must come before StartBoot, whose attempt awaits InitializeAsync on the same services.
    if (GameServices* services = GameServices::Instance()) services->ResetBootForRetry();
    StartBoot();
}

}  // namespace qv
