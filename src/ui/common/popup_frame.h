// The game's one popup frame: the ornate purple and gold panel, its title on a purple ribbon across the top, and the
// round close button in the corner. A popup built in code dresses its panel with these, whatever it holds.
#pragma once

#include <string_view>

#include "base/event.h"
#include "engine/ui/widget.h"

namespace qv::PopupFrame {

inline constexpr const char* kPanelSprite = "ui/popup";
inline constexpr const char* kRibbonSprite = "ui/ribbon_purple";
inline constexpr const char* kCloseSprite = "ui/button_close";
inline constexpr Color kTitleColor{1, 0.937f, 0.769f, 1};
inline constexpr Color kTitleShadow{0.102f, 0.063f, 0.149f, 1};

// Paints the panel as the frame, untinted, and lets no tap through it.
Widget Dress(const Widget& panel);
// The ribbon "TitleBand", `width` wide, over the panel's top edge, and the title's text on it, which it gives back.
Widget TitleBand(const Widget& panel, std::string_view title, float width = 620);
// The round close button "Close", `size` across, with its middle `inset` from the panel's top right corner.
Widget CloseButton(const Widget& panel, Action onClose, float size = 84, float inset = 52);

}  // namespace qv::PopupFrame
