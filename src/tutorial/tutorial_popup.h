// The one tutorial overlay. A screen hands it a sequence of steps, reports what the player does whether or not one is
// showing, and hides its own sequences when it closes.
//
//     TutorialPopup::ShowGuide("gear_tab_pointer", {{.message = "...", .highlight = tab, .advanceOnAction =
//     "gear_tab_open"}}); TutorialPopup::NotifyAction("gear_tab_open");
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/singleton.h"
#include "tutorial/tutorial_step.h"

namespace qv {

class TutorialView;

class TutorialPopup : public Singleton<TutorialPopup> {
public:
    using Step = TutorialStep;
    static constexpr std::string_view PREF_ONETIME_PREFIX = "tut_seen_";

    static void AutoBootstrap();

    // ShowSequence and ShowOneTimeSequence with Diza as the speaker, and her portrait.
    static void ShowGuide(std::string sequenceId, std::vector<Step> steps, Action onComplete = {});
    static bool ShowGuideOnce(std::string id, std::vector<Step> steps, Action onComplete = {});
    // Absent when the hero table lacks her.
    static Sprite DizaPortrait();

    static const std::string& SpeakerName();
    static void SetSpeakerName(std::string name);

    // Replaces the running sequence. `onComplete` runs once the last step is left, never after a Hide.
    static void ShowSequence(std::vector<Step> steps, Sprite portrait, Action onComplete, std::string sequenceId);
    static void ShowSingle(std::string message, Sprite portrait, Widget highlight = {}, Action onDismiss = {});
    // Once per device, counted when it is completed. True when it showed.
    static bool ShowOneTime(std::string id, std::string message, Sprite portrait, Widget highlight = {},
                            Action onDismiss = {});
    static bool ShowOneTimeSequence(std::string id, std::vector<Step> steps, Sprite portrait, Action onComplete = {});
    static void ResetOneTime(std::string_view id);

    static bool IsShowing();
    // A step is on screen to be read: neither waiting unseen for its control, nor fading out after the last.
    static bool IsStepOnScreen();
    // What the step on screen points at, its required button before its highlight, found again where its screen built
    // it anew; nothing while no step shows or its target is gone.
    static Widget ShownTarget();
    static bool IsShowingSequence(std::string_view idPrefix);
    static bool IsAwaitingAction(std::string_view sequencePrefix, std::string_view actionId);

    static void NotifyAction(std::string_view actionId);
    // Any reason but "handoff", "goal_met" and "completed" is reported as an abort.
    static void Hide(std::string_view reason);
    static void HideIfSequenceStartsWith(std::string_view prefix, std::string_view reason);

private:
    void OnCreate() override;
    void Begin(std::vector<Step> steps, const Sprite& portrait, Action onComplete, std::string sequenceId);
    const Step* CurrentStep() const;
    void ShowCurrentStep();
    void OnDismiss(std::string_view via);
    void OnBackgroundTap();
    void Finish();
    void Complete();
    void Close(std::string_view reason);
    void StopStepTimeout();
    Routine StepTimeoutRoutine(int generation);
    void Track(const std::string& phase, float seconds = -1) const;
    void TrackAbortIfMidSequence(std::string_view reason) const;

    Ref<TutorialView> _view;
    std::vector<Step> _steps;  // empty while idle, and during the closing fade
    int _index = 0;
    Action _onComplete;
    std::string _sequenceId;  // kept after a hide
    float _sequenceStartedAt = 0;
    float _stepShownAt = 0;
    int _stepGeneration = 0;
    RoutineHandle _stepTimeout;
    int64_t _advancedInFrame = -1;  // one advance a frame, whatever its source
};

}  // namespace qv
