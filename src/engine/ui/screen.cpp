/*
 * Holds the surface's size and safe area for the whole program.
 */
#include "engine/ui/screen.h"

#include <algorithm>

namespace qv {
namespace {

Vec2 screenSize{1920, 1080};
Rect safeArea;

}  // namespace

Vec2 Screen::Size() { return screenSize; }
// Cut on reading, since the size may change after the area is set.
Rect Screen::SafeArea() { return safeArea.IsEmpty() ? Bounds() : safeArea.Intersection(Bounds()); }
void Screen::SetSize(Vec2 pixels) { screenSize = {std::max(1.0f, pixels.x), std::max(1.0f, pixels.y)}; }
void Screen::SetSafeArea(Rect pixels) { safeArea = pixels; }

}  // namespace qv
