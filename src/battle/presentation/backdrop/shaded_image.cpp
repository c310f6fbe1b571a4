#include "battle/presentation/backdrop/shaded_image.h"

#include <algorithm>
#include <vector>

#include "base/math.h"
#include "engine/scene/node.h"
#include "engine/ui/mesh.h"

namespace qv {
namespace {

using Polygon = std::vector<Vertex>;

Vertex Between(const Vertex& a, const Vertex& b, float t) {
    return {Lerp(a.position, b.position, t), Lerp(a.uv, b.uv, t), Lerp(a.color, b.color, t)};
}

// The parts of a convex polygon on either side of the line through `on` along `along`, in positions or in texture
// coordinates; a part may be empty. A corner on the line goes to both, and each point where an edge crosses it is
// worked out once for both.
std::pair<Polygon, Polygon> Split(const Polygon& polygon, Vec2 on, Vec2 along, Vec2 Vertex::* by = &Vertex::position) {
    const auto side = [&](const Vertex& v) {
        const Vec2 d = v.*by - on;
        return along.x * d.y - along.y * d.x;
    };
    Polygon above, below;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vertex& a = polygon[i];
        const Vertex& b = polygon[(i + 1) % polygon.size()];
        const float sa = side(a), sb = side(b);
        if (sa >= 0) above.push_back(a);
        if (sa <= 0) below.push_back(a);
        if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
            const Vertex crossing = Between(a, b, sa / (sa - sb));
            above.push_back(crossing);
            below.push_back(crossing);
        }
    }
    if (above.size() < 3) above.clear();
    if (below.size() < 3) below.clear();
    return {above, below};
}

// Fanned from its first corner, two triangles to a quad.
void AddFanned(Mesh& mesh, const Polygon& polygon) {
    std::size_t i = 1;
    for (; i + 2 < polygon.size(); i += 2)
        mesh.quads.push_back({polygon[0], polygon[i], polygon[i + 1], polygon[i + 2]});
    if (i + 1 < polygon.size()) mesh.AddTriangle(polygon[0], polygon[i], polygon[i + 1]);
}

// In quads across it from the corner that shows the lowest texel row, whose sides are short where the polygon is long
// and thin, as a shaft cut to its outline is.
void AddAcross(Mesh& mesh, Polygon polygon) {
    const auto lowest = std::ranges::min_element(polygon, {}, [](const Vertex& v) { return v.uv.y; });
    std::ranges::rotate(polygon, lowest);
    std::size_t a = 0, b = polygon.size() - 1;
    for (; a + 2 < b; ++a, --b) mesh.quads.push_back({polygon[a], polygon[a + 1], polygon[b - 1], polygon[b]});
    if (a + 2 == b) mesh.AddTriangle(polygon[a], polygon[a + 1], polygon[b]);
}

// The part of a quad within an outline given in fractions of the part of the texture that the quad shows.
Polygon Outlined(const Quad& quad, const std::vector<Vec2>& outline) {
    Polygon polygon(quad.begin(), quad.end());
    Vec2 low = quad[0].uv, high = quad[0].uv;
    for (const Vertex& corner : quad) {
        low = {std::min(low.x, corner.uv.x), std::min(low.y, corner.uv.y)};
        high = {std::max(high.x, corner.uv.x), std::max(high.y, corner.uv.y)};
    }
    const auto at = [&](Vec2 fraction) { return low + (high - low) * fraction; };
    for (std::size_t i = 0; i < outline.size() && !polygon.empty(); ++i) {
        const Vec2 from = at(outline[i]);
        polygon = Split(polygon, from, at(outline[(i + 1) % outline.size()]) - from, &Vertex::uv).first;
    }
    return polygon;
}

}  // namespace

void ShadedImage::SetOutline(std::vector<Vec2> outline) { _outline = std::move(outline); }

void ShadedImage::SetShades(const EdgeShades& shades) {
    _shades = shades;
    SetCornerTint(shades ? shades.Under(&GetNode()) : CornerTint());
}

// A quad that no bend crosses is kept as it is.
void ShadedImage::BuildMesh(Mesh& mesh, Rect rect) const {
    Mesh whole;
    Image::BuildMesh(whole, rect);
    mesh.texture = whole.texture;
    const std::vector<EdgeShades::Line> bends = _shades ? _shades.Bends(GetNode()) : std::vector<EdgeShades::Line>();
    for (const Quad& quad : whole.quads) {
        Polygon shown = _outline.empty() ? Polygon(quad.begin(), quad.end()) : Outlined(quad, _outline);
        if (shown.empty()) continue;
        std::vector<Polygon> pieces{std::move(shown)};
        for (const EdgeShades::Line& bend : bends) {
            std::vector<Polygon> cut;
            for (const Polygon& piece : pieces) {
                auto [above, below] = Split(piece, bend.on, bend.along);
                if (!above.empty()) cut.push_back(std::move(above));
                if (!below.empty()) cut.push_back(std::move(below));
            }
            pieces = std::move(cut);
        }
        if (pieces.size() == 1 && _outline.empty()) {
            mesh.quads.push_back(quad);
            continue;
        }
        for (const Polygon& piece : pieces) {
            if (_outline.empty()) {
                AddFanned(mesh, piece);
            } else {
                AddAcross(mesh, piece);
            }
        }
    }
}

}  // namespace qv
