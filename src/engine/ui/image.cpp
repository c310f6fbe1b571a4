/*
 * Builds the quads of pictures: plain, cut into nine slices, or filled in part. Setting a sprite
 * or type marks the layout dirty when it changes, because the preferred size comes from them. At
 * drawing time one method picks the shape for the node's rectangle, and the same method serves to
 * draw another sprite ahead over another node. The helpers work in fractions from 0 to 1, which
 * they apply alike to the rectangle and to the sprite's part of the texture.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "engine/ui/mesh.h"

namespace qv {
namespace {

Vec2 PointIn(Rect rect, Vec2 fraction) { return rect.Min() + rect.Size() * fraction; }
Rect PartOf(Rect rect, Rect fractions) {
    return Rect::FromMinMax(PointIn(rect, fractions.Min()), PointIn(rect, fractions.Max()));
}

// The smaller ratio keeps the whole shape inside, and the pivot shares out the room left. A 2 by 1
// shape in a 100 by 100 rectangle becomes 100 by 50, and a pivot of 0.5 puts it 25 above the
// bottom.
Rect FitInside(Rect rect, Vec2 shape, Vec2 pivot) {
    const Vec2 size = shape * std::min(rect.width / shape.x, rect.height / shape.y);
    const Vec2 corner = rect.Min() + (rect.Size() - size) * pivot;
    return Rect::FromMinMax(corner, corner + size);
}

// A border too thick for the rectangle shrinks on all sides alike, so that round corners stay round.
void AddSlices(Mesh& mesh, Rect rect, const Sprite& sprite, float sliceScale, bool fillCenter) {
    const SpriteBorder border = sprite.Border();
    const Vec2 size = sprite.Size();
    // The floor keeps a slice scale of zero from dividing by zero. With a slice scale of 2,
    // borders of 20 and 20 start at 0.5; in a rectangle 10 wide they shrink on to 0.25, which
    // makes each 5 wide and leaves the middle column no width.
    float scale = 1 / std::max(sliceScale, 0.01f);
    if (border.left + border.right > 0) scale = std::min(scale, rect.width / (border.left + border.right));
    if (border.bottom + border.top > 0) scale = std::min(scale, rect.height / (border.bottom + border.top));

    const float xs[] = {rect.Left(), rect.Left() + border.left * scale, rect.Right() - border.right * scale,
                        rect.Right()};
    const float ys[] = {rect.Bottom(), rect.Bottom() + border.bottom * scale, rect.Top() - border.top * scale,
                        rect.Top()};
    // Taken from the border unscaled: the scale changes how large a slice is drawn, not which part
    // of the sprite it shows.
    const float us[] = {0, border.left / size.x, 1 - border.right / size.x, 1};
    const float vs[] = {0, border.bottom / size.y, 1 - border.top / size.y, 1};
    const Rect uv = sprite.Uv();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect slice = Rect::FromMinMax({xs[column], ys[row]}, {xs[column + 1], ys[row + 1]});
            if (slice.IsEmpty() || (row == 1 && column == 1 && !fillCenter)) continue;
            mesh.Add(slice, PartOf(uv, Rect::FromMinMax({us[column], vs[row]}, {us[column + 1], vs[row + 1]})));
        }
    }
}

// One triangle for each eighth of the turn, so that none spans a corner.
void AddSector(Mesh& mesh, Rect rect, Rect uv, float amount, float turn) {
    const auto vertexAt = [&](Vec2 fraction) { return Vertex{PointIn(rect, fraction), PointIn(uv, fraction)}; };
    const auto rim = [&](float degrees) {
        const Vec2 direction = Vec2::FromAngle(90 + turn * degrees);
        // Dividing by the larger component carries the direction out to the edge of the unit
        // square: at 45 degrees both offsets become 0.5, which is the corner.
        return vertexAt(Vec2{0.5f, 0.5f} + direction * (0.5f / std::max(std::abs(direction.x), std::abs(direction.y))));
    };
    const float end = amount * 360;
    // An amount of 0.3 ends at 108 degrees and gives triangles from 0 to 45, 45 to 90 and 90 to
    // 108.
    for (float from = 0; from < end; from += 45) {
        mesh.AddTriangle(vertexAt({0.5f, 0.5f}), rim(from), rim(std::min(from + 45, end)));
    }
}

void AddFilled(Mesh& mesh, Rect rect, Rect uv, FillMethod method, float amount) {
    // The same part is cut from the rectangle and the texture, so that filling uncovers the
    // picture instead of stretching it.
    const auto addPart = [&](Rect part) { mesh.Add(PartOf(rect, part), PartOf(uv, part)); };
    switch (method) {
        case FillMethod::LeftToRight: return addPart({0, 0, amount, 1});
        case FillMethod::RightToLeft: return addPart({1 - amount, 0, amount, 1});
        case FillMethod::BottomToTop: return addPart({0, 0, 1, amount});
        case FillMethod::TopToBottom: return addPart({0, 1 - amount, 1, amount});
        case FillMethod::Clockwise: return AddSector(mesh, rect, uv, amount, -1);
        case FillMethod::Anticlockwise: return AddSector(mesh, rect, uv, amount, 1);
    }
}

}  // namespace

void Image::SetSprite(const SpriteSource& sprite) {
    if (_sprite == sprite) return;
    _sprite = sprite;
    MarkLayoutDirty();
}

void Image::SetType(ImageType type) {
    if (std::exchange(_type, type) != type) MarkLayoutDirty();
}

void Image::SetFillMethod(FillMethod method) {
    // Through the setter, so that an image which was of another type has its layout measured
    // again.
    SetType(ImageType::Filled);
    _fillMethod = method;
}

void Image::SetFillAmount(float amount) { _fillAmount = Clamp01(amount); }

void Image::SetNativeSize() {
    if (_sprite) GetNode().SetSize(_sprite.Size());
}

// The fill amount stays this image's own, as do the gradient, the shadows and the corner tint.
void Image::CopyLookFrom(const Image& other) {
    SetSprite(other._sprite);
    SetType(other._type);
    SetColor(other.GetColor());
    _preserveAspect = other._preserveAspect;
    _sliceScale = other._sliceScale;
    _fillCenter = other._fillCenter;
    _fillMethod = other._fillMethod;
}

void Image::DrawAhead(DrawList& picture, const Sprite& sprite, const Node& place, const Transform2D& view) const {
    Mesh mesh;
    // The mesh does not pass through Graphic::Draw, so this image's colour, gradient and effects
    // play no part.
    AddMeshOf(mesh, place.LocalRect(), sprite, place);
    const Transform2D transform = view * place.WorldTransform();
    for (Quad quad : mesh.quads) {
        for (Vertex& vertex : quad) vertex.position = transform.Apply(vertex.position);
        picture.AddQuad(mesh.texture, quad);
    }
}

LayoutSizes Image::Measure(Axis axis) const {
    const SpriteBorder border = _sprite.Border();
    const Vec2 rim{border.left + border.right, border.bottom + border.top};
    // A sliced image asks for no more than its borders need: 20 and 20 at a slice scale of 2 make
    // 20.
    return {.preferred = Along(_type == ImageType::Sliced ? rim / _sliceScale : _sprite.Size(), axis)};
}

void Image::BuildMesh(Mesh& mesh, Rect rect) const { AddMeshOf(mesh, rect, _sprite, GetNode()); }

void Image::AddMeshOf(Mesh& mesh, Rect rect, const Sprite& sprite, const Node& place) const {
    if (rect.IsEmpty()) return;
    mesh.texture = sprite.GetTexture();
    if (_type == ImageType::Sliced && sprite.HasBorder()) {
        return AddSlices(mesh, rect, sprite, _sliceScale, _fillCenter);
    }
    if (_preserveAspect && _type != ImageType::Sliced) {
        // Without a sprite there is no shape to fit, and FitInside divides by its size.
        if (!sprite) return;
        // Fitted before it is filled, so that the fill amount is a share of the fitted picture and
        // not of the whole rectangle.
        rect = FitInside(rect, sprite.Size(), place.Pivot());
    }
    if (_type != ImageType::Filled) return mesh.Add(rect, sprite.Uv());
    if (_fillAmount > 0) AddFilled(mesh, rect, sprite.Uv(), _fillMethod, _fillAmount);
}

void RawImage::BuildMesh(Mesh& mesh, Rect rect) const {
    mesh.texture = _texture;
    if (!rect.IsEmpty()) mesh.Add(rect, _uvRect);
}

}  // namespace qv
