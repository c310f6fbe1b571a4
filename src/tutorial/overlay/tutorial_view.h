// Draws the tutorial overlay's current step, and keeps the spotlight, the ring, the hand and the button proxy on their
// targets, which belong to other screens and may move or vanish at any time. Its node is the overlay's canvas.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tutorial/overlay/guide_dialog.h"

namespace qv {

class SpotlightDim;

class TutorialView : public Component {
public:
    // For every tappable surface but the button proxy.
    void Build(Action onBackgroundTap);

    void BeginSequence(const Sprite& portrait);
    void Present(const TutorialStep& step, std::string_view speakerName);
    void NudgeCurrentStep();
    // After a picture the overlay fades out first; otherwise `done` runs at once.
    void EndSequence(Action done);
    void Hide();
    bool IsShowing() const { return GetNode().IsActive(); }
    // Shown, but waiting unseen under a question or for its control to come back into sight.
    bool IsGivingWay() const { return _givingWay; }
    // What the step points at, its required button before its highlight; nothing while it has no target on screen.
    Widget Target() const;

    // The focus ring's picture, 256 pixels square, nine-sliced.
    static Color FocusRingPixel(int x, int y);
    static Sprite GetFocusRingSprite();
    // Its premultiplied texels up its middle column, which its middle row holds too.
    static std::vector<std::array<std::uint8_t, 4>> FocusRingAcross();

private:
    void LateUpdate() override;

    // tutorial_view.cpp
    void PresentDim();
    void PresentPicture();
    void UpdateOverlayText();
    Routine RevealPicture(bool first);
    Routine FadeOutAndFinish(Action done);
    Routine NudgeRoutine(Widget target);

    // tutorial_view_targets.cpp
    // The unscaled clock as the overlay's slow motions (the ring's gentle pulse, the hand's bob, the arrow and the
    // spotlight's breath) read it: it moves `rate` times a second, so the frames between repaint none of them.
    static float MotionClock(float rate = 30);
    void FollowTarget();
    float RingPulse(float now, float reach);
    void SpotlightFollow();
    void FollowRequiredButton();
    void OnRequiredButtonProxyTap();
    void GiveWay();
    bool TargetIsOutOfSight() const;
    void FindRebuiltTargets();
    void KeepTheBoxOffTheTarget();

    Ref<SpotlightDim> _dim;
    std::array<Widget, 5> _spotPanels;  // invisible; four catch taps round the hole, the last one in it
    Widget _focus;
    Widget _hand;
    Widget _centerPrompt;
    Widget _centerArrow;
    GuideDialog _dialog;
    Widget _fullImage;
    Ref<Text> _overlayText;
    Widget _requiredButtonProxy;

    TutorialStep _step;
    float _dimAlpha = 0;
    float _dimFade = 1;
    float _shownPulse = 1;     // of the gentle ring, as it is drawn
    bool _firstShown = false;  // this sequence has shown a picture
    bool _givingWay = false;   // hidden while a question stands over the screen, or the target is out of sight
    // Where the step's targets were when it was shown, for a screen that builds them anew.
    std::string _highlightPath;
    std::string _requiredButtonPath;
    Rect _boxPlacedFor;  // the target's rectangle when the box was last placed, and the screen's size
    Vec2 _boxPlacedOn;
    std::optional<Rect> _hole;  // screen pixels; glides after its targets
    RoutineHandle _animation;
    RoutineHandle _nudge;
};

}  // namespace qv
