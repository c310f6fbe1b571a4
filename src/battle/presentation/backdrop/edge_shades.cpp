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

// How a band lies over `node`.
EdgeShades::Over::Band Placed(const Ref<Image>& band, bool fromTop, const Node& node) {
    if (!Shows(band)) return {};
    const Node& shade = band->GetNode();
    return {true, fromTop, ToBand(node, shade), shade.LocalRect(), band->GetColor()};
}

}  // namespace

float EdgeShades::Strength(float depth) {
    constexpr float kHalfway = 0.4f;
    const float d = Clamp01(depth);
    return d < 0.5f ? Lerp(1.0f, kHalfway, d * 2) : Lerp(kHalfway, 0.0f, d * 2 - 1);
}

EdgeShades::Over EdgeShades::On(const Node& node) const {
    Over over;
    over._bands = {Placed(_top, true, node), Placed(_bottom, false, node)};
    return over;
}

// Each band over `color` at `local`: the straight colour moves towards the band's by as much as the band covers, and
// the alpha stays, which is what painting the band over the shape and what lies under it gives the shape's pixels.
Color EdgeShades::Over::At(Vec2 local, Color color) const {
    for (const Band& band : _bands) {
        if (!band.shows) continue;
        const Rect& rect = band.rect;
        const Vec2 at = band.toBand.Apply(local);
        if (rect.height <= 0 || at.x < rect.Left() || at.x > rect.Right()) continue;
        // A corner on an edge, as where a shape is cut along it, may be worked out a rounding outside.
        constexpr float kOnEdge = 1e-4f;
        const float depth = (band.fromTop ? rect.Top() - at.y : at.y - rect.Bottom()) / rect.height;
        if (depth < -kOnEdge || depth > 1 + kOnEdge) continue;
        color = Lerp(color, band.tint, band.tint.a * EdgeShades::Strength(depth)).WithAlpha(color.a);
    }
    return color;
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
    return [shades = *this, node]() -> Graphic::CornerColor {
        if (!node) return {};
        return [over = shades.On(*node)](Vec2 position, Color color) { return over.At(position, color); };
    };
}

}  // namespace qv
