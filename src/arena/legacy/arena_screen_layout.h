// Where the older arena hub puts its panels, rows and texts for the screen size and safe area at hand.
#pragma once

#include "engine/ui/widget.h"

namespace qv::legacy {

struct ArenaSafeInsets {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

namespace ArenaScreenLayout {

// Each sets anchor and pivot to the named point; the right-anchored ones take x inwards from the right edge.
void PlaceTopCenter(const Widget& element, Vec2 position, Vec2 size);
void PlaceTopLeft(const Widget& element, Vec2 position, Vec2 size);
void PlaceTopRight(const Widget& element, Vec2 position, Vec2 size);
void PlaceLeftMiddle(const Widget& element, Vec2 position, Vec2 size);
void PlaceRightMiddle(const Widget& element, Vec2 position, Vec2 size);
void PlaceBottomLeft(const Widget& element, Vec2 position, Vec2 size);
void PlaceBottomCenter(const Widget& element, Vec2 position, Vec2 size);
void PlaceBottomRight(const Widget& element, Vec2 position, Vec2 size);

// A notch or rounded corner gets 14 units of air; less than half a unit is none.
float PadSafeInset(float value);
// The safe area's margins in the units of a canvas of that size, for a screen of that many pixels.
ArenaSafeInsets GetSafeInsets(Vec2 canvasSize, Rect safeArea, Vec2 screenPixels);

}  // namespace ArenaScreenLayout
}  // namespace qv::legacy
