#include "battle/presentation/backdrop/wrapped_image.h"

#include <cmath>

#include "engine/ui/mesh.h"

namespace qv {

void WrappedImage::BuildMesh(Mesh& mesh, Rect rect) const {
    const Rect window = UvRect();
    if (window.IsEmpty()) return;
    mesh.texture = GetTexture();
    const Vec2 scale{rect.width / window.width, rect.height / window.height};
    const auto place = [&](Vec2 uv) { return rect.Min() + (uv - window.Min()) * scale; };
    for (float y = std::floor(window.Bottom()); y < window.Top(); ++y) {
        for (float x = std::floor(window.Left()); x < window.Right(); ++x) {
            const Rect tile = window.Intersection({x, y, 1, 1});
            mesh.Add(Rect::FromMinMax(place(tile.Min()), place(tile.Max())),
                     {tile.x - x, tile.y - y, tile.width, tile.height});
        }
    }
}

}  // namespace qv
