/*
 * Plays a queue of tutorial steps, one at a time, on a single overlay view. The static entry
 * points lead into ShowSequence, which hands a non-empty list to Begin on the one instance. Taps,
 * reported actions and timeouts that advance a step all meet in OnDismiss, which moves _index on.
 * Past the last step, Finish empties _steps and lets the view play its ending, and Complete then
 * closes the overlay and runs the callback. CurrentStep() being null is the shared sign that
 * nothing is waiting for the player.
 */
#include "tutorial/tutorial_popup.h"

#include "analytics/analytics_tracker.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/hero_database.h"
#include "engine/assets/assets.h"
#include "engine/scene/application.h"
#include "platform/prefs.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/overlay/tutorial_view.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

constexpr const char* kGuideName = "Diza";
// A stall must not use up a step's time.
constexpr float kLongestCountedFrame = 0.25f;

// Read anew as each step is presented. ShowSequence does not reset it, so the last name set also
// applies to later sequences.
std::string speakerName;

std::string OneTimeKey(std::string_view id) { return fmt::format("{}{}", TutorialPopup::PREF_ONETIME_PREFIX, id); }

// An empty id counts as seen, so a one-time popup without an id does not show.
bool IsUnseen(const std::string& id) { return !id.empty() && !Prefs::GetBool(OneTimeKey(id)); }

// The flag is written only when the wrapped action runs, so a sequence that is hidden or replaced
// stays unseen. It is saved before `then`, which may start another popup.
Action MarkingSeen(const std::string& id, Action then) {
    return [key = OneTimeKey(id), then = std::move(then)] {
        Onboarding::SaveFlag(key);
        if (then) then();
    };
}

// Action fields that a step leaves unset are empty strings, so an empty actionId would match them
// if it were not refused here.
bool Awaits(const TutorialStep* step, std::string_view actionId) {
    return step && !actionId.empty() && (step->advanceOnAction == actionId || step->alsoAdvanceOnAction == actionId);
}

bool HasAnyLiveTarget(const TutorialStep& step) {
    using TargetGeometry::IsLive;
    return IsLive(step.requiredButton) || IsLive(step.highlight) || AnyOf(step.spotlightTargets, IsLive);
}

// The step timer adds up unscaled time, which runs on through a pause, so the pause has to be
// checked separately.
bool IsPlayerPresent() { return Application::IsFocused() && Time::Scale() > 0; }

}  // namespace

void TutorialPopup::AutoBootstrap() { EnsureInstance("TutorialPopup"); }

void TutorialPopup::OnCreate() {
    if (ClaimInstance()) OverlayRegistry::Join(this, OverlayKind::TutorialPopup, IsShowing);
}

Sprite TutorialPopup::DizaPortrait() {
    const HeroData* diza = HeroDatabase::GetById(Onboarding::kGuideHeroId);
    return diza ? Assets::LoadSprite(diza->portrait) : Sprite();
}

const std::string& TutorialPopup::SpeakerName() { return speakerName; }
void TutorialPopup::SetSpeakerName(std::string name) { speakerName = std::move(name); }

void TutorialPopup::ShowGuide(std::string sequenceId, std::vector<Step> steps, Action onComplete) {
    // Set before the sequence starts, because Begin presents the first step at once.
    SetSpeakerName(kGuideName);
    ShowSequence(std::move(steps), DizaPortrait(), std::move(onComplete), std::move(sequenceId));
}

bool TutorialPopup::ShowGuideOnce(std::string id, std::vector<Step> steps, Action onComplete) {
    SetSpeakerName(kGuideName);
    return ShowOneTimeSequence(std::move(id), std::move(steps), DizaPortrait(), std::move(onComplete));
}

void TutorialPopup::ShowSequence(std::vector<Step> steps, Sprite portrait, Action onComplete, std::string sequenceId) {
    // With no steps the callback runs immediately, and a sequence already running is left alone.
    if (steps.empty()) {
        if (onComplete) onComplete();
        return;
    }
    AutoBootstrap();
    Instance()->Begin(std::move(steps), portrait, std::move(onComplete), std::move(sequenceId));
}

void TutorialPopup::ShowSingle(std::string message, Sprite portrait, Widget highlight, Action onDismiss) {
    // The id is always "single", so an id given to ShowOneTime reaches the saved flag but neither
    // analytics nor IsShowingSequence.
    ShowSequence({{.message = std::move(message), .highlight = highlight}}, portrait, std::move(onDismiss), "single");
}

bool TutorialPopup::ShowOneTime(std::string id, std::string message, Sprite portrait, Widget highlight,
                                Action onDismiss) {
    if (!IsUnseen(id)) return false;
    ShowSingle(std::move(message), portrait, highlight, MarkingSeen(id, std::move(onDismiss)));
    return true;
}

bool TutorialPopup::ShowOneTimeSequence(std::string id, std::vector<Step> steps, Sprite portrait, Action onComplete) {
    if (!IsUnseen(id)) return false;
    // The id is passed on as a copy: MarkingSeen reads it in the same call, and the order in which
    // arguments are evaluated is not fixed.
    ShowSequence(std::move(steps), portrait, MarkingSeen(id, std::move(onComplete)), id);
    return true;
}

void TutorialPopup::ResetOneTime(std::string_view id) {
    if (!id.empty()) Prefs::DeleteKey(OneTimeKey(id));
}

bool TutorialPopup::IsShowing() { return Instance() && Instance()->_view && Instance()->_view->IsShowing(); }

bool TutorialPopup::IsStepOnScreen() {
    return IsShowing() && Instance()->CurrentStep() && !Instance()->_view->IsGivingWay();
}

bool TutorialPopup::IsShowingSequence(std::string_view idPrefix) {
    // _sequenceId outlives a hide, hence the IsShowing test first. Every string starts with an
    // empty prefix, so that is refused.
    return IsShowing() && !idPrefix.empty() && Instance()->_sequenceId.starts_with(idPrefix);
}

bool TutorialPopup::IsAwaitingAction(std::string_view sequencePrefix, std::string_view actionId) {
    return IsShowingSequence(sequencePrefix) && Awaits(Instance()->CurrentStep(), actionId);
}

void TutorialPopup::NotifyAction(std::string_view actionId) {
    TutorialPopup* popup = Instance();
    // OnDismiss would refuse a second advance in this frame anyway; testing here also keeps the
    // log from claiming one.
    if (!popup || !Awaits(popup->CurrentStep(), actionId) || popup->_advancedInFrame == Time::FrameCount()) return;
    Log::Info("[TutorialPopup] Action '{}' matched step {} - auto-advancing", actionId, popup->_index);
    popup->OnDismiss("action");
}

void TutorialPopup::Hide(std::string_view reason) {
    if (Instance()) Instance()->Close(reason);
}

void TutorialPopup::HideIfSequenceStartsWith(std::string_view prefix, std::string_view reason) {
    if (IsShowingSequence(prefix)) Hide(reason);
}

void TutorialPopup::Begin(std::vector<Step> steps, const Sprite& portrait, Action onComplete, std::string sequenceId) {
    // Must come before the fields are overwritten, since the report reads the old id, index and
    // step count. The old callback is then dropped without running.
    TrackAbortIfMidSequence("replaced");
    _steps = std::move(steps);
    _index = 0;
    _onComplete = std::move(onComplete);
    _sequenceId = std::move(sequenceId);
    _sequenceStartedAt = Time::UnscaledNow();
    if (!_view) {
        _view = GetNode().AddChild("TutorialPopupCanvas").AddComponent<TutorialView>();
        _view->Build([this] { OnBackgroundTap(); });
    }
    _view->BeginSequence(portrait);
    ShowCurrentStep();
}

// With three steps, _index 2 gives the last and 3 gives null; a cleared list gives null at any
// index. The pointer is into _steps, so it must not be kept across a clear or a new sequence.
const TutorialStep* TutorialPopup::CurrentStep() const { return _index < Count(_steps) ? &_steps[_index] : nullptr; }

Widget TutorialPopup::ShownTarget() {
    const TutorialPopup* popup = Instance();
    return popup && popup->CurrentStep() ? popup->_view->Target() : Widget();
}

void TutorialPopup::ShowCurrentStep() {
    StopStepTimeout();
    _stepShownAt = Time::UnscaledNow();
    Track("step_shown");
    _view->Present(*CurrentStep(), speakerName);
    // Started after StopStepTimeout has raised the generation, so the routine carries the number
    // that belongs to this step.
    if (CurrentStep()->timeoutSeconds > 0) _stepTimeout = StartRoutine(StepTimeoutRoutine(_stepGeneration));
}

// A tap only nudges while a step waits for advanceOnAction and something to press is left. Once
// its targets are gone a tap advances, so the player is not stuck. The view is asked as well,
// because its target may differ from the widgets stored in the step.
void TutorialPopup::OnBackgroundTap() {
    const Step* step = CurrentStep();
    if (step && !step->advanceOnAction.empty() &&
        (HasAnyLiveTarget(*step) || TargetGeometry::IsLive(_view->Target()))) {
        _view->NudgeCurrentStep();
    } else {
        OnDismiss("tap");
    }
}

void TutorialPopup::OnDismiss(std::string_view via) {
    // The first call in a frame stamps it and goes on; a second finds its own frame number and
    // stops. A press in frame 900 that counts both as an action and as a tap thus moves one step,
    // not two. Without a current step the frame is not stamped.
    if (!CurrentStep() || std::exchange(_advancedInFrame, Time::FrameCount()) == Time::FrameCount()) return;
    StopStepTimeout();
    // Tracked before the index moves, so that the event names the step being left.
    Track(fmt::format("step_advanced_{}", via), Time::UnscaledNow() - _stepShownAt);
    ++_index;
    if (CurrentStep()) {
        ShowCurrentStep();
    } else {
        Finish();
    }
}

void TutorialPopup::Finish() {
    Track("sequence_completed", Time::UnscaledNow() - _sequenceStartedAt);
    // From here until the ending is over, taps and actions find no step, and a Hide reports no
    // abort but still drops the callback.
    _steps.clear();
    _view->EndSequence([this] { Complete(); });
}

// The overlay is hidden first, so that the action may show the next sequence.
void TutorialPopup::Complete() {
    // Taken out first, because Close empties _onComplete.
    const Action onComplete = std::exchange(_onComplete, {});
    Close("completed");
    if (onComplete) onComplete();
}

void TutorialPopup::Close(std::string_view reason) {
    StopStepTimeout();
    if (reason != "handoff" && reason != "goal_met" && reason != "completed") {
        // Has to precede the clear below, since an abort is reported only while a step is current.
        TrackAbortIfMidSequence(OrElse(reason, "hidden"));
    }
    _steps.clear();
    _onComplete = {};
    if (_view) _view->Hide();
}

void TutorialPopup::StopStepTimeout() {
    _stepTimeout.Stop();
    // The timeout routine can get here from its own recovery action, where stopping the handle
    // cannot interrupt code already running. The raised number tells it to quit.
    ++_stepGeneration;
}

Routine TutorialPopup::StepTimeoutRoutine(int generation) {
    // A copy, since the recovery may end the sequence.
    const Step step = *CurrentStep();
    // A limit below one second is raised to one: 0.2 becomes 1.
    const float limit = std::max(1.0f, step.timeoutSeconds);
    // Each round counts from zero. With a limit of 10, the nudge comes at about 5 counted seconds
    // and the recovery at 10; a step that does not advance on timeout then begins another round. A
    // frame of 3 seconds adds only 0.25.
    while (true) {
        float counted = 0;
        for (bool nudged = false; counted < limit;) {
            co_await NextFrame();
            const bool unseen = step.timeoutCountsInSightOnly && _view->IsGivingWay();
            if (IsPlayerPresent() && !unseen) counted += std::min(Time::UnscaledDelta(), kLongestCountedFrame);
            if (counted >= limit / 2 && !std::exchange(nudged, true)) {
                Track("step_waiting", counted);
                _view->NudgeCurrentStep();
            }
        }
        Track("step_timeout_recovery", counted);
        if (step.timeoutRecovery) RunGuarded(step.timeoutRecovery);
        // If the step started as generation 4 and the recovery hid or advanced it, the counter is
        // now at least 5, and this routine must not touch what follows.
        if (generation != _stepGeneration) co_return;
        if (step.advanceOnTimeout) {
            OnDismiss("timeout");
            co_return;
        }
        _view->NudgeCurrentStep();
    }
}

void TutorialPopup::Track(const std::string& phase, float seconds) const {
    AnalyticsTracker::TrackTutorialPopup(_sequenceId, phase, _index, seconds, Count(_steps));
}

void TutorialPopup::TrackAbortIfMidSequence(std::string_view reason) const {
    if (CurrentStep()) Track(fmt::format("sequence_aborted_{}", reason), Time::UnscaledNow() - _sequenceStartedAt);
}

}  // namespace qv
