/*
 * Shows one shared tooltip for several elements. A trigger keeps its own text and hold timer and
 * calls ShowTooltip and HideTooltip, which run their fades under one handle, so a new fade
 * replaces the last.
 */
#include "prep/sweep/sweep_tooltip.h"

#include "engine/ui/ui.h"
#include "platform/device.h"
#include "prep/sweep/sweep_style.h"

namespace qv {
namespace {

using namespace SweepStyle;

constexpr Vec2 kSize{600, 220};
// From the element's top edge to the tooltip's middle: with half of the 220 height taken off, a
// gap of 20 is left.
constexpr float kLift = 130;
constexpr float kScreenMargin = 20;
constexpr float kFadeSeconds = 0.12f;

}  // namespace

SweepTooltip& SweepTooltip::BuildTooltip(const Widget& surface) {
    const Widget tooltip = surface.Add("Tooltip").Centered(kSize).Hidden().Sliced("ui/panel_gold").Group(0, false);
    tooltip.Shadow(kBlack.WithAlpha(0.5f), {0, -8});
    tooltip.Add("Icon").Left({112, 112}, {24, 0});
    tooltip.Add("Title").Stretch({156, 18, 24, 154}).Text("", Title(34, TextPrimary, Align::Left));
    TextStyle body = Body(23, TextMuted, Align::TopLeft);
    body.wrap = true;
    body.spacing = 0;
    tooltip.Add("Body").Stretch({156, 72, 24, 16}).Text("", body);
    return tooltip.With<SweepTooltip>();
}

void SweepTooltip::AttachTooltip(const Widget& element, SweepTip tip) {
    SweepTooltipTrigger& trigger = element.CatchTaps().With<SweepTooltipTrigger>();
    trigger.tip = std::move(tip);
    trigger.tooltip = this;
}

void SweepTooltip::ShowTooltip(const SweepTip& tip, const Widget& element) {
    const Widget self = Widget(this).Active(true).ToFront();
    self["Title"].SetText(tip.title);
    self["Body"].SetText(tip.body);
    self["Icon"].Icon(tip.icon);
    PlaceAbove(element);
    RestartRoutine(_fade, FadeTooltip(1));
}

void SweepTooltip::HideTooltip() { RestartRoutine(_fade, FadeTooltip(0)); }

// A tooltip switched off in mid-fade would otherwise start its next fade from a leftover alpha.
void SweepTooltip::OnDisable() {
    if (const Ref<CanvasGroup> group = Widget(this)) group->SetAlpha(0);
}

// Keeps the whole tooltip on the surface. At 1920 by 1080, reach is 640 by 410, so an element at x
// 800 gets its tooltip at 640, whose right edge at 940 is 20 short of the surface's.
void SweepTooltip::PlaceAbove(const Widget& element) {
    const Node& surface = *GetNode().Parent();
    const Rect rect = element->WorldRect();
    const Vec2 wanted = surface.WorldToLocal({rect.Center().x, rect.Max().y}) + Vec2{0, kLift};
    const Vec2 reach = (surface.Size() - kSize) * 0.5f - Vec2{kScreenMargin, kScreenMargin};
    GetNode().SetLocalPosition({Clamp(wanted.x, -reach.x, reach.x), Clamp(wanted.y, -reach.y, reach.y)});
}

// Starts from the present alpha, so turning back halfway does not jump.
Routine SweepTooltip::FadeTooltip(float alpha) {
    const Ref<CanvasGroup> group = Widget(this);
    const float from = group->Alpha();
    co_await Animate(kFadeSeconds, [=](float p) { group->SetAlpha(Lerp(from, alpha, p)); }, TimeBase::Unscaled);
    if (alpha == 0) Widget(this).Hidden();
}

void SweepTooltipTrigger::OnPointerEnter(const PointerEvent&) {
    if (!Device::Facts().IsMobile()) ShowNow();
}

Routine SweepTooltipTrigger::Hold() {
    co_await RealSeconds(holdDelay);
    ShowNow();
}

void SweepTooltipTrigger::ShowNow() {
    if (!std::exchange(_shown, true) && tooltip) tooltip->ShowTooltip(tip, this);
}

// Release, exit and disabling can all lead here, so it hides only what this trigger has shown;
// otherwise it could close another element's tooltip.
void SweepTooltipTrigger::Cancel() {
    _holdRoutine.Stop();
    if (std::exchange(_shown, false) && tooltip) tooltip->HideTooltip();
}

}  // namespace qv
