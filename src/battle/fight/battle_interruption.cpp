/*
 * Joins the pause and focus signals of one interruption into a single record. Begin opens it for a
 * running battle, and EndIfClear closes it when neither signal is active any more, whichever ends
 * first. A pause is reported as it begins, a loss of focus alone not until it ends. On closing, an
 * interrupted first tutorial battle may be started over, by itself at most once per battle.
 */
#include "battle/fight/battle_interruption.h"

#include "analytics/analytics_tracker.h"
#include "app/boot/boot_controller.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/scene/battle_approval_gate.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv {

void BattleInterruption::NotePause(bool paused) {
    _pauseSignalActive = paused;
    if (!paused) return EndIfClear();
    Begin("pause");
    // The exchange marks the record as confirmed and tells whether it already was, so a repeated
    // pause is not reported twice. A record opened by a loss of focus keeps its start time but
    // takes the pause as its trigger.
    if (!_open || std::exchange(_open->confirmed, true)) return;
    _open->trigger = "pause";
    AnalyticsTracker::TrackBattleOsInterruption("paused", _open->trigger, 0, _open->firstTutorialBattle,
                                                _open->battleState);
}

void BattleInterruption::NoteFocus(bool focused) {
    _focusLossSignalActive = !focused;
    if (focused) return EndIfClear();
    Begin("focus");
}

void BattleInterruption::ResetOsInterruptionForNewBattle() {
    _open.reset();
    // A signal left set by the last battle would keep EndIfClear from closing a new interruption.
    _pauseSignalActive = _focusLossSignalActive = _tutorialInterruptionRecoveryAttempted = false;
}

void BattleInterruption::Begin(const char* trigger) {
    // No record opens while the turn order is empty or after the battle is over, and a second
    // signal joins the open one.
    if (_open || _battle.turnOrder.empty() || _battle.IsOver()) return;
    _open = Open{.startedAt = Time::RealtimePrecise(),
                 .trigger = trigger,
                 .battleState = ToString(_battle.currentState),
                 .firstTutorialBattle = TutorialDirector::IsFirstBattleContext()};
}

void BattleInterruption::EndIfClear() {
    if (!_open || _pauseSignalActive || _focusLossSignalActive) return;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): checked just before
    const Open ended = *std::exchange(_open, std::nullopt);
    const auto duration = static_cast<float>(Time::RealtimePrecise() - ended.startedAt);
    if (!ended.confirmed) {
        // Half a second without focus goes unreported; 2 seconds sends "paused" and "resumed"
        // together, both with that duration.
        if (duration < FOCUS_ONLY_INTERRUPTION_SECONDS) return;
        AnalyticsTracker::TrackBattleOsInterruption("paused", ended.trigger, duration, ended.firstTutorialBattle,
                                                    ended.battleState);
    }
    AnalyticsTracker::TrackBattleOsInterruption("resumed", ended.trigger, duration, ended.firstTutorialBattle,
                                                ToString(_battle.currentState));
    if (ended.firstTutorialBattle && !_tutorialInterruptionRecoveryAttempted && CanRestartTutorial()) {
        RestartFirstTutorialBattleAfterInterruption();
    }
}

bool BattleInterruption::CanRestartTutorial() const {
    return !_battle.IsOver() && TutorialDirector::IsFirstBattleContext();
}

void BattleInterruption::RestartFirstTutorialBattleAfterInterruption() {
    // Set before routing, so a later interruption of this battle does not restart it by itself
    // again. The retry button does not look at it.
    _tutorialInterruptionRecoveryAttempted = true;
    Time::SetScale(1);
    BattleApprovalGate::Clear();
    TutorialPopup::Hide("tutorial_os_interruption");
    const bool routed = BootController::TryRouteToTutorialBattle();
    AnalyticsTracker::TrackTutorialRouting("battle_os_resume", "battle_1_1",
                                           routed ? "first_battle_interrupted" : "first_battle_restart_failed", routed,
                                           TutorialState::Current());
    if (routed) return AnalyticsTracker::TrackBattleExit("tutorial_os_interruption_restart");

    Log::Error("[BattleManager] Could not restart interrupted tutorial Battle 1-1.");
    // The prompt holds a weak reference, so a press does nothing once this object is gone.
    // CanRestartTutorial is asked again on the press, as the battle may have moved on by then.
    _battle.Presenter().ShowRetry("First battle could not restart",
                                  "The first battle could not be reopened. Please try again.", "RETRY",
                                  [interruption = weak_from_this()] {
                                      const auto self = interruption.lock();
                                      if (!self) return;
                                      self->_battle.Presenter().HideRetry();
                                      if (self->CanRestartTutorial())
                                          self->RestartFirstTutorialBattleAfterInterruption();
                                  });
}

}  // namespace qv
