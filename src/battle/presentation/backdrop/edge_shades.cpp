#include "battle/presentation/backdrop/edge_shades.h"

#include "base/math.h"
#include "engine/scene/node.h"
#include "engine/ui/image.h"

namespace qv {
namespace {

// A band over `color` at `world`: the straight colour moves towards the band's by as much as the band covers, and the
// alpha stays, which is what painting the band over the shape and what lies under it gives the shape's pixels.
Color Shaded(const Ref<Image>& band, bool fromTop, Vec2 world, Color color) {
    if (!band || !band->IsEnabled() || !band->GetNode().IsActiveInHierarchy()) return color;
    const Node& node = band->GetNode();
    const Rect rect = node.LocalRect();
    const Vec2 local = node.WorldToLocal(world);
    if (rect.height <= 0 || local.x < rect.Left() || local.x > rect.Right()) return color;
    const float depth = (fromTop ? rect.Top() - local.y : local.y - rect.Bottom()) / rect.height;
    if (depth < 0 || depth > 1) return color;
    const Color shade = band->GetColor();
    const float strength = shade.a * EdgeShades::Strength(depth);
    return Lerp(color, shade, strength).WithAlpha(color.a);
}

}  // namespace

float EdgeShades::Strength(float depth) {
    constexpr float kHalfway = 0.4f;
    const float d = Clamp01(depth);
    return d < 0.5f ? Lerp(1.0f, kHalfway, d * 2) : Lerp(kHalfway, 0.0f, d * 2 - 1);
}

Color EdgeShades::ShadedAt(Vec2 world, Color color) const {
    // In the order they are painted.
    return Shaded(_bottom, false, world, Shaded(_top, true, world, color));
}

Graphic::CornerTint EdgeShades::Under(Ref<Node> node) const {
    return [shades = *this, node](Vec2 position, Color color) {
        return node ? shades.ShadedAt(node->LocalToWorld(position), color) : color;
    };
}

}  // namespace qv
