// The palette of the sweep dialog, and the elements that its two views have in common.
#pragma once

#include "engine/ui/widget.h"

namespace qv::SweepStyle {

inline constexpr Color TextPrimary = kWhite;
inline constexpr Color TextMuted{0.71f, 0.62f, 0.86f};
inline constexpr Color TextLabel{0.62f, 0.55f, 0.8f};
inline constexpr Color Gold{1, 0.83f, 0.38f};
inline constexpr Color GoldHi{1, 0.7f, 0.18f};
inline constexpr Color GoodGreen{0.43f, 0.9f, 0.45f};
inline constexpr Color SoftBlue{0.52f, 0.75f, 0.92f};
inline constexpr Color CharcoalIn{0.1f, 0.07f, 0.18f};
inline constexpr Color BrownInk{0.17f, 0.08f, 0.02f};

// Both are one line, which shrinks to fit.
TextStyle Title(float size, Color color, Align align = Align::Center);
TextStyle Body(float size, Color color, Align align = Align::Center);

Widget MakeRibbon(const Widget& view, std::string_view name, std::string_view text);
// `x` is the button's offset from the middle of the view's bottom edge.
Widget MakeButton(const Widget& view, std::string_view name, std::string_view label, float x, float width,
                  const std::string& face);
// Swells the widget gently, by `amount`, once in every `period` seconds.
void Pulse(const Widget& widget, float amount, float period);

}  // namespace qv::SweepStyle
