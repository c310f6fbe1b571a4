/*
 * Finds where a portrait must sit so that a chosen height in its picture meets the pedestal: first
 * the height at which the picture is drawn, then the position. Zero and nullopt mean that the
 * input gives no usable answer, and the choice of a fallback is left to the caller.
 */
#include "heroes/detail/hero_pedestal_layout.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"

namespace qv::HeroPedestalLayout {
namespace {

constexpr float kSmallest = 0.001f;

}  // namespace

// NaN fails both comparisons, so it is refused too.
bool IsValidGroundAnchor(float normalizedY) { return normalizedY >= 0 && normalizedY <= 1; }

float CalculatePreservedDrawHeight(Vec2 portraitRectSize, float spriteAspect) {
    const float width = std::abs(portraitRectSize.x);
    const float height = std::abs(portraitRectSize.y);
    // Also keeps the division below away from a zero aspect.
    if (std::min({spriteAspect, width, height}) <= kSmallest) return 0;
    return std::min(height, width / spriteAspect);
}

std::optional<float> TryCalculateGroundedAnchoredY(Rect portraitRect, float portraitLocalScaleY, Rect parentRect,
                                                   float portraitAnchorY, float spriteAspect, float groundAnchorY) {
    const float drawnHeight = CalculatePreservedDrawHeight(portraitRect.Size(), spriteAspect);
    const Vec2 parent = parentRect.Size();
    if (!IsValidGroundAnchor(groundAnchorY) || std::min({parent.x, parent.y, drawnHeight}) <= kSmallest)
        return std::nullopt;
    // With a centre of 0, an anchor of 0.1 and a drawn height of 200, the feet are at -80,
    // measured from the portrait's pivot before scaling.
    const float ground = portraitRect.Center().y + (groundAnchorY - 0.5f) * drawnHeight;
    const float y = parent.y * (PedestalContactNormalizedY - Clamp01(portraitAnchorY)) - ground * portraitLocalScaleY;
    return std::isfinite(y) ? std::optional(y) : std::nullopt;
}

}  // namespace qv::HeroPedestalLayout
