/*
 * Builds the guide's speech box once and then fits it to each step: the texts are set, the box is
 * sized to the message, and only then is it placed. Placement has two stages. The box first goes
 * to the bottom or the top of the screen, whichever suits the target, and is then moved as little
 * as possible to clear the widgets that the step keeps in view. Both stages measure screen
 * rectangles, so they need the final size and scale. The layout chosen last is remembered in _top,
 * which the second stage reads to know where it started.
 */
#include "tutorial/overlay/guide_dialog.h"

#include "base/strings.h"
#include "engine/ui/ui.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/tutorial_assets.h"
#include "ui/common/toast.h"

namespace qv {

using namespace TargetGeometry;

namespace {

constexpr float kWidth = 1180;
constexpr Insets kMessageInsets{340, 84, 70, 44};
constexpr float kSafeAreaMargin = 12;

}  // namespace

void GuideDialog::Build(const Widget& canvas, Owner owner, Action onTap) {
    const TutorialAssets& art = TutorialAssets::Load();
    _root = canvas.Add("Dialog");
    // A message that the screen shows meanwhile, as a locked shortcut's hint, stands clear of the lesson.
    _root.With<ToastKeepOut>();
    _root.Add("Shadow").Stretch({-44, -38, -44, -52}).Sliced("ui/glow_box", kBlack.WithAlpha(0.7f));
    const Widget background = _root.Add("FrameBg").Stretch(8).Sliced(art.frameBg, Color::Hex(0x1C1533)).CatchTaps();
    _root.Button(owner, std::move(onTap)).TintTarget(background);
    if (!art.frameDecoLine.empty()) _root.Add("FrameDecoLine").Stretch().Sliced(art.frameDecoLine);
    if (!art.frameBorder.empty()) _root.Add("FrameBorder").Stretch().Sliced(art.frameBorder);
    const Widget gem = _root.Add("TopGemGold").Place({0.5f, 1}, {38, 38}, {0, -8}).Rotation(45);
    gem.Image({0.86f, 0.67f, 0.26f, 1}).Add("TopGemBlue").Stretch(6).Image({0.22f, 0.47f, 0.96f, 1});

    _portrait = _root.Add("Portrait").Icon(Sprite());
    _message = _root.Add("Message")
                   .Stretch(kMessageInsets)
                   .Text("", {.size = 38, .align = Align::Left, .font = art.bodyFont, .minSize = 28, .lineSpacing = 4});
    _name = _root.Add("Name")
                .Anchors({0, 1}, {1, 1})
                .Offsets({kMessageInsets.left, -88}, {-50, -32})
                .Text("", {.size = 42,
                           .color = {1, 0.89f, 0.45f, 1},
                           .align = Align::Left,
                           .font = OrElse(art.titleFont, art.bodyFont),
                           .spacing = 2});
    _hint = _root.Add("Hint")
                .BottomRight({60, 52}, {-34, 26})
                .Text("▼", {.size = 34, .color = {0.92f, 0.86f, 0.52f, 0.95f}, .font = art.bodyFont});
}

// An empty portrait is hidden, which also takes it out of the rectangle that placement keeps clear
// of the target.
void GuideDialog::SetPortrait(const Sprite& portrait) { _portrait.Icon(portrait).Active(static_cast<bool>(portrait)); }

// A step with a picture hides the box and returns early, leaving the previous texts and position
// in place. Otherwise the order matters: the message is set before the box is measured from it,
// and the box is sized before it is placed.
void GuideDialog::Show(const TutorialStep& step, std::string_view speakerName) {
    _root.Active(!step.fullImage);
    if (step.fullImage) return;
    // A scale of 0.01 or less counts as unset and gives 1. Others are held in range: 0.5 becomes
    // 0.65, and 2 becomes 1.25.
    _root.Scale(step.dialogScale > 0.01f ? Clamp(step.dialogScale, 0.65f, 1.25f) : 1);
    _message->SetText(step.message);
    _name->SetText(ToUpper(speakerName));
    // The arrow invites a tap, so it is hidden on a step that waits for a named action.
    _hint.Active(step.advanceOnAction.empty());
    ResizeDialogToContent();
    Place(step);
}

void GuideDialog::Place(const TutorialStep& step) {
    // A required button takes precedence over the highlight. With neither, the target is empty and
    // the box has nothing to avoid in the first stage.
    const Widget target = step.requiredButton ? Widget(step.requiredButton) : step.highlight;
    PositionDialogAvoidingHighlight(target, step.dialogOffsetCanvas);
    KeepInView(step.keepInView, target);
}

bool GuideDialog::Covers(Rect screenRect) const {
    return RectOverlapArea(GetDialogVisualScreenRect(), screenRect) > kNegligibleOverlap;
}

void GuideDialog::ResizeDialogToContent() {
    const Vec2 margins = kMessageInsets.Total();
    // The height is measured at the width left between the insets, because wrapping depends on it.
    // The box then stays between 240 and 480 high: a sum of 200 gives 240, and one of 600 gives
    // 480.
    const float textHeight = _message->PreferredSize(_message->GetText(), kWidth - margins.x).y;
    _root.Size({kWidth, Clamp(textHeight + margins.y + 12, 240.0f, 480.0f)});
}

void GuideDialog::PositionDialogAvoidingHighlight(const Widget& target, Vec2 offset) {
    Layout::Update();
    const Rect allowed = Screen::SafeArea().Expanded(-kSafeAreaMargin);
    const Rect avoid = target ? target->WorldRect().Expanded(kTargetMargin) : Rect();
    // Measuring has a side effect: the dialog is left in the layout that was tried.
    const auto overlapAt = [&](bool top) {
        ApplyDialogPlacement(top);
        return RectOverlapArea(GetDialogVisualScreenRect(), avoid);
    };
    // The second move has the last word, so staying within the allowed area outranks staying clear
    // of the target.
    const auto settle = [&] {
        TranslateDialogByScreenDelta(MoveClearOf(GetDialogVisualScreenRect(), avoid, allowed));
        TranslateDialogByScreenDelta(MoveInto(GetDialogVisualScreenRect(), allowed));
    };

    // Screen y grows upwards, so a target centred in the lowest 40 percent sends the box to the
    // top. On a screen 1080 high that means a centre below 432.
    const bool top = target && avoid.Center().y < 0.4f * Screen::Height();
    const float overlap = overlapAt(top);
    // The opposite layout is tried only if the first overlaps. It is kept unless it is worse, in
    // which case the first is applied again.
    if (overlap > kNegligibleOverlap && overlapAt(!top) > overlap) ApplyDialogPlacement(top);
    settle();
    // The step's offset may push the box back over the target or past the edge, so the box is
    // settled a second time.
    if (offset == Vec2()) return;
    _root.Position(_root->Position() + offset);
    settle();
}

// The nearest place clear of the target and of every one of `widgets`, with the portrait above the box as placed,
// else inside it, as at the top of the screen. Where nowhere is clear of them all, the last of them give way first,
// one by one; where nothing but the target is left, the placement above stands.
void GuideDialog::KeepInView(const std::vector<Widget>& widgets, const Widget& target) {
    std::vector<Rect> keepClear;
    // The target goes in first because rectangles are dropped from the end, so it is never given
    // up.
    if (IsLive(target)) keepClear.push_back(target->WorldRect());
    const size_t fixed = keepClear.size();
    for (const Widget& widget : widgets) {
        if (IsLive(widget)) keepClear.push_back(widget->WorldRect());
    }
    const Rect allowed = Screen::SafeArea().Expanded(-kSafeAreaMargin);
    const bool placedTop = _top;
    // Changing layout also moves the box to that layout's own position. Putting the centre back
    // lets both layouts search from the same place, so that the move found stays short.
    const Vec2 centre = _root->WorldRect().Center();
    const auto placeAt = [&](bool top) {
        if (top == _top) return;
        ApplyDialogPlacement(top);
        Layout::Update();
        TranslateDialogByScreenDelta(centre - _root->WorldRect().Center());
    };
    // A box placed at the top tries only that layout. One placed at the bottom tries its own
    // layout first, then the one with the portrait inside.
    const int placements = placedTop ? 1 : 2;
    // With a live target and three widgets, the tries keep 4, 3 and then 2 rectangles. The loop
    // ends before the target would stand alone.
    for (size_t kept = keepClear.size(); kept > fixed; --kept) {
        for (int placement = 0; placement < placements; ++placement) {
            placeAt(placement == 1 || placedTop);
            const std::span<const Rect> these(keepClear.data(), kept);
            if (const auto move = NearestMoveClearOfAll(GetDialogVisualScreenRect(), these, allowed)) {
                TranslateDialogByScreenDelta(*move);
                return;
            }
        }
    }
    // The last failed try may have left the other layout in force, so the original one and its
    // centre are restored.
    placeAt(placedTop);
}

// Both layouts keep the box's size. At the bottom the portrait is 350 high, more than the lowest
// box height of 240, so it can stick out; at the top it shrinks to 210 and fits inside.
void GuideDialog::ApplyDialogPlacement(bool top) {
    _top = top;
    if (top) {
        _root.Top(_root->SizeDelta(), {0, -204});
        _portrait.Place({0, 0.5f}, {210, 210}, {130, 0});
    } else {
        _root.Bottom(_root->SizeDelta(), {0, 90});
        _portrait.BottomLeft({350, 350}, {0, 8});
    }
}

Rect GuideDialog::GetDialogVisualScreenRect() const {
    return _portrait->IsActive() ? _root->WorldRect().Union(_portrait->WorldRect()) : _root->WorldRect();
}

void GuideDialog::TranslateDialogByScreenDelta(Vec2 pixels) {
    if (pixels != Vec2()) _root->SetWorldPosition(_root->WorldPosition() + pixels);
}

}  // namespace qv
