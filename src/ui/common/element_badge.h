// Element gems for cards and portraits, and the badge that tells which heroes counter a boss.
#pragma once

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv::ElementBadge {

inline constexpr float SizeCard = 22;
inline constexpr float SizeDetail = 30;

// Absent for the neutral group.
Sprite GetGemSprite(Element element);
Element GroupToRepresentativeElement(ElementGroup group);

// "ElementGem", on top of its siblings; false when the element has no gem. A tappable gem opens the element popup.
Widget Attach(const Widget& parent, Element element, float size, Vec2 anchoredPos, Vec2 anchor, bool tappable = false);
// In the parent's top-left corner.
Widget AttachCorner(const Widget& parent, Element element, float size, bool tappable = false);
// False when nothing counters the boss. The caller gives it its size and place.
Widget BuildWeaknessBadge(const Widget& parent, Element bossElement);

}  // namespace qv::ElementBadge
