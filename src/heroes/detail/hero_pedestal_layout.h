// Stands a portrait on the pedestal, wherever in its picture the hero's feet are.
#pragma once

#include <optional>

#include "base/geometry.h"

namespace qv::HeroPedestalLayout {

// The pedestal's surface, as a fraction of the stage's height.
inline constexpr float PedestalContactNormalizedY = 0.342f;

bool IsValidGroundAnchor(float normalizedY);
// The height of a picture that keeps its shape inside a rectangle.
float CalculatePreservedDrawHeight(Vec2 portraitRectSize, float spriteAspect);
// `groundAnchorY` is the feet's height in the picture, from its bottom.
std::optional<float> TryCalculateGroundedAnchoredY(Rect portraitRect, float portraitLocalScaleY, Rect parentRect,
                                                   float portraitAnchorY, float spriteAspect, float groundAnchorY);

}  // namespace qv::HeroPedestalLayout
