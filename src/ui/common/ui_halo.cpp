#include "ui/common/ui_halo.h"

#include <array>

#include "engine/scene_file/component_type.h"
#include "engine/ui/mesh.h"
#include "engine/ui/soft_shape.h"

namespace qv {

QV_COMPONENT_AS(UIHalo, "Halo", "sprite");

namespace {

// Under this size across, the rings' triangles cost more than the picture's pixels.
constexpr float kLeastRingPixels = 32;
// A halo blended over what lies under it, as a dark shade, misses its picture by its strength's error against the whole
// of that ground, and the picture's own roundings take a level of it already: its rings' sides lie nearer the circle.
constexpr float kBlendedRingLevels = 0.25f;
// Of the picture of the falloff alone, where a renderer reads it rather than working it out.
constexpr int kFalloffTexels = 64;

}  // namespace

SoftRings UIHalo::Shape() { return {.stops = HaloFalloff()}; }

bool UIHalo::WorkedOut() const { return !_rings && Type() == ImageType::Simple && !PreservesAspect() && GetSprite(); }

void UIHalo::BuildMesh(Mesh& mesh, Rect rect) const {
    if (!WorkedOut() || rect.IsEmpty()) return Image::BuildMesh(mesh, rect);
    static const Texture picture = FalloffPicture(HaloFalloff(), kFalloffTexels);
    mesh.texture = picture;
    mesh.Add(rect);
}

void UIHalo::Draw(const DrawContext& context) const {
    if (Type() != ImageType::Simple || PreservesAspect() || !_rings) return Image::Draw(context);
    const Color color = GetColor() * context.tint;
    if (AddAgain(context, color)) return;
    context.list.BeginPiece(_added.piece);
    SoftRings shape = Shape();
    if (!IsAdditive()) shape.levels = kBlendedRingLevels;
    const bool rings = DrawSoftRings(*this, context, context.rect, shape, kLeastRingPixels);
    context.list.EndPiece();
    if (!rings) {
        _added.piece.Clear();
        return Image::Draw(context);
    }
    _added.transform = context.transform;
    _added.rect = context.rect;
    _added.color = color;
    _added.additive = IsAdditive();
}

bool UIHalo::AddAgain(const DrawContext& context, Color color) const {
    return !_added.piece.IsEmpty() && context.effects.empty() && !Gradient() && !HasCornerTint() &&
           _added.transform == context.transform && _added.rect == context.rect && _added.color == color &&
           _added.additive == IsAdditive() && context.list.AddPiece(_added.piece);
}

}  // namespace qv
