// What the chest and currency overlays share.
#pragma once

#include <string_view>

#include "engine/ui/widget.h"

namespace qv::ShopOverlay {

inline constexpr const char* kGlowSprite = "ui/glow";
inline constexpr const char* kGlowOvalSprite = "ui/glow_oval";
inline constexpr Color kOnYellow{0.2f, 0.1f, 0.02f, 1};

// A node over everything on the outermost canvas above `uiRoot`.
Widget Spawn(const Widget& uiRoot, std::string_view name);
// The framed "Panel".
Widget AddPanel(const Widget& parent);
// Where `target` stands, in the units of the overlay's centred children.
Vec2 PositionOf(const Widget& target, const Widget& overlay);

}  // namespace qv::ShopOverlay
