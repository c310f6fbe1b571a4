#include "battle/presentation/backdrop/edge_shades.h"

#include "base/math.h"
#include "engine/scene/node.h"
#include "engine/ui/image.h"

namespace qv {
namespace {

bool Shows(const Ref<Image>& band) { return band && band->IsEnabled() && band->GetNode().IsActiveInHierarchy(); }

// From the node's units to those of `ancestor`, by the placements in between alone: a shake moves the canvas, and
// what a kept picture holds must not change by a rounding with it.
Transform2D Within(const Node& node, const Node* ancestor) {
    Transform2D transform;
    for (const Node* up = &node; up && up != ancestor; up = up->Parent())
        transform = Transform2D::From(up->LocalPosition(), up->Rotation(), up->Scale()) * transform;
    return transform;
}

// From `node`'s units to the band's.
Transform2D ToBand(const Node& node, const Node& band) {
    const Node* common = node.Parent();
    while (common && !band.IsWithin(*common)) common = common->Parent();
    return Within(band, common).Inverse() * Within(node, common);
}

// A band over `color` at `local` of `node`: the straight colour moves towards the band's by as much as the band
// covers, and the alpha stays, which is what painting the band over the shape and what lies under it gives the
// shape's pixels.
Color Shaded(const Ref<Image>& band, bool fromTop, const Node& node, Vec2 local, Color color) {
    if (!Shows(band)) return color;
    const Node& shade = band->GetNode();
    const Rect rect = shade.LocalRect();
    const Vec2 at = ToBand(node, shade).Apply(local);
    if (rect.height <= 0 || at.x < rect.Left() || at.x > rect.Right()) return color;
    // A corner on an edge, as where a shape is cut along it, may be worked out a rounding outside.
    constexpr float kOnEdge = 1e-4f;
    const float depth = (fromTop ? rect.Top() - at.y : at.y - rect.Bottom()) / rect.height;
    if (depth < -kOnEdge || depth > 1 + kOnEdge) return color;
    const Color tint = band->GetColor();
    const float strength = tint.a * EdgeShades::Strength(depth);
    return Lerp(color, tint, strength).WithAlpha(color.a);
}

}  // namespace

float EdgeShades::Strength(float depth) {
    constexpr float kHalfway = 0.4f;
    const float d = Clamp01(depth);
    return d < 0.5f ? Lerp(1.0f, kHalfway, d * 2) : Lerp(kHalfway, 0.0f, d * 2 - 1);
}

Color EdgeShades::ShadedAt(const Node& node, Vec2 local, Color color) const {
    // In the order they are painted.
    return Shaded(_bottom, false, node, local, Shaded(_top, true, node, local, color));
}

std::vector<EdgeShades::Line> EdgeShades::Bends(const Node& node) const {
    std::vector<Line> lines;
    for (const Ref<Image>& band : {_top, _bottom}) {
        if (!Shows(band)) continue;
        const Node& shade = band->GetNode();
        const Rect rect = shade.LocalRect();
        const Transform2D toNode = ToBand(node, shade).Inverse();
        for (const float y : {rect.Bottom(), rect.Center().y, rect.Top()}) {
            const Vec2 on = toNode.Apply({rect.Left(), y});
            lines.push_back({on, toNode.Apply({rect.Right(), y}) - on});
        }
    }
    return lines;
}

Graphic::CornerTint EdgeShades::Under(Ref<Node> node) const {
    return [shades = *this, node](Vec2 position, Color color) {
        return node ? shades.ShadedAt(*node, position, color) : color;
    };
}

}  // namespace qv
