/*
 * Checks first whether rings can stand in for the picture, then adds them to the draw list as one
 * transformed quad.
 */
#include "engine/ui/soft_shape.h"

#include <algorithm>

namespace qv {

bool DrawSoftRings(const Graphic& graphic, const DrawContext& context, Rect rect, const SoftRings& shape,
                   float leastPixels) {
    if (rect.IsEmpty() || graphic.Gradient() || graphic.HasCornerTint() || !context.effects.empty()) return false;
    // Sides are measured after the transform, so scale counts and rotation does not.
    const Vec2 across = context.transform.ApplyToVector({rect.width, 0});
    const Vec2 up = context.transform.ApplyToVector({0, rect.height});
    if (std::min(across.Length(), up.Length()) < leastPixels) return false;
    const Color color = graphic.GetColor() * context.tint;
    // Nothing to see, yet handled: false would ask the caller for the picture.
    if (color.a <= 0) return true;
    const Quad quad = MakeQuad(context.transform, rect, {0, 0, 1, 1}, color);
    AddSoftRings(context.list, quad, shape, graphic.IsAdditive() ? Blend::Additive : Blend::Normal);
    return true;
}

}  // namespace qv
