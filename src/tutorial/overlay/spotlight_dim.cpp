/*
 * Draws the dim as a plain rectangle, or, when a hole is set, as rings of quads round it whose
 * opacity rises from zero inside to one outside. Each ring joins two contours that have equally
 * many points in the same angular order, so point i of one always faces point i of the other.
 */
#include "tutorial/overlay/spotlight_dim.h"

#include "base/math.h"
#include "engine/ui/mesh.h"

namespace qv {
namespace {

constexpr int kPointsPerCorner = 9;
constexpr int kFeatherBands = 4;

using Contour = std::array<Vertex, size_t{4} * kPointsPerCorner>;

// The hole's outline moved outwards by `offset`.
Contour ContourOf(const SpotlightDim::Hole& hole, float offset, float opacity) {
    const Rect core = hole.rect.Expanded(-hole.radius);
    // The centres run anticlockwise from the top right, matching the quarter turn that each
    // corner's points sweep.
    const Vec2 centres[] = {core.Max(), {core.Left(), core.Top()}, core.Min(), {core.Right(), core.Bottom()}};
    const float reach = std::max(0.0f, hole.radius + offset);
    Contour contour;
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i < kPointsPerCorner; ++i) {
            const float degrees = 90 * (corner + i / (kPointsPerCorner - 1.0f));
            contour[corner * kPointsPerCorner + i] = {.position = centres[corner] + Vec2::FromAngle(degrees) * reach,
                                                      .color = kWhite.WithAlpha(opacity)};
        }
    }
    return contour;
}

void AddBand(Mesh& mesh, const Contour& inner, const Contour& outer) {
    for (size_t i = 0; i < inner.size(); ++i) {
        const size_t next = (i + 1) % inner.size();
        mesh.quads.push_back({inner[i], outer[i], outer[next], inner[next]});
    }
}

}  // namespace

void SpotlightDim::BuildMesh(Mesh& mesh, Rect rect) const {
    if (!_hole) return mesh.Add(rect);
    Contour inner = ContourOf(*_hole, -_hole->feather / 2, 0);
    for (int band = 1; band <= kFeatherBands; ++band) {
        const float t = static_cast<float>(band) / kFeatherBands;
        // With a feather of 20 the contours lie at -10, -5, 0, 5 and 10 from the outline, and the
        // opacity on the outline itself is one half.
        const Contour outer = ContourOf(*_hole, (t - 0.5f) * _hole->feather, SmoothStep(0, 1, t));
        AddBand(mesh, inner, outer);
        inner = outer;
    }
    // The last ring must reach the rectangle's farthest corner wherever the hole lies, so it
    // extends beyond the diagonal of both together.
    const float pastEveryCorner = 1.1f * rect.Union(_hole->rect).Size().Length();
    AddBand(mesh, inner, ContourOf(*_hole, pastEveryCorner, 1));
}

}  // namespace qv
