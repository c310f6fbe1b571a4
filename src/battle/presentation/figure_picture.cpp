#include "battle/presentation/figure_picture.h"

#include "engine/ui/mesh.h"

namespace qv {

void FigurePicture::BuildMesh(Mesh& mesh, Rect rect) const {
    const Rect window = UvRect();
    if (!_part || window.IsEmpty()) return RawImage::BuildMesh(mesh, rect);
    const Rect part = window.Intersection(_part());
    if (part.IsEmpty() || rect.IsEmpty()) return;
    mesh.texture = GetTexture();
    const Vec2 scale{rect.width / window.width, rect.height / window.height};
    const auto place = [&](Vec2 uv) { return rect.Min() + (uv - window.Min()) * scale; };
    mesh.Add(Rect::FromMinMax(place(part.Min()), place(part.Max())), part);
}

}  // namespace qv
