/*
 * Holds at most one permission request, in _request, and drives it with one coroutine.
 * RequestWhenCalm and RequestFromSettings fill _request and start RequestPermissionRoutine, which
 * waits for a calm main menu unless the request is manual, and then runs Ask. Ask reads _request
 * again after its wait, so a tap in the settings can still change the account meanwhile. Flags in
 * Prefs keep the automatic way from asking an account again; Reset drops the request and the
 * session's memory but leaves those flags.
 */
#include "menu/notifications/push_permission.h"

#include "analytics/analytics_consent_prompt.h"
#include "app/scene_loader.h"
#include "base/scope_exit.h"
#include "core/profile/player_profile.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "menu/energy_notification_manager.h"
#include "menu/notifications/push_kinds.h"
#include "platform/local_notifications.h"
#include "platform/prefs.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using Status = NotificationPermissionStatus;

constexpr const char* PermissionScopeKeyPrefix = "push.permission.scope.v1.";
constexpr const char* PermissionAskedKeySuffix = ".asked";
constexpr const char* PermissionResolvedKeySuffix = ".resolved";
constexpr int kCalmFramesNeeded = 2;

std::string ScopeKey(const std::string& playerId) {
    return Push::AccountKey(PermissionScopeKeyPrefix, "push-permission-owner:", playerId);
}

// Either flag counts. The asked flag is written while the sheet is open, so an app killed before
// the answer has still used up the automatic prompt. A blank scope reads as not attempted, which
// leaves _resolved to stop a repeat in the same session.
bool WasAttempted(const std::string& scope) {
    return !scope.empty() &&
           (Prefs::GetBool(scope + PermissionAskedKeySuffix) || Prefs::GetBool(scope + PermissionResolvedKeySuffix));
}

}  // namespace

bool PushPermission::HasEarnedPermissionPrompt(const PlayerProfile& profile) {
    return profile.tutorialComplete || !profile.clearedStages.empty();
}

bool PushPermission::IsPermissionPromptSafeOnMainMenu() {
    return Application::IsFocused() && Scenes::ActiveName() == SceneLoader::SCENE_MAINMENU &&
           !AnalyticsConsentPrompt::BlocksAutomaticNativePermissionSurfaces() && !TutorialState::IsActive() &&
           !OverlayRegistry::AnyOpenExcept({}) && !Scenes::Find("ComebackClaimPopup");
}

void PushPermission::OnCreate() {
    OverlayRegistry::Join(this, OverlayKind::NativePermissionSheet, [this] { return IsSheetActive(); });
}

void PushPermission::RequestWhenCalm(const std::string& playerId, const std::string& source) {
    const std::string scope = ScopeKey(playerId);
    if (_request || _resolved || WasAttempted(scope)) return;
    _request = Request{.scopeKey = scope, .source = source, .wasQueued = true};
    StartRoutine(RequestPermissionRoutine());
}

void PushPermission::RequestFromSettings(const std::string& playerId) {
    const bool running = _request.has_value();
    // A request under way is changed in place: the waiting loop sees manual at its next check and
    // ends. With a second routine, the first to finish would clear the request under the other.
    if (!running) _request = Request{};
    _request->scopeKey = ScopeKey(playerId);
    _request->source = "settings";
    _request->manual = true;
    if (!running) StartRoutine(RequestPermissionRoutine());
}

void PushPermission::Reset() {
    // The routine is stopped first, since it reads _request without checking for a value.
    StopAllRoutines();
    _request.reset();
    _resolved = false;
}

// The request routines, and whatever they call, run only while there is a request.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
Routine PushPermission::RequestPermissionRoutine() {
    // Clears the request however the routine ends, also when notifications are disabled and Ask
    // never runs, so that a later call can start anew.
    const ScopeExit finish([this] { _request.reset(); });
    int calmFrames = 0;
    while (!_request->manual) {
        // Calm frames must follow one another: calm, busy, calm counts 1, 0, 1 and goes on
        // waiting; one more calm frame ends the loop.
        calmFrames = IsPermissionPromptSafeOnMainMenu() ? calmFrames + 1 : 0;
        if (calmFrames == kCalmFramesNeeded) break;
        co_await NextFrame();
    }
    if (EnergyNotificationManager::IsEnabled()) co_await Ask();
}

Routine PushPermission::Ask() {
    const Task<Status> answer = Push::InitializePlatform().RequestPermission();
    const bool osPending = _request->sheetActive = answer.IsRunning();
    // A task that has already finished left no question open, so no sheet is marked and the asked
    // flag stays unwritten.
    const Status initial = osPending ? Status::RequestPending : answer.Result();
    if (osPending) {
        AnalyticsConsentPrompt::DeferAutomaticFollowUpsForCurrentSession();
        SetScopeFlag(PermissionAskedKeySuffix);
    }
    Push::TrackPush(osPending ? "push_permission_prompted" : "push_permission_status_checked", "permission",
                    {{"deferred_to_milestone", _request->source == "milestone"},
                     {"prompt_source", _request->source},
                     {"queued_for_safe_main_menu", _request->wasQueued},
                     {"manual_queue_override", _request->manual},
                     {"prompt_scene", Scenes::ActiveName()},
                     {"initial_status", ToString(initial)},
                     {"os_request_pending", osPending}});

    const Status status = co_await answer;
    _request->sheetActive = false;
    _resolved = true;
    SetScopeFlag(PermissionResolvedKeySuffix);
    const bool granted = status == Status::Granted;
    Push::TrackPush("push_permission_result", "permission",
                    {{"granted", granted},
                     {"status", ToString(status)},
                     {"initial_status", ToString(initial)},
                     {"os_request_pending", osPending}});
    _answered.Raise(granted);
    if (!granted && _request->manual) Toast::Show(LocalizationManager::Get("notifications.permission_blocked"));
}

void PushPermission::SetScopeFlag(const char* suffix) const {
    if (_request->scopeKey.empty()) return;
    Prefs::SetBool(_request->scopeKey + suffix, true);
    Prefs::Save();
}
// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace qv
