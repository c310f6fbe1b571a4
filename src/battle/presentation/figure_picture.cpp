/*
 * Builds one quad for each part that the figure reports, cut to the texture window and placed so
 * that the window fills the drawn rectangle.
 */
#include "battle/presentation/figure_picture.h"

#include "base/math.h"
#include "engine/ui/mesh.h"

namespace qv {

void FigurePicture::BuildMesh(Mesh& mesh, Rect rect) const {
    const Rect window = UvRect();
    if (!_parts || window.IsEmpty()) return RawImage::BuildMesh(mesh, rect);
    if (rect.IsEmpty()) return;
    mesh.texture = GetTexture();
    // Units for the whole texture: a window 0.5 wide in a rectangle 100 wide gives 200.
    const Vec2 scale{rect.width / window.width, rect.height / window.height};
    const Vec2 texels = GetTexture().Size();
    const Vec2 windowEnd = window.Max();
    const auto uv = [&](Vec2 texel) {
        return Vec2{Clamp(texel.x / texels.x, window.x, windowEnd.x), Clamp(texel.y / texels.y, window.y, windowEnd.y)};
    };
    // Two parts that meet place their common edge by the very same sums, from its whole texels.
    const auto corner = [&](float u, float v) {
        return Vertex{.position = rect.Min() + (Vec2{u, v} - window.Min()) * scale, .uv = {u, v}};
    };
    for (const Rect& part : _parts()) {
        const Vec2 low = uv(part.Min());
        const Vec2 high = uv(part.Max());
        // A part wholly outside the window has both its ends clamped to the same edge, so it has
        // no area left to draw.
        if (low.x >= high.x || low.y >= high.y) continue;
        mesh.quads.push_back(
            {corner(low.x, low.y), corner(low.x, high.y), corner(high.x, high.y), corner(high.x, low.y)});
    }
}

}  // namespace qv
