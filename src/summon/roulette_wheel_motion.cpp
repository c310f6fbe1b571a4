// The wheel's motion and sound: a slow turn while the server decides, five turns and a landing on the answer's wedge,
// ticks at the wedges' edges, and the glow and pointers around a new player's free first spin.
#include <cmath>

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/enum.h"
#include "base/math.h"
#include "base/time.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "summon/recovered_pulls.h"
#include "summon/roulette_controller.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

// Degrees per second, since the pending routine multiplies it by the frame's seconds.
constexpr float kPendingSpeed = 34;
constexpr float kSettleSeconds = 0.24f;
constexpr float kSpinSeconds = 3.6f;
// The free spin's lesson speaks in the smallest box the guide has, to find room beside the Orrery's panels.
constexpr float kFreeSpinLessonScale = 0.65f;

// Brings an angle into one turn. fmod keeps the sign of its input, so -30 stays -30 and needs the
// added 360 to become 330.
float NormalizeAngle(float angle) {
    const float wrapped = std::fmod(angle, 360.0f);
    return wrapped < 0 ? wrapped + 360 : wrapped;
}

// Fast at first, slow at the end: halfway through the time (u = 0.5) it already gives 1 - 0.125 =
// 0.875 of the way.
float EaseOutCubic(float u) { return 1 - (1 - u) * (1 - u) * (1 - u); }

void SetSpinGlowCalm(const Widget& glow) {
    if (!glow) return;
    glow.Tint({1, 0.64f, 0.12f, 0.36f}).Scale(1);
}

}  // namespace

// Starts the tick count afresh at the given angle. The wedge the wheel already stands in becomes
// the last step, so no tick sounds until the next edge is passed, and the first one need not wait
// for an interval. Call it before a new motion, or crossings left from the motion before would
// sound in this one.
void RouletteController::ResetRouletteSpinAudio(float angle) {
    _spinAudioUnwrappedAngle = NormalizeAngle(angle);
    _pendingSpinAudioCrossings = 0;
    _lastSpinAudioStep = static_cast<int>(std::floor(_spinAudioUnwrappedAngle / SEG_ANGLE));
    _nextSpinAudioAt = Time::UnscaledNow();
}

void RouletteController::PlayRouletteSpinTickIfCrossed(float deltaDegrees, float progress, float minimumInterval) {
    // This angle grows past 360 instead of wrapping, so the step below never falls back at the end
    // of a turn. Backward motion adds nothing.
    _spinAudioUnwrappedAngle += std::max(0.0f, deltaDegrees);
    const int step = static_cast<int>(std::floor(_spinAudioUnwrappedAngle / SEG_ANGLE));
    if (step > _lastSpinAudioStep) {
        // A long frame can pass several edges at once, and all of them are counted.
        _pendingSpinAudioCrossings += step - _lastSpinAudioStep;
        _lastSpinAudioStep = step;
    }
    if (_pendingSpinAudioCrossings < 1) return;
    // Crossings that come too early stay pending, so a later call can sound them even if it passes
    // no edge itself. An interval of 0 skips this wait.
    if (minimumInterval > 0 && Time::UnscaledNow() < _nextSpinAudioAt) return;
    // However many crossings were waiting, they share a single tick.
    _pendingSpinAudioCrossings = 0;
    _nextSpinAudioAt = Time::UnscaledNow() + std::max(0.0f, minimumInterval);
    AudioManager::PlayRouletteSpinTick(progress);
}

// Starts the slow turn that covers the wait for an answer. A turn still running is stopped first,
// so that two routines never move the wheel and the glow together.
void RouletteController::BeginPendingSpinAnticipation() {
    if (_pendingSpinAnticipation) {
        _pendingSpinAnticipation.Stop();
        if (_spinGlow) _spinGlow.Tint(_pendingSpinGlowBaseColor).Scale(_pendingSpinGlowBaseScale);
    }
    _pendingSpinAnticipationStopping = false;
    _pendingSpinFeedbackStartedAt = Time::Realtime();
    // Calming the glow comes before its color and scale are saved below. Otherwise a frame of the
    // free spin's pulse could be saved as the base, and the glow would be put back to that.
    SetSpinGlowCalm(_spinGlow);
    if (_spinGlow) {
        _pendingSpinGlowBaseColor = Ref<Graphic>(_spinGlow)->GetColor();
        _pendingSpinGlowBaseScale = _spinGlow->Scale().x;
    }
    ResetRouletteSpinAudio(_wheelAngle);
    AudioManager::PlayButtonClick();
    AnalyticsTracker::Track("roulette_pending_feedback", {{"phase", "started"},
                                                          {"feedback_same_frame", true},
                                                          {"outcome_neutral", true},
                                                          {"server_authoritative", true},
                                                          {"stake", ToString(_stake)}});
    _pendingSpinAnticipation = StartRoutine(PendingSpinAnticipationRoutine());
}

// Ends the slow turn in one of two ways. A calm end only raises a flag: the routine slows the
// wheel, cleans up after itself and clears its handle, so the handle stays set until then. Any
// other end stops the routine at once. Without a turn under way, nothing happens and nothing is
// tracked.
void RouletteController::EndPendingSpinAnticipation(bool settleCalmly, std::string outcome) {
    if (!_pendingSpinAnticipation) return;
    AnalyticsTracker::Track(
        "roulette_pending_feedback",
        {{"phase", "completed"},
         {"outcome", outcome},
         {"visible_ms", std::max(0, static_cast<int>((Time::Realtime() - _pendingSpinFeedbackStartedAt) * 1000))},
         {"settle_calmly", settleCalmly},
         {"outcome_neutral", true},
         {"server_authoritative", true}});
    if (settleCalmly) {
        _pendingSpinAnticipationStopping = true;
        return;
    }
    // A stopped routine does not reach the lines after its loop, so the same cleanup is done here.
    AudioManager::StopRouletteSpinTick();
    _pendingSpinAnticipation.Stop();
    _pendingSpinAnticipation = {};
    if (_spinGlow) _spinGlow.Tint(_pendingSpinGlowBaseColor).Scale(_pendingSpinGlowBaseScale);
}

Routine RouletteController::PendingSpinAnticipationRoutine() {
    // Seconds since the calm end began; -1 until the flag is seen.
    float settled = -1;
    // Losing the presentation ends the loop at once, without slowing down, but still runs the
    // cleanup below.
    while (OwnsCurrentPresentation()) {
        const float dt = Time::UnscaledDelta();
        float speed = kPendingSpeed;
        if (_pendingSpinAnticipationStopping) {
            if (settled < 0) settled = 0;
            if (settled >= kSettleSeconds) break;
            const float a = Clamp01(settled / kSettleSeconds);
            // Comes to kPendingSpeed * (1 - a)^2. At 0.12 s, a is 0.5 and the speed 34 * 0.25 =
            // 8.5 degrees per second; it reaches 0 at 0.24 s.
            speed = kPendingSpeed - kPendingSpeed * (1 - (1 - a) * (1 - a));
            settled += dt;
        }
        // Normalizing each frame keeps the angle small however long the wait lasts.
        SetWheelAngle(NormalizeAngle(_wheelAngle) + speed * dt);
        PlayRouletteSpinTickIfCrossed(speed * dt, 0, 0.16f);
        if (_spinGlow) {
            // A sine moved into 0 to 1, with one beat about every 0.79 s (2 pi / 8). With the calm
            // alpha of 0.36 the glow swings between about 0.26 and 0.49.
            const float t = Clamp01(0.5f + 0.5f * std::sin(8 * (Time::Realtime() - _pendingSpinFeedbackStartedAt)));
            const Color base = _pendingSpinGlowBaseColor;
            _spinGlow.Tint(base.WithAlpha(Lerp(base.a * 0.72f, std::min(1.0f, base.a * 1.35f), t)))
                .Scale(_pendingSpinGlowBaseScale * Lerp(0.98f, 1.08f, t));
        }
        co_await NextFrame();
    }
    if (_spinGlow) _spinGlow.Tint(_pendingSpinGlowBaseColor).Scale(_pendingSpinGlowBaseScale);
    AudioManager::StopRouletteSpinTick();
    // The free spin's pulse leaves the glow alone while this handle is set, so it must be cleared
    // for the pulse to resume.
    _pendingSpinAnticipation = {};
    _pendingSpinAnticipationStopping = false;
}

// Turns the wheel to an outcome that is already decided, then shows it. The result is taken by
// value because the routine goes on using it over many frames, after its caller has moved on.
Routine RouletteController::SpinRoutine(RouletteManager::SpinResult result) {
    _spinning = true;
    SetInteractable(false);
    if (_resultPanel) _resultPanel.Active(false);
    TutorialPopup::HideIfSequenceStartsWith("roulette_return", "handoff");
    RefreshDynamic();
    // With several rewards, the wheel lands on the first one's wedge. The clamp keeps a bad index
    // on the wheel.
    const int segment =
        std::clamp(result.rewards.empty() ? result.segmentIndex : result.rewards.front().segmentIndex, 0, SEGMENTS - 1);
    const float start = NormalizeAngle(_wheelAngle);
    ResetRouletteSpinAudio(start);
    // 1800 is five whole turns, so it adds travel without changing the wedge. From a start of 90
    // to a wedge at 180 the wheel turns 1980 - 90 = 1890 degrees.
    float target = SEG_ANGLE * segment + 1800;
    while (start >= target) target += 360;
    float elapsed = 0, previous = start;
    while (elapsed < kSpinSeconds) {
        elapsed += Time::UnscaledDelta();
        const float p = Clamp01(elapsed / kSpinSeconds);
        const float angle = start + (target - start) * Clamp01(EaseOutCubic(p));
        SetWheelAngle(angle);
        // The least gap between ticks widens from 0.055 s to 0.13 s as the wheel slows.
        PlayRouletteSpinTickIfCrossed(angle - previous, p, 0.055f + 0.075f * p);
        previous = angle;
        co_await NextFrame();
    }
    // Sets the exact angle, free of the rounding in the eased steps.
    SetWheelAngle(target);
    PlayRouletteSpinTickIfCrossed(target - previous, 1, 0);
    AudioManager::StopRouletteSpinTick();
    AudioManager::PlayRouletteWin();
    co_await RealSeconds(0.3f);
    ShowResultBatch(result);
    // The request is forgotten only once its results are on screen. If the routine is stopped
    // before this, the id stays in place. The exchange empties the field, so a later spin does not
    // forget it again.
    if (const std::string shown = std::exchange(_unrevealedPullRequestId, {}); !shown.empty())
        RecoveredPulls::Forget(shown);
    _spinning = false;
    SetInteractable(true);
    RefreshDynamic();
    // Set by the end of the free spin's lesson, and taken with an exchange so that the beat starts
    // once.
    if (std::exchange(_freeSpinReturnPending, false)) StartRoutine(FreeSpinReturnBeatRoutine());
}

void RouletteController::SetInteractable(bool on) {
    if (_spinButton) _spinButton.Interactable(on);
    // An unanswered request keeps the stakes and the focus locked even when the spin button is
    // opened.
    const bool stakes = on && _pendingRouletteRequestId.empty();
    for (const Widget& button : _stakeButtons)
        if (button) button.Interactable(stakes);
    const HeroData* selected = SelectedFocusHero();
    // The arrows need somewhere to go: two heroes or more, or a single one that is not yet
    // selected.
    const bool choice = _focusHeroes.size() >= 2 || (_focusHeroes.size() == 1 && _focusHeroes.front() != selected);
    for (const Widget& arrow : {_focusPreviousButton, _focusNextButton})
        if (arrow) arrow.Interactable(stakes && choice);
    // What cannot be paid or chosen stays locked, and says why.
    if (on) RefreshStakeButtons();
}

// Pulses the glow for as long as the free spin is unused. It reads the profile anew each frame, so
// spending the free spin ends it.
Routine RouletteController::FreeSpinGlowPulse() {
    while (true) {
        const auto profile = GameServices::Player();
        if (!_spinGlow || !profile || !RouletteManager::HasFreeSpin(*profile)) break;
        // While a request or a spin has the glow, or the screen is hidden, the pulse skips its
        // drawing but keeps running, and so picks up again afterwards.
        if (!_requestInFlight && !_pendingSpinAnticipation && !_spinning && _root && _root->IsActiveInHierarchy()) {
            const float t = Clamp01(0.5f + 0.5f * std::sin(3.2f * Time::UnscaledNow()));
            _spinGlow.Tint({1, 0.68f, 0.16f, 0.3f + 0.32f * t}).Scale(Lerp(1, 1.06f, t));
        }
        co_await NextFrame();
    }
    SetSpinGlowCalm(_spinGlow);
    _freeSpinGlowPulseCo = {};
}

// The free spin's lesson covers none of what the player weighs before the spin: the contract, the focus and the drop
// rates, the stakes, the pity and the roster, the chips, the top bar and the wheel's pointer. The wheel's lower wedges
// make room for it.
std::vector<Widget> RouletteController::FreeSpinLessonKeptInView() const {
    std::vector<Widget> kept(_stakeRims.begin(), _stakeRims.end());
    const Widget note = _orreryStakeRow ? _orreryStakeRow.Find("IndependentPullsNote") : Widget();
    const Widget pointer = _orreryWheelRoot ? _orreryWheelRoot.Find("Arrow") : Widget();
    for (const Widget& widget : {_orreryInfoPanel, note, _orreryPityBar, _orreryWeeklyRosterCard, _orrerySigilChip,
                                 _orreryEssenceChip, _topBar, pointer}) {
        if (widget) kept.push_back(widget);
    }
    return kept;
}

Routine RouletteController::FreeSpinPointerRoutine() {
    co_await RealSeconds(0.6f);
    // Cleared before the checks, so that the early return below leaves no finished routine in the
    // handle.
    _freeSpinPointerCo = {};
    const auto profile = GameServices::Player();
    // Checked after the delay, since the screen may have closed or a spin begun during it.
    if (!profile || !RouletteManager::HasFreeSpin(*profile) || !_root || !_root->IsActiveInHierarchy() || _spinning ||
        !_spinButton)
        co_return;
    TutorialPopup::SetSpeakerName("Diza");
    TutorialPopup::ShowSequence(
        {{.message = "Your first summon is <color=#FFD64A>100% FREE</color>! Tap the big glowing "
                     "<color=#FFD64A>SUMMON</color> button to earn hero shards.",
          .highlight = _spinButton,
          .highlightSize = 300,
          .advanceOnAction = "roulette_spin",
          .dialogScale = kFreeSpinLessonScale,
          .keepInView = FreeSpinLessonKeptInView()}},
        TutorialPopup::DizaPortrait(),
        [self = Ref<RouletteController>(this)] {
            // The lesson can outlive the screen, so the screen is looked up again. The callback
            // only leaves a mark, which SpinRoutine reads when its spin is over.
            if (RouletteController* screen = self.Get()) screen->_freeSpinReturnPending = true;
        },
        "roulette_free_spin");
}

Routine RouletteController::FreeSpinReturnBeatRoutine() {
    while (_spinning || _resultRevealRoutine || (_resultPanel && _resultPanel->IsActive())) co_await NextFrame();
    co_await RealSeconds(0.5f);
    const auto profile = GameServices::Player();
    // Only for a player who has finished the tutorial and has yet to clear stage 1-4.
    if (!_root || !_root->IsActiveInHierarchy() || !profile || !profile->tutorialComplete ||
        Contains(profile->clearedStages, std::string("1-4")))
        co_return;
    TutorialPopup::SetSpeakerName("Diza");
    TutorialPopup::ShowOneTimeSequence(
        "roulette_return_to_campaign",
        {{.message = "Shards banked! Your heroes grow stronger with every summon — now take that power back to the "
                     "<color=#FFD64A>CAMPAIGN</color>!",
          .highlight = _topBarBackT,
          .tapAnywhereToAdvance = true}},
        TutorialPopup::DizaPortrait());
}

}  // namespace qv
