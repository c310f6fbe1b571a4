/*
 * Builds the text styles, ribbon and buttons that the dialog's views share, and the swell of a
 * button. Fonts come from SweepDialogAssets at each call, so nothing is kept here.
 */
#include "prep/sweep/sweep_style.h"

#include <cmath>

#include "base/math.h"
#include "base/time.h"
#include "ui/common/popup_frame.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv::SweepStyle {

// Starts from Body, so a change to the shrinking or wrapping there reaches titles too.
TextStyle Title(float size, Color color, Align align) {
    TextStyle style = Body(size, color, align);
    style.font = SweepDialogAssets::Load().titleFont;
    style.spacing = 0;
    return style;
}

// Text may shrink to two fifths of its size: 20 goes down to 8, and 120 to 48.
TextStyle Body(float size, Color color, Align align) {
    return {.size = size,
            .color = color,
            .align = align,
            .font = SweepDialogAssets::Load().bodyFont,
            .minSize = size / 2.5f,
            .wrap = false,
            .spacing = 2};
}

// The title band of the game's one frame, whose purple ribbon and cream letters every popup wears.
Widget MakeRibbon(const Widget& view, std::string_view name, std::string_view text) {
    const SweepDialogAssets& art = SweepDialogAssets::Load();
    const Widget ribbon =
        view.Add(name)
            .Place({0.5f, 1}, {760, 132}, {0, -16})
            .Sliced(PopupFrame::kRibbonSprite)
            .Label(text,
                   {.size = 58, .bold = true, .color = PopupFrame::kTitleColor, .font = art.bannerFont, .spacing = 2},
                   {0, 0, 0, 20});
    ribbon["Label"].Shadow(PopupFrame::kTitleShadow, {0, -3});
    return ribbon;
}

Widget MakeButton(const Widget& view, std::string_view name, std::string_view label, float x, float width,
                  const std::string& face) {
    const Widget button = view.Add(name).Place({0.5f, 0}, {width, 110}, {x, 96}).Sliced(face).Button();
    button.Tints({.highlighted = {1, 0.95f, 0.85f},
                  .pressed = {0.72f, 0.72f, 0.78f},
                  .disabled = {0.45f, 0.45f, 0.5f, 0.55f},
                  .fadeSeconds = 0.08f});
    button.Label(label, Title(38, TextPrimary), {16, 0, 16, 8})["Label"].Shadow(kBlack.WithAlpha(0.45f));
    return button;
}

// Sets the scale for this moment alone, so the caller repeats it each frame. With an amount of
// 0.02 and a period of 1.4, it is 1.02 at 0.35 seconds and 0.98 at 1.05. `period` must not be
// zero.
void Pulse(const Widget& widget, float amount, float period) {
    widget.Scale(1 + amount * std::sin(kTau * Wrap(Time::UnscaledNow(), period) / period));
}

}  // namespace qv::SweepStyle
