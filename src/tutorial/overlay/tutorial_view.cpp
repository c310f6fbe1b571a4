#include "tutorial/overlay/tutorial_view.h"

#include <cmath>

#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "tutorial/overlay/focus_ring.h"
#include "tutorial/overlay/spotlight_dim.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/tutorial_assets.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 5000;
constexpr float kPictureDim = 0.72f;
constexpr float kCenterArrowY = -372;

float SmoothStep01(float t) { return SmoothStep(0, 1, t); }

std::string PathOf(const Widget& widget) { return widget ? widget->Path() : std::string(); }

bool IsGone(const Widget& widget) { return !widget || widget->IsBeingDestroyed(); }

// The node now at the path of one that has gone, as a screen that builds its controls anew at every refresh has.
Node* FoundAgain(const Widget& gone, const std::string& path) {
    return IsGone(gone) && !path.empty() ? Scenes::Find(path) : nullptr;
}

}  // namespace

void TutorialView::Build(Action onBackgroundTap) {
    const TutorialAssets& art = TutorialAssets::Load();
    const Widget canvas = Widget(this).Canvas(kSortingOrder);

    const Widget dim = canvas.Add("Dim").Stretch();
    _dim = dim.With<SpotlightDim>();
    dim.TapArea(this, onBackgroundTap);
    for (size_t i = 0; i < _spotPanels.size(); ++i) {
        _spotPanels[i] = canvas.Add(fmt::format("Spot{}", i)).TapArea(this, onBackgroundTap);
    }
    _focus = canvas.Add("TutorialFocus");
    _focus->AddComponent<FocusRing>().SetAcross(FocusRingAcross());
    _focus.Sliced(GetFocusRingSprite());
    // Clear within its border, so that its pulse repaints only the ring.
    _focus.With<qv::Image>().SetFillCenter(false);
    _hand = canvas.Add("TutorialHand").Centered({140, 140}).Icon(art.pointerHand);
    _centerPrompt = canvas.Add("CenterPrompt")
                        .Top({1120, 170}, {0, -200})
                        .Text("", {.size = 48, .bold = true, .font = art.bodyFont});
    _centerArrow = canvas.Add("CenterArrow")
                       .Top({120, 90}, {0, kCenterArrowY})
                       .Text("▼", {.size = 64, .color = {1, 0.84f, 0.3f, 1}, .font = art.bodyFont});
    _dialog.Build(canvas, this, onBackgroundTap);
    _fullImage = canvas.Add("FullImage").Icon(Sprite()).Group(1, false);
    _overlayText = _fullImage.Add("OverlayText").Text("", {.size = 46, .font = art.bodyFont, .minSize = 24});
    _requiredButtonProxy = canvas.Add("RequiredButtonProxy").TapArea(this, &TutorialView::OnRequiredButtonProxyTap);
    Hide();
}

void TutorialView::BeginSequence(const Sprite& portrait) {
    _firstShown = false;
    _hole.reset();
    _dialog.SetPortrait(portrait);
}

void TutorialView::Present(const TutorialStep& step, std::string_view speakerName) {
    StopAllRoutines();
    _step = step;
    _dimFade = 1;
    GetNode().SetActive(true);

    PresentDim();
    _centerPrompt.SetText(step.actionHint).Active(!step.actionHint.empty());
    _centerArrow.Active(!step.actionHint.empty());
    _highlightPath = PathOf(step.highlight);
    _requiredButtonPath = PathOf(Widget(step.requiredButton));
    _dialog.Show(step, speakerName);
    if (const Widget target = Target()) _boxPlacedFor = target->WorldRect();
    _boxPlacedOn = Screen::Size();
    PresentPicture();
    LateUpdate();
}

void TutorialView::LateUpdate() {
    FindRebuiltTargets();
    GiveWay();
    KeepTheBoxOffTheTarget();
    SpotlightFollow();
    _dim->SetColor(kBlack.WithAlpha(_dimFade * _dimAlpha));
    FollowTarget();
    FollowRequiredButton();
    if (_centerArrow->IsActive()) _centerArrow.Position({0, kCenterArrowY + 12 * std::sin(3.2f * MotionClock())});
}

Widget TutorialView::Target() const {
    const Widget target = _step.requiredButton ? Widget(_step.requiredButton) : _step.highlight;
    return IsGone(target) ? Widget() : target;
}

void TutorialView::FindRebuiltTargets() {
    if (Node* again = FoundAgain(_step.highlight, _highlightPath)) _step.highlight = Widget(again);
    if (Node* again = FoundAgain(Widget(_step.requiredButton), _requiredButtonPath))
        _step.requiredButton = again->GetComponent<Button>();
}

// A step that points at a control speaks of it: while a popup covers the control, or a mask hides it, the ring, the
// hand and the box would stand over something else. A control that has gone leaves only the box, which a tap then
// dismisses.
bool TutorialView::TargetIsOutOfSight() const {
    const Widget target = Target();
    return TargetGeometry::IsLive(target) && TargetGeometry::IsOutOfSight(*target, *GetNode().GetComponent<Canvas>());
}

// A guide waits under a question, or while its target is out of sight, unseen and letting taps through, and comes back
// as it was once that is over.
void TutorialView::GiveWay() {
    const bool giveWay = OverlayRegistry::AQuestionIsOpen() || TargetIsOutOfSight();
    if (giveWay == _givingWay) return;
    _givingWay = giveWay;
    Widget(this).Group(giveWay ? 0 : 1, !giveWay);
}

// The box is placed once for each step, and again whenever its target moves or the window changes under it so that it
// would cover the target.
void TutorialView::KeepTheBoxOffTheTarget() {
    const Widget target = Target();
    if (_givingWay || !target || _step.fullImage) return;
    const Rect now = target->WorldRect();
    if (now == _boxPlacedFor && Screen::Size() == _boxPlacedOn) return;
    _boxPlacedFor = now;
    _boxPlacedOn = Screen::Size();
    if (_dialog.Covers(now)) _dialog.Place(_step);
}

// A step with neither a picture nor a spotlight never dims, and leaves the game tappable unless any tap advances it.
void TutorialView::PresentDim() {
    const bool spotlight = !_step.spotlightTargets.empty();
    const float asked = Clamp01(_step.dimAmount);
    const float alpha = _step.fullImage && asked < 0.01f ? kPictureDim : asked;
    const bool dims = (_step.fullImage || spotlight) && alpha > 0.01f;
    const bool tapAnywhere = _step.tapAnywhereToAdvance && _step.advanceOnAction.empty();
    _dimAlpha = dims ? alpha : 0;
    Widget(_dim).Active(dims || tapAnywhere);
    _dim->SetCatchesTaps(dims ? !spotlight : tapAnywhere);
}

void TutorialView::PresentPicture() {
    _fullImage.Icon(_step.fullImage).Active(static_cast<bool>(_step.fullImage));
    if (!_step.fullImage) return;
    if (_step.imageSize.x > 1 && _step.imageSize.y > 1) {
        _fullImage.Centered(_step.imageSize, _step.imageOffset);
    } else {
        _fullImage.Stretch(40);
    }
    UpdateOverlayText();
    _animation = StartRoutine(RevealPicture(!std::exchange(_firstShown, true)));
}

void TutorialView::UpdateOverlayText() {
    const Rect part = _step.overlayRect;
    const bool visible = !_step.overlayText.empty() && part.width > 0.001f && part.height > 0.001f;
    Widget(_overlayText).Active(visible);
    if (!visible) return;
    _overlayText->SetText(_step.overlayText);
    _overlayText->Edit().align = _step.overlayAlignment;
    _overlayText->SetAutoSize(24, _step.overlayFontSizeMax > 0 ? _step.overlayFontSizeMax : 46);

    const Vec2 box = _fullImage->Size();
    const Vec2 natural = _step.fullImage.Size();
    const Vec2 picture = natural * std::min(box.x / natural.x, box.y / natural.y);
    const Vec2 corner = (box - picture) / 2 + part.Min() * picture;
    Widget(_overlayText).Box(corner.x, corner.y, part.width * picture.x, part.height * picture.y);
}

// The first picture of a sequence brings the dim in with it.
Routine TutorialView::RevealPicture(bool first) {
    const auto step = [this, first](float t) {
        const float p = SmoothStep01(t);
        if (first) _dimFade = p;
        _fullImage.Group(p, false).Scale(Lerp(first ? 0.97f : 0.985f, 1, p));
    };
    co_await Animate(first ? 0.34f : 0.22f, step, TimeBase::Unscaled);
}

void TutorialView::EndSequence(Action done) {
    if (!_firstShown) return done();
    RestartRoutine(_animation, FadeOutAndFinish(std::move(done)));
}

Routine TutorialView::FadeOutAndFinish(Action done) {
    const auto step = [this, dim = _dimFade, alpha = _fullImage.With<CanvasGroup>().Alpha()](float t) {
        const float left = 1 - SmoothStep01(t);
        _dimFade = dim * left;
        _fullImage.Group(alpha * left, false);
    };
    co_await Animate(0.26f, step, TimeBase::Unscaled);
    done();
}

void TutorialView::NudgeCurrentStep() {
    if (_nudge || _animation) return;
    _nudge = StartRoutine(NudgeRoutine(_step.fullImage ? _fullImage : _dialog.Root()));
}

Routine TutorialView::NudgeRoutine(Widget target) {
    const auto step = [target, rest = target->Scale()](float t) {
        target.Scale(t < 1 ? rest * (1 + 0.035f * std::sin(kPi * t)) : rest);
    };
    co_await Animate(0.28f, step, TimeBase::Unscaled);
}

void TutorialView::Hide() {
    GetNode().SetActive(false);
    _step = {};
}

}  // namespace qv
