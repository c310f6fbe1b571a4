/*
 * Turns a graphic's mesh into quads in a draw list. Drawing builds the mesh in the node's units,
 * colours its vertices by the gradient, then emits it for each shadow and last in its own colours,
 * so that the shadows lie behind. The mesh itself stays in the node's units throughout, so one
 * build serves all the copies.
 */
#include "engine/ui/graphic.h"

#include "base/math.h"
#include "engine/ui/mesh.h"

namespace qv {
namespace {

void ApplyGradient(Mesh& mesh, const ColorGradient& gradient, Rect rect) {
    for (Quad& quad : mesh.quads) {
        for (Vertex& vertex : quad) {
            // The rectangle is the node's, not the mesh's extent: a quad over its lower half
            // starts at t = 0.5.
            const float t = gradient.axis == Axis::Vertical ? InverseLerp(rect.Top(), rect.Bottom(), vertex.position.y)
                                                            : InverseLerp(rect.Left(), rect.Right(), vertex.position.x);
            vertex.color = vertex.color * Lerp(gradient.from, gradient.to, t);
        }
    }
}

enum class VertexColors { Whole, AlphaOnly };

void Emit(const Mesh& mesh, const DrawContext& context, Vec2 offset, Color color, VertexColors use, Blend blend,
          const Graphic::CornerColor& tint = {}) {
    for (Quad quad : mesh.quads) {
        for (Vertex& vertex : quad) {
            // A shadow drops the vertex's colour but keeps its alpha, so that it fades where the
            // mesh does.
            vertex.color = use == VertexColors::Whole ? vertex.color * color : color.Faded(vertex.color.a);
            // Before the transform, since the tint expects positions in the node's units.
            if (tint) vertex.color = tint(vertex.position + offset, vertex.color);
            vertex.position = context.transform.Apply(vertex.position + offset);
        }
        context.list.AddQuad(mesh.texture, quad, blend);
    }
}

}  // namespace

void Mesh::Add(Rect rect, Rect uv, Color color) { quads.push_back(MakeQuad({}, rect, uv, color)); }
void Mesh::AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c) { quads.push_back({a, b, c, c}); }

void Graphic::Draw(const DrawContext& context) const {
    // The buffer is borrowed rather than shared: drawing a render target may draw other graphics on the way.
    static auto& spare = *new std::vector<Quad>;
    // A draw nested in this one finds the spare empty and fills a buffer of its own.
    Mesh mesh{.quads = std::move(spare)};
    mesh.quads.clear();
    BuildMesh(mesh, context.rect);
    if (_gradient) ApplyGradient(mesh, *_gradient, context.rect);

    const Blend blend = _additive ? Blend::Additive : Blend::Normal;
    for (const Shadow* effect : context.effects) {
        const Color color = effect->GetColor().Faded(Alpha()) * context.tint;
        for (const Vec2 side : {Vec2{1, 1}, Vec2{1, -1}, Vec2{-1, 1}, Vec2{-1, -1}}) {
            Emit(mesh, context, effect->Distance() * side, color, VertexColors::AlphaOnly, blend);
            if (!effect->Surrounds()) break;
        }
    }
    Emit(mesh, context, {}, GetColor() * context.tint, VertexColors::Whole, blend,
         _cornerTint ? _cornerTint() : CornerColor());
    spare = std::move(mesh.quads);
}

}  // namespace qv
