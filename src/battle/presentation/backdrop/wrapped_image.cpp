/*
 * Splits the window at whole texture coordinates and adds one quad for each tile it touches.
 */
#include "battle/presentation/backdrop/wrapped_image.h"

#include <cmath>

#include "engine/ui/mesh.h"

namespace qv {

void WrappedImage::BuildMesh(Mesh& mesh, Rect rect) const {
    const Rect window = UvRect();
    // An empty window would make the scale below divide by zero.
    if (window.IsEmpty()) return;
    mesh.texture = GetTexture();
    const Vec2 scale{rect.width / window.width, rect.height / window.height};
    const auto place = [&](Vec2 uv) { return rect.Min() + (uv - window.Min()) * scale; };
    // Whole tiles are counted in integers: a float stops growing by one past 2^24.
    for (int row = static_cast<int>(std::floor(window.Bottom())); row < window.Top(); ++row) {
        for (int column = static_cast<int>(std::floor(window.Left())); column < window.Right(); ++column) {
            const auto x = static_cast<float>(column), y = static_cast<float>(row);
            // A window from -0.25 to 1.5 touches columns -1, 0 and 1. In column -1 the piece is
            // 0.25 wide and reads the texture from 0.75 to 1.
            const Rect tile = window.Intersection({x, y, 1, 1});
            mesh.Add(Rect::FromMinMax(place(tile.Min()), place(tile.Max())),
                     {tile.x - x, tile.y - y, tile.width, tile.height});
        }
    }
}

}  // namespace qv
