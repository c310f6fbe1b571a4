#include <cmath>

#include "engine/ui/ui.h"
#include "tutorial/overlay/spotlight_dim.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/overlay/tutorial_view.h"

namespace qv {

using namespace TargetGeometry;

namespace {

// The ring's gentle pulse and the hand's bob move less than a pixel in a fifteenth of a second.
constexpr float kRingRate = 15;
// Through the slow turns of its pulse the ring keeps its size until a corner would move this many pixels.
constexpr float kRingVisibleStep = 1;

// From the ring sprite's edge to its line.
constexpr float FocusRingInset = 42;
constexpr int kRingPixels = 256;

}  // namespace

// A bright rounded square with a glow outside and a faint fill inside. Every channel is truncated to a byte.
Color TutorialView::FocusRingPixel(int x, int y) {
    const float dx = std::abs(x + 0.5f - kRingPixels / 2.0f) - 52;
    const float dy = std::abs(y + 0.5f - kRingPixels / 2.0f) - 52;
    const float distance =
        std::min(std::max(dx, dy), 0.0f) + Vec2(std::max(dx, 0.0f), std::max(dy, 0.0f)).Length() - 34;
    const float line = Clamp01((std::abs(distance) - 4.5f) / -1.6f + 1);
    const float glow = distance > 0 ? 0.6f * std::exp(-distance / 13) : 0;
    const float fill = distance < 0 ? 0.15f * Clamp01(distance / 30 + 1) : 0;
    return Color::Bytes(250, std::min(245, TruncateToInt(178 + 70 * line)),
                        std::min(255, TruncateToInt(40 + 150 * line)),
                        TruncateToInt(255 * Clamp01(line + glow + fill)));
}

namespace {

std::optional<Rect> UnionOf(const std::vector<Widget>& targets) {
    std::optional<Rect> all;
    for (const Widget& target : targets) {
        const Rect rect = target ? target->WorldRect() : Rect();
        if (rect.width > 0 || rect.height > 0) all = all ? all->Union(rect) : rect;
    }
    return all;
}

void Cover(const Widget& widget, Rect canvasRect) { widget.Centered(canvasRect.Size(), canvasRect.Center()); }

}  // namespace

float TutorialView::MotionClock(float rate) { return std::floor(Time::UnscaledNow() * rate) / rate; }

Sprite TutorialView::GetFocusRingSprite() {
    constexpr float kBorder = 2 * FocusRingInset;
    return Sprite::Generate(kRingPixels, kRingPixels, FocusRingPixel,
                            {.name = "TutorialFocusRing", .border = {kBorder, kBorder, kBorder, kBorder}});
}

std::vector<std::array<std::uint8_t, 4>> TutorialView::FocusRingAcross() {
    std::vector<std::array<std::uint8_t, 4>> texels(kRingPixels);
    for (int y = 0; y < kRingPixels; ++y) {
        const Color color = FocusRingPixel(kRingPixels / 2, y);
        const auto byte = [](float channel) { return static_cast<unsigned>(std::lround(Clamp01(channel) * 255)); };
        const unsigned alpha = byte(color.a);
        const auto times = [&](float channel) {
            return static_cast<std::uint8_t>((byte(channel) * alpha + 127) / 255);
        };
        texels[y] = {times(color.r), times(color.g), times(color.b), static_cast<std::uint8_t>(alpha)};
    }
    return texels;
}

// The ring and the hand are drawn only round a target that is there: one that has gone leaves nothing to point at.
void TutorialView::FollowTarget() {
    const bool there = IsLive(_step.highlight);
    _focus.Active(there);
    _hand.Active(there && !_step.subtleHighlight);
    if (!there) return;
    const float now = MotionClock(kRingRate);
    const Rect onScreen = _step.highlight->WorldRect();
    const Rect target = ToCanvas(this, onScreen);
    const Vec2 centre = target.Center() + _step.targetOffsetCanvas;

    Vec2 ringSize{_step.highlightSize, _step.highlightSize};
    Vec2 hand{70, -100};
    float largeness = 0;
    if (onScreen.width > 1 || onScreen.height > 1) {
        largeness = InverseLerp(180, 420, std::max(target.width, target.height));
        const float margin = 2 * FocusRingInset + 20 - 8 * largeness;
        ringSize = target.Size() + Vec2(margin, margin);
        // The hand's centre sits on the target's bottom-right corner.
        hand = {target.width / 2 - 4, -target.height / 2 - 4};
    }
    const float pixelsPerUnit = target.width > 1 ? onScreen.width / target.width : 1;
    const float pulse = RingPulse(now, std::max(ringSize.x, ringSize.y) / 2 * pixelsPerUnit);
    _focus.Centered(ringSize * pulse, centre).Tint(kWhite.WithAlpha(1 - 0.2f * largeness));
    // The hand bobs up and down a little.
    const Vec2 bob{0, 6 * 0.04f * std::sin(4 * now)};
    _hand.Position(centre + hand + _step.handOffsetCanvas + bob);
}

// The emphasised pulse is quick and wide, so it moves every frame; the gentle one only by visible steps, for a ring
// whose corners lie `reach` pixels from its centre.
float TutorialView::RingPulse(float now, float reach) {
    if (_step.emphasizedHighlight) return 1.03f + 0.09f * std::sin(5.4f * Time::UnscaledNow());
    const float pulse = 1 + 0.02f * std::sin(2.6f * now);
    if (std::abs(pulse - _shownPulse) * reach >= kRingVisibleStep) _shownPulse = pulse;
    return _shownPulse;
}

void TutorialView::SpotlightFollow() {
    const std::optional<Rect> wanted = _dimAlpha > 0 ? UnionOf(_step.spotlightTargets) : std::nullopt;
    for (size_t i = 0; i + 1 < _spotPanels.size(); ++i) _spotPanels[i].Active(wanted.has_value());
    _spotPanels.back().Active(wanted && _step.advanceOnAction.empty());
    if (!wanted) {
        _hole.reset();
        _dim->SetHole(std::nullopt);
        return;
    }
    const Rect from = _hole.value_or(*wanted);
    const float glide = 1 - std::exp(-16 * Time::UnscaledDelta());
    _hole = Rect::FromMinMax(Lerp(from.Min(), wanted->Min(), glide), Lerp(from.Max(), wanted->Max(), glide));

    const Rect hole = ToCanvas(this, *_hole);
    const Rect lit = hole.Expanded(26);
    const float breath = std::sin(3.4f * MotionClock());
    _dim->SetHole(SpotlightDim::Hole{lit, 0.3f * std::min(lit.width, lit.height) + 2 * breath, 34 + 6 * breath});

    const Rect opening = hole.Expanded(20);
    const std::array<Rect, 4> sides = Surround(opening, GetNode().LocalRect());
    for (size_t i = 0; i < sides.size(); ++i) Cover(_spotPanels[i], sides[i]);
    Cover(_spotPanels.back(), opening);
}

void TutorialView::FollowRequiredButton() {
    const bool waits = !_step.advanceOnAction.empty() || !_step.alsoAdvanceOnAction.empty();
    const std::optional<Rect> reachable = waits ? TryGetReachableButtonScreenRect(_step.requiredButton) : std::nullopt;
    _requiredButtonProxy.Active(reachable.has_value());
    if (reachable) Cover(_requiredButtonProxy, ToCanvas(this, *reachable));
}

// The step advances only when the button's own handler reports the awaited action.
void TutorialView::OnRequiredButtonProxyTap() {
    const Ref<Button> button = _step.requiredButton;
    if (TryGetReachableButtonScreenRect(button)) {
        button->Click();
    } else {
        NudgeCurrentStep();
    }
}

}  // namespace qv
