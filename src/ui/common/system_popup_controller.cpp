/*
 * Runs two popups, one for a lost connection or failed battle start and one for a new version,
 * through a single SystemPopups instance. The free functions at the end are the way in: those that
 * show a popup create the instance, the others do nothing without it. The network popup belongs to
 * one owner at a time, and calls to hide it or change its checking state are ignored when they
 * name another. Pressing retry starts the checking state, runs the owner's action and then waits
 * for the owner to report the end, reopen or hide the popup. Opening the update popup closes the
 * network popup.
 */
#include "ui/common/system_popup_controller.h"

#include "app/app_urls.h"
#include "app/update/google_play_update_service.h"
#include "app/update/version_update_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/records/title_config.h"
#include "engine/async/wait.h"
#include "engine/render/text/text_layout.h"
#include "engine/scene/singleton.h"
#include "ui/common/back_key.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/system_popup_view.h"

namespace qv::SystemPopupController {
namespace {

// Blank text counts as absent, so callers pass "" to get the localized standard text.
std::string OrStandard(const std::string& text, const char* key) {
    return IsBlank(text) ? LocalizationManager::Get(key) : Trim(text);
}

// The version and the config's message are escaped, so markup characters in them show as text and
// can't break the tags around them. A blank version shows as "?", and config may be null.
std::string UpdateMessage(const TitleConfig* config, const std::string& target, bool required) {
    std::string text = fmt::format(
        "<b>{}</b>\n{}", LocalizationManager::Get(required ? "update.required_title" : "update.available_title"),
        LocalizationManager::Format(required ? "update.required_body" : "update.available_body",
                                    {IsBlank(target) ? "?" : EscapeMarkup(target)}));
    if (config && !IsBlank(config->updateMessage)) {
        text += "\n<size=75%>" + EscapeMarkup(Trim(config->updateMessage)) + "</size>";
    }
    return text;
}

class SystemPopups : public Singleton<SystemPopups> {
public:
    static SystemPopups& Ensure() { return EnsureInstance("[SystemPopupController]"); }

    bool IsNetworkOpen() const { return static_cast<bool>(_network); }
    bool IsUpdateOpen() const { return static_cast<bool>(_update); }
    // _required keeps its value after the popup closes, so it means something just while _update
    // is open.
    bool IsUpdateRequired() const { return _update && _required; }

    // True when this owner's retry button can be pressed afterwards.
    bool OpenNetwork(const std::string& owner, Action onRetry, const std::string& title, const std::string& body,
                     const std::string& retryLabel, const std::string& failedRetry) {
        // A required update keeps every network popup away, and a battle-start popup isn't taken
        // over by another owner. The other way round is allowed: a battle start replaces a
        // connectivity popup.
        if (IsUpdateRequired() || (_network && _owner == BattleStartOwner && owner != _owner)) return false;
        // A retry that failed may open the popup again for its owner: what the check said, or is about to say, stays.
        const bool openAgain = _network && owner == _owner;
        _owner = owner;
        _retry = std::move(onRetry);
        _idleLabel = OrStandard(retryLabel, "network.retry");
        _failedRetry =
            IsBlank(failedRetry) ? LocalizationManager::Get("network.still_out") : EscapeMarkup(Trim(failedRetry));
        // The view is built once and reused when the owner changes. The back-key callbacks read
        // _owner when the key is pressed, so they follow such a change.
        if (!_network) {
            _network = SystemPopupView::BuildNetwork(this, NetworkPrefabPath);
            _network.primary->SetHandler(this, &SystemPopups::Retry);
            // A battle that could not start leaves on the key, as its screen says; any other lost connection keeps
            // the popup up and answers.
            BackKey::Join(_network.overlay, [this] { AnswerBack(); }, [this] { return _owner != BattleStartOwner; });
        }
        _heading = fmt::format("<color=#E84B4B><b>{}</b></color>\n{}", OrStandard(title, "network.title"),
                               EscapeMarkup(OrStandard(body, "network.body")));
        if (openAgain) {
            // Draws the new heading above the old status.
            ShowStatus(_status);
            // Opened again while its retry checks: that retry failed.
            SetChecking(false, owner);
            return _network.primary->IsUsable();
        }
        // A fresh popup or a new owner starts clean. Stopping the routine keeps the former owner's
        // failed check from writing its message here later.
        _settle.Stop();
        _checking = false;
        ShowStatus("");
        ShowChecking(false);
        return _network.primary->IsUsable();
    }

    // A retry that ends says so, and only after its checking was on screen long enough to be read.
    void SetChecking(bool checking, const std::string& owner) {
        // A late answer from a former owner, or one that comes after the popup closed, ends here.
        if (!_network || owner != _owner) return;
        if (checking) {
            // A new check cancels the delayed end of the one before, which would otherwise unlock
            // the button in the middle of this check.
            _settle.Stop();
            _checkingSince = Time::UnscaledNow();
            _checking = true;
            ShowStatus(LocalizationManager::Get("network.trying"));
            return ShowChecking(true);
        }
        // A check already ended keeps what it says, or is about to say.
        if (!std::exchange(_checking, false)) return;
        const double shown = Time::UnscaledNow() - _checkingSince;
        // A check that fails after 0.3 s stays on screen for another 0.5 s; one that took 1.2 s
        // ends at once.
        if (shown >= kLeastCheckingSeconds) return EndFailedCheck();
        ShowChecking(true);
        _settle = StartRoutine(EndFailedCheckAfter(static_cast<float>(kLeastCheckingSeconds - shown)));
    }

    void CloseNetwork(const std::string& owner) {
        // An empty owner closes the popup whoever holds it, as OpenUpdate does.
        if (!owner.empty() && owner != _owner) return;
        _settle.Stop();
        _checking = false;
        _network.Close();
        _owner.clear();
        _retry = {};
    }

    void OpenUpdate(const TitleConfig* config, bool required) {
        CloseNetwork("");
        _update.Close();
        _required = required;
        // The version and _required must be set before Track, which reports both.
        _targetVersion = VersionUpdateService::TargetVersion(config, required);
        _storeUrl = VersionUpdateService::ResolveStoreUrl(config);
        _update = SystemPopupView::BuildUpdate(this, UpdatePrefabPath);
        Track("shown");

        _update.message->SetText(UpdateMessage(config, _targetVersion, required));
        _update.secondaryLabel->SetText(LocalizationManager::Get("update.later"));
        _update.primaryLabel->SetText(LocalizationManager::Get("update.update"));
        _update.secondary->SetHandler(this, &SystemPopups::Later);
        _update.primary->SetHandler(this, &SystemPopups::StartUpdate);
        // On an optional update the back key does the same as the Later button, snooze included.
        if (!required) return BackKey::Join(_update.overlay, [this] { Later(); });
        // Nothing beneath may close or leave while the game cannot go on.
        BackKey::Hold(_update.overlay);
        Widget(_update.secondary).Hidden();
        // With Later hidden, the remaining button moves to the middle and keeps its height.
        const Widget button = _update.primary;
        button.Position({0, button->Position().y});
    }

    void CloseOptionalUpdate() {
        if (!_required) _update.Close();
    }

private:
    void OnCreate() override {
        // An instance that fails to claim the place must not register its popups as overlays.
        if (!ClaimInstance()) return;
        OverlayRegistry::Join(this, OverlayKind::NetworkPopup, IsNetworkVisible);
        OverlayRegistry::Join(this, OverlayKind::VersionUpdatePopup, IsVersionUpdateVisible);
    }

    void ShowChecking(bool checking) {
        _network.primary->SetInteractable(!checking);
        // The idle label comes from the latest OpenNetwork call, so _idleLabel must be set before
        // this runs with false.
        _network.primaryLabel->SetText(checking ? LocalizationManager::Get("network.checking") : _idleLabel);
    }

    void ShowStatus(const std::string& status) {
        // Kept so that OpenNetwork can draw it again under a new heading.
        _status = status;
        _network.message->SetText(
            status.empty() ? _heading
                           : fmt::format("{}\n<size=80%><color=#F2C14E>{}</color></size>", _heading, status));
    }

    void EndFailedCheck() {
        ShowChecking(false);
        ShowStatus(_failedRetry);
    }

    Routine EndFailedCheckAfter(float seconds) {
        co_await RealSeconds(seconds);
        // The popup may have gone during the wait, and its widgets with it.
        if (_network) EndFailedCheck();
    }

    // Nothing beneath may go on without the connection, so the key leaves the popup up and says why.
    void AnswerBack() {
        // During a check the "trying" text stays, so the key doesn't replace it.
        if (!_checking) ShowStatus(LocalizationManager::Get("network.back_held"));
    }

    void Retry() {
        // A copy, since the action may close the popup or open it anew.
        const Action retry = _retry;
        if (!retry) return;
        // Checking must begin before the action runs. An action that fails at once calls
        // SetChecking(false), which is ignored unless a check is under way, and the button would
        // then stay locked.
        SetChecking(true, _owner);
        retry();
    }

    void Track(const char* phase) const {
        VersionUpdateService::TrackUpdateEvent(phase, _targetVersion, _required, "update_popup");
    }

    void Later() {
        Track("later");
        // The snooze is tied to this version, the one shown in the popup.
        VersionUpdateService::SnoozeOptional(_targetVersion);
        _update.Close();
    }

    void StartUpdate() {
        Track("update_clicked");
        // Just a required update tries the in-app way. If that can't start, or the update is
        // optional, the store page opens instead.
        if (_required && StartInAppUpdate()) return;
        VersionUpdateService::TrackUpdateEvent("fallback_store", _targetVersion, _required, "play_store",
                                               _required ? "native_update_unavailable" : "optional_update");
        VersionUpdateService::BeginUpdateAttempt(_targetVersion, _required, "play_store");
        AppUrls::OpenInBrowser(_storeUrl);
        // Does nothing for a required update, whose popup stays up after the store opens.
        CloseOptionalUpdate();
    }

    bool StartInAppUpdate() {
        // The callbacks hold copies of the button and the address, so they don't depend on the
        // fields, which a later OpenUpdate may change. The button is tested because the popup may
        // be gone by then.
        const Action unlock = [button = _update.primary] {
            if (button) button->SetInteractable(true);
        };
        const Action openStore = [unlock, url = _storeUrl] {
            unlock();
            AppUrls::OpenInBrowser(url);
        };
        // Locked before the start, so a second press can't begin another attempt while this one
        // runs.
        _update.primary->SetInteractable(false);
        VersionUpdateService::BeginUpdateAttempt(_targetVersion, true, "google_play_immediate");
        if (GooglePlayUpdateService::TryStartImmediate(*this, _targetVersion, true, openStore, unlock)) return true;
        // Nothing was started, so the button is freed here and StartUpdate goes on to the store.
        unlock();
        return false;
    }

    static constexpr double kLeastCheckingSeconds = 0.8;

    SystemPopupView _network;
    std::string _heading;
    std::string _status;
    // True from the start of a check until its end is reported. It is already false during the
    // added wait, while the button still shows checking.
    bool _checking = false;
    double _checkingSince = 0;
    // The pending delayed end of a failed check. It is stopped whenever a new check starts, the
    // popup closes or a new owner takes over.
    RoutineHandle _settle;
    std::string _owner;
    std::string _idleLabel;
    std::string _failedRetry;
    // May be empty, in which case pressing retry does nothing.
    Action _retry;

    SystemPopupView _update;
    bool _required = false;
    std::string _targetVersion;
    std::string _storeUrl;
};

}  // namespace

void ShowNetwork(Action onRetry) {
    // The four empty texts select the localized standard heading, body, button label and failure
    // message.
    SystemPopups::Ensure().OpenNetwork(ConnectivityOwner, std::move(onRetry), "", "", "", "");
}

void ShowRetry(const std::string& title, const std::string& body, const std::string& retryLabel, Action onRetry,
               const std::string& failedRetry) {
    // Drops the answer, so a caller that must know whether the popup could be shown should use
    // TryShowRetry.
    TryShowRetry(title, body, retryLabel, std::move(onRetry), failedRetry);
}

bool TryShowRetry(const std::string& title, const std::string& body, const std::string& retryLabel, Action onRetry,
                  const std::string& failedRetry) {
    return SystemPopups::Ensure().OpenNetwork(BattleStartOwner, std::move(onRetry), title, body, retryLabel,
                                              failedRetry);
}

void HideNetwork(const std::string& owner) {
    // Instance, unlike Ensure, creates nothing, so hiding a popup that was never shown has no
    // effect.
    if (SystemPopups* popups = SystemPopups::Instance()) popups->CloseNetwork(owner);
}

void SetNetworkChecking(bool checking, const std::string& owner) {
    if (SystemPopups* popups = SystemPopups::Instance()) popups->SetChecking(checking, owner);
}

void ShowVersionUpdate(const TitleConfig* config, bool required) {
    SystemPopups::Ensure().OpenUpdate(config, required);
}

void CloseOptionalUpdate() {
    if (SystemPopups* popups = SystemPopups::Instance()) popups->CloseOptionalUpdate();
}

// These queries also answer false before the first popup, without creating the controller.
bool IsNetworkVisible() { return SystemPopups::Instance() && SystemPopups::Instance()->IsNetworkOpen(); }
bool IsVersionUpdateVisible() { return SystemPopups::Instance() && SystemPopups::Instance()->IsUpdateOpen(); }
bool IsRequiredUpdateVisible() { return SystemPopups::Instance() && SystemPopups::Instance()->IsUpdateRequired(); }

}  // namespace qv::SystemPopupController
