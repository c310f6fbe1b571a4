/*
 * Decides when the 7-day and 30-day reward popups open and in which order. The automatic path
 * starts at the first frame, on re-enabling or when a refresh ends, and runs a routine that waits
 * for a free screen; the manual path awaits a resolved state and then forces the popups. Both meet
 * in ShowSequenceInternal, which opens the 7-day popup and leaves the 30-day step to its close
 * callback. _automaticRefreshResolved stops the automatic path from showing the same day twice,
 * and _manualSequenceInFlight keeps it out while a manual request is pending.
 */
#include "progression/daily/daily_reward_sequence_presenter.h"

#include "analytics/acquisition_link_consent_prompt.h"
#include "analytics/analytics_consent_prompt.h"
#include "app/game_services.h"
#include "base/log.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/scene_file/component_type.h"
#include "engine/scene_file/templates.h"
#include "engine/ui/ui.h"
#include "progression/daily/daily_reward_popup_ui.h"
#include "progression/daily_reward_manager.h"
#include "progression/rules/daily_login_rules.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(DailyRewardSequencePresenter);

namespace {

constexpr const char* k7DayPopup = "DailyReward/DailyReward7DayPopup";
constexpr const char* k30DayPopup = "DailyReward/DailyReward30DayPopup";

// A day counter of 1 or more on either track counts as started. With both at 0 a forced sequence
// opens nothing.
bool AnyTrackStarted(const PlayerProfile& profile) {
    return profile.daily7DayCurrentDay >= 1 || profile.daily30DayCurrentDay >= 1;
}

}  // namespace

// One open surface is enough to hold the automatic show back. The manual path does not ask this,
// so a player's request opens over whatever is on screen.
bool DailyRewardSequencePresenter::AutomaticSurfaceIsBusy() {
    if (AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces() ||
        AcquisitionLinkConsentPrompt::BlocksAutomaticMainMenuSurfaces())
        return true;
    return OverlayRegistry::AnyOpen(
        {OverlayKind::SweepDialog, OverlayKind::NativePermissionSheet, OverlayKind::NetworkPopup,
         OverlayKind::VersionUpdatePopup, OverlayKind::TutorialPopup, OverlayKind::WelcomeOfferPopup,
         OverlayKind::HeroUnlockPopup, OverlayKind::HeroUnlockPending, OverlayKind::AscensionOfferPopup,
         OverlayKind::SettingsPanel, OverlayKind::Chat, OverlayKind::RankingPanel, OverlayKind::ReferralPopup,
         OverlayKind::Roulette, OverlayKind::AccountRecoveryPopup, OverlayKind::ConfirmPopup,
         OverlayKind::ComebackClaimPopup, OverlayKind::PlayerLevelPopup, OverlayKind::PlayerLevelPending});
}

void DailyRewardSequencePresenter::LoadTemplates() {
    // Keys recorded in the scene data win; the built-in ones fill in for empty strings.
    // ShowSequenceInternal calls this too, so a request that comes before the first frame still
    // finds its keys.
    if (popup7DayPrefab.empty()) popup7DayPrefab = k7DayPopup;
    if (popup30DayPrefab.empty()) popup30DayPrefab = k30DayPopup;
}

void DailyRewardSequencePresenter::Bind() {
    // Several entry points call Bind, and the flag keeps them from subscribing twice.
    if (_bound) return;
    _bound = true;
    DailyRewardManager::StateRefreshCompleted().Subscribe(this, &DailyRewardSequencePresenter::OnStateRefreshCompleted);
}

void DailyRewardSequencePresenter::OnFirstFrame() {
    // OnEnable ignores the automatic show until this is set, which leaves the first attempt to
    // this method.
    _started = true;
    LoadTemplates();
    Bind();
    if (_automaticRefreshResolved) return;
    // With a refresh still in flight nothing is queued here: its completion event queues the show
    // instead.
    if (!DailyRewardManager::Current().StateRefreshInFlight) QueueAutomaticShow();
}

void DailyRewardSequencePresenter::OnEnable() {
    Bind();
    if (_started && !_automaticRefreshResolved && !DailyRewardManager::Current().StateRefreshInFlight)
        QueueAutomaticShow();
}

void DailyRewardSequencePresenter::OnDisable() {
    DailyRewardManager::StateRefreshCompleted().Unsubscribe(this);
    // Cleared together with the subscription, or the next OnEnable would take the presenter for
    // bound and miss later refreshes. _automaticRefreshResolved stays as it is, so re-enabling
    // does not offer a day that was already handled.
    _bound = false;
    _automaticShowRoutine.Stop();
    _automaticShowRoutine = {};
}

// A game left open past midnight turns the tracks over, as a start does, and offers the new day's rewards.
void DailyRewardSequencePresenter::Update() {
    const float now = Time::UnscaledNow();
    // Limits the date check to about one a second of unscaled time: a check at 12.4 sets the next
    // for 13.4.
    if (now < _nextDayCheck) return;
    _nextDayCheck = now + 1;
    if (!_started || _manualSequenceInFlight || !DailyRewardManager::IsFromAnEarlierDay()) return;
    // Cleared before the call, because a completion event raised while the old value stood would
    // be ignored and the new day's popups would not open.
    _automaticRefreshResolved = false;
    DailyRewardManager::CheckAndAdvance();
}

void DailyRewardSequencePresenter::OnStateRefreshCompleted() {
    if (!_automaticRefreshResolved && IsActiveAndEnabled()) QueueAutomaticShow();
}

void DailyRewardSequencePresenter::QueueAutomaticShow() {
    // A running routine already covers the request, so several triggers in a row lead to one show.
    if (_automaticShowRoutine.IsRunning() || _automaticRefreshResolved || !IsActiveAndEnabled()) return;
    _automaticShowRoutine = StartRoutine(AutomaticShow());
}

Routine DailyRewardSequencePresenter::AutomaticShow() {
    while (IsActiveAndEnabled() && AutomaticSurfaceIsBusy()) co_await RealSeconds(0.1f);
    // This run no longer counts as pending. If it ends below without showing, a later completion
    // event can queue another.
    _automaticShowRoutine = {};
    // The wait may have been long, so the conditions checked when queuing are checked again.
    if (!IsActiveAndEnabled() || _automaticRefreshResolved) co_return;
    Bind();
    const DailyRewardManager::State& state = DailyRewardManager::Current();
    // A sequence the player asked for shows the day's popups itself; the same refresh would otherwise open them twice.
    if (_manualSequenceInFlight || state.StateRefreshInFlight || !state.StateRefreshResolved) co_return;
    // Set after the early exits, so an unresolved state leaves the day open for the next refresh.
    // From here the day counts as handled even if neither popup is due.
    _automaticRefreshResolved = true;
    ShowSequence();
}

void DailyRewardSequencePresenter::ShowSequence() { ShowSequenceInternal(false); }

void DailyRewardSequencePresenter::ShowSequenceForce() {
    // A second request while the first still awaits the state is dropped, not queued.
    if (!_manualSequenceInFlight) (void)ShowSequenceForceAsync(false);
}

void DailyRewardSequencePresenter::ShowCurrentTrackForce() {
    if (!_manualSequenceInFlight) (void)ShowSequenceForceAsync(true);
}

// Gives an empty reference when the template is missing or lacks the popup component; in the
// second case the new node is destroyed so that it does not stay in the scene.
Ref<DailyRewardPopupUI> DailyRewardSequencePresenter::MakePopup(const std::string& key) {
    if (!Templates::Exists(key)) return {};
    Node* node = Templates::Instantiate(key);
    DailyRewardPopupUI* popup = node ? node->GetComponent<DailyRewardPopupUI>() : nullptr;
    if (!popup && node) node->Destroy();
    return popup;
}

void DailyRewardSequencePresenter::ShowSequenceInternal(bool force, bool onlyCurrentTrack) {
    // An unforced call leaves an open popup alone instead of stacking another on it.
    if (!force && (_instance7 || _instance30)) return;
    // Kept in a member because the 30-day step runs later, from a close callback or after an
    // await, where the argument is gone.
    _forceShow = force;
    const DailyRewardManager::State& state = DailyRewardManager::Current();
    if (state.FirstDaySuppressed) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (force && (state.StateRefreshInFlight || !state.StateRefreshResolved || !profile || !AnyTrackStarted(*profile)))
        return;
    LoadTemplates();
    // Asked for the track of the day, the 30-day popup opens alone when only it has a reward waiting.
    const bool only30 = onlyCurrentTrack && profile && !DailyLoginRules::CanClaim(*profile, true) &&
                        DailyLoginRules::CanClaim(*profile, false);
    // If both tracks can be claimed, only30 is false and this is true, so the 7-day popup opens
    // and nothing follows. If only the 30-day track can be claimed, only30 is true and this is
    // false, so the 7-day popup is passed over. With neither claimable the 7-day popup opens
    // alone.
    _skip30Day = onlyCurrentTrack && !only30;
    if (!only30 && (force || state.needsShow7Day)) {
        if (const Ref<DailyRewardPopupUI> popup = MakePopup(popup7DayPrefab)) {
            _instance7 = popup;
            // The reference is emptied before the next step, so the sequence no longer counts the
            // closed popup as open.
            popup->OnClosed = [this] {
                if (_instance7) _instance7->GetNode().Destroy();
                _instance7 = {};
                Show30DayStep();
            };
            popup->Show();
            return;
        }
    }
    // Reached when the 7-day popup is not due or could not be made, so a missing template does not
    // cost the player the 30-day popup.
    Show30DayStep();
}

void DailyRewardSequencePresenter::Show30DayStep() {
    // Reads and clears the flag in one step, so a skip applies to one sequence and does not leak
    // into the next.
    if (std::exchange(_skip30Day, false)) return;
    // Online a claim of the 7-day track refreshes the state once the service has settled it, and the state forgets
    // both flags until then, or for good when the refresh had to drop a stale answer: the 30-day step waits for a
    // resolved state rather than reading the cleared flag. A forced sequence waits too, since a popup opened during
    // the refresh would keep the disabled Claim button that it was drawn with.
    const DailyRewardManager::State& state = DailyRewardManager::Current();
    if (state.StateRefreshInFlight || !state.StateRefreshResolved) {
        (void)Show30DayOnceResolvedAsync();
        return;
    }
    Open30DayIfNeeded();
}

Task<> DailyRewardSequencePresenter::Show30DayOnceResolvedAsync() {
    const Ref<DailyRewardSequencePresenter> self(this);
    const bool resolved = co_await DailyRewardManager::EnsureStateResolvedAsync();
    // Another path may have opened the 30-day popup during the await, hence the check of
    // _instance30; self tells whether the presenter itself still exists.
    if (self && resolved && IsActiveAndEnabled() && !_instance30) Open30DayIfNeeded();
}

void DailyRewardSequencePresenter::Open30DayIfNeeded() {
    const DailyRewardManager::State& state = DailyRewardManager::Current();
    // Read again here, since the state may have changed while the 7-day popup was open.
    if (state.FirstDaySuppressed || !(_forceShow || state.needsShow30Day)) return;
    const Ref<DailyRewardPopupUI> popup = MakePopup(popup30DayPrefab);
    if (!popup) return;
    _instance30 = popup;
    popup->OnClosed = [this] {
        if (_instance30) _instance30->GetNode().Destroy();
        _instance30 = {};
    };
    popup->Show();
}

Task<> DailyRewardSequencePresenter::ShowSequenceForceAsync(bool onlyCurrentTrack) {
    const Ref<DailyRewardSequencePresenter> self(this);
    // Set before the first await, so that Update, AutomaticShow and further requests hold back for
    // the whole wait.
    _manualSequenceInFlight = true;
    try {
        const DailyRewardManager::State& state = DailyRewardManager::Current();
        // The loading toast appears just when there is something to wait for; a resolved state
        // goes straight on.
        if (state.StateRefreshInFlight || !state.StateRefreshResolved)
            Toast::Show(LocalizationManager::Get("daily_rewards.loading"), 1.8f);
        const bool resolved = co_await DailyRewardManager::EnsureStateResolvedAsync();
        if (self && IsActiveAndEnabled()) {
            if (!resolved) {
                Toast::Show(LocalizationManager::Get("daily_rewards.unavailable"), 2.5f);
            } else if (DailyRewardManager::Current().FirstDaySuppressed) {
                Toast::Show(LocalizationManager::Get("daily_rewards.first_day"), 2.5f);
            } else {
                // The manual sequence takes the place of the automatic one for this day, so
                // closing it does not bring the same popups up again.
                _automaticRefreshResolved = true;
                ShowSequenceInternal(true, onlyCurrentTrack);
            }
        }
    } catch (const std::exception& error) {
        // The callers discard the task, so a failure is logged and told to the player here rather
        // than passed on.
        Log::Warning("[DailyRewardPresenter] Manual refresh failed: {}", ExceptionTypeName(error));
        if (self && IsActiveAndEnabled()) Toast::Show(LocalizationManager::Get("daily_rewards.unavailable"), 2.5f);
    }
    // Reached after success and failure alike; otherwise later manual requests would be refused. A
    // destroyed presenter must not be written to.
    if (self) _manualSequenceInFlight = false;
}

}  // namespace qv
