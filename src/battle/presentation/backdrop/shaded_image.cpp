#include "battle/presentation/backdrop/shaded_image.h"

#include <algorithm>
#include <map>
#include <optional>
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

// Where the side from `a` to `b` crosses a line, `sa` and `sb` their ends' sides of it: worked out from the lesser end,
// so that two polygons sharing the side, round it either way, are cut at the very same point and leave no pixel bare
// or painted twice between them.
Vertex Crossing(const Vertex& a, float sa, const Vertex& b, float sb) {
    const bool fromA = a.position.x < b.position.x || (a.position.x == b.position.x && a.position.y <= b.position.y);
    return fromA ? Between(a, b, sa / (sa - sb)) : Between(b, a, sb / (sb - sa));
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
            const Vertex crossing = Crossing(a, sa, b, sb);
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

// The part of a convex polygon within a convex outline, counter-clockwise in its texture coordinates.
Polygon WithinOutline(Polygon polygon, const std::vector<Vec2>& outline) {
    for (std::size_t i = 0; i < outline.size() && !polygon.empty(); ++i) {
        const Vec2 from = outline[i];
        polygon = Split(polygon, from, outline[(i + 1) % outline.size()] - from, &Vertex::uv).first;
    }
    return polygon;
}

// The part of a quad within an outline given in fractions of the part of the texture that the quad shows.
Polygon Outlined(const Quad& quad, const std::vector<Vec2>& outline) {
    Polygon polygon(quad.begin(), quad.end());
    Vec2 low = quad[0].uv, high = quad[0].uv;
    for (const Vertex& corner : quad) {
        low = {std::min(low.x, corner.uv.x), std::min(low.y, corner.uv.y)};
        high = {std::max(high.x, corner.uv.x), std::max(high.y, corner.uv.y)};
    }
    std::vector<Vec2> mapped;
    for (const Vec2 fraction : outline) mapped.push_back(low + (high - low) * fraction);
    return WithinOutline(std::move(polygon), mapped);
}

// The pieces of polygons on either side of each bend.
std::vector<Polygon> CutAtBends(std::vector<Polygon> pieces, const std::vector<EdgeShades::Line>& bends) {
    for (const EdgeShades::Line& bend : bends) {
        std::vector<Polygon> cut;
        for (const Polygon& piece : pieces) {
            auto [above, below] = Split(piece, bend.on, bend.along);
            if (!above.empty()) cut.push_back(std::move(above));
            if (!below.empty()) cut.push_back(std::move(below));
        }
        pieces = std::move(cut);
    }
    return pieces;
}

bool SameBends(const std::vector<EdgeShades::Line>& a, const std::vector<EdgeShades::Line>& b) {
    return std::ranges::equal(
        a, b, [](const EdgeShades::Line& x, const EdgeShades::Line& y) { return x.on == y.on && x.along == y.along; });
}

}  // namespace

void ShadedImage::SetOutline(std::vector<Vec2> outline) {
    _outline = std::move(outline);
    _softMesh = {};
}

void ShadedImage::SetSoft(std::shared_ptr<const SoftGrid> grid) {
    _soft = std::move(grid);
    _softSprite = GetSprite();
    _softMesh = {};
}

void ShadedImage::Draw(const DrawContext& context) const {
    if (!_soft || GetSprite() != _softSprite || !context.effects.empty() || Gradient()) return Image::Draw(context);
    const Color color = GetColor() * context.tint;
    if (context.rect.IsEmpty() || color.a <= 0) return;
    const SoftMesh& mesh = SoftMeshFor(context.rect, color.WithAlpha(1));
    const Blend blend = IsAdditive() ? Blend::Additive : Blend::Normal;
    if (!_added.piece.IsEmpty() && _added.transform == context.transform && _added.alpha == color.a &&
        _added.blend == blend && context.list.AddPiece(_added.piece))
        return;
    _added.transform = context.transform;
    _added.alpha = color.a;
    _added.blend = blend;
    context.list.BeginPiece(_added.piece);
    _drawn.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vertex& corner = mesh.vertices[i];
        _drawn[i] = {context.transform.Apply(corner.position), {}, corner.color.Faded(color.a)};
    }
    for (const SoftMesh::Row& row : mesh.rows) {
        if (row.indexCount == 0) continue;
        context.list.AddTriangles({}, std::span(_drawn).subspan(row.firstVertex, row.vertexCount),
                                  std::span(mesh.indices).subspan(row.firstIndex, row.indexCount), blend);
    }
    context.list.EndPiece();
}

const ShadedImage::SoftMesh& ShadedImage::SoftMeshFor(Rect rect, Color color) const {
    std::vector<EdgeShades::Line> bends = _shades ? _shades.Bends(GetNode()) : std::vector<EdgeShades::Line>();
    std::vector<Color> probes;
    if (_shades) {
        const EdgeShades::Over over = _shades.On(GetNode());
        for (const Vec2 corner : {Vec2{rect.Left(), rect.Bottom()}, Vec2{rect.Left(), rect.Top()},
                                  Vec2{rect.Right(), rect.Top()}, Vec2{rect.Right(), rect.Bottom()}})
            probes.push_back(over.At(corner, color));
        // And within each band, whose colour a mood may change where the rect's corners lie beyond it.
        for (const EdgeShades::Line& bend : bends) probes.push_back(over.At(bend.on + bend.along * 0.5f, color));
    }
    SoftMesh& mesh = _softMesh;
    if (!mesh.vertices.empty() && mesh.rect == rect && mesh.color == color && SameBends(mesh.bends, bends) &&
        mesh.probes == probes)
        return mesh;
    mesh.rect = rect;
    mesh.color = color;
    mesh.bends = std::move(bends);
    mesh.probes = std::move(probes);
    BuildSoftMesh(mesh);
    _added.piece.Clear();
    return mesh;
}

// Each cell's two triangles, cut to the outline and at the bends; the grid's strength runs straight within each.
void ShadedImage::BuildSoftMesh(SoftMesh& mesh) const {
    mesh.rows.clear();
    mesh.vertices.clear();
    mesh.indices.clear();
    const SoftGrid& grid = *_soft;
    const Rect rect = mesh.rect;
    const auto corner = [&](int lane, int row) {
        const std::size_t i = grid.At(lane, row);
        const Vec2 at = grid.corners[i];
        return Vertex{
            {rect.x + at.x * rect.width, rect.y + at.y * rect.height}, at, kWhite.WithAlpha(grid.strengths[i])};
    };
    const std::optional<EdgeShades::Over> over = _shades ? std::optional(_shades.On(GetNode())) : std::nullopt;
    // A row's pieces share their corners: the very same point of two pieces is one corner of the list.
    std::map<std::pair<float, float>, std::uint16_t> corners;
    const auto cornerOf = [&](const Vertex& v) -> std::optional<std::uint16_t> {
        SoftMesh::Row& row = mesh.rows.back();
        const std::pair<float, float> key{v.position.x, v.position.y};
        if (const auto found = corners.find(key); found != corners.end()) return found->second;
        if (row.vertexCount == 0xFFFF) return std::nullopt;
        const auto at = corners.emplace(key, static_cast<std::uint16_t>(row.vertexCount)).first;
        const Color shaded = over ? over->At(v.position, mesh.color) : mesh.color;
        mesh.vertices.push_back({v.position, {}, shaded.WithAlpha(v.color.a)});
        ++row.vertexCount;
        return at->second;
    };
    const auto add = [&](const Polygon& piece) {
        std::vector<std::uint16_t> polygon;
        for (const Vertex& v : piece) {
            const std::optional<std::uint16_t> corner = cornerOf(v);
            if (!corner) return;
            polygon.push_back(*corner);
        }
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
            mesh.indices.insert(mesh.indices.end(), {polygon[0], polygon[i], polygon[i + 1]});
            mesh.rows.back().indexCount += 3;
        }
    };
    for (int row = 0; row + 1 < grid.Rows(); ++row) {
        mesh.rows.push_back({.firstVertex = mesh.vertices.size(), .firstIndex = mesh.indices.size()});
        corners.clear();
        for (int lane = 0; lane + 1 < grid.lanes; ++lane) {
            const Vertex a = corner(lane, row), b = corner(lane + 1, row);
            const Vertex c = corner(lane + 1, row + 1), d = corner(lane, row + 1);
            for (Polygon triangle : {Polygon{a, b, c}, Polygon{a, c, d}}) {
                if (!_outline.empty()) triangle = WithinOutline(std::move(triangle), _outline);
                if (triangle.empty()) continue;
                for (const Polygon& piece : CutAtBends({std::move(triangle)}, mesh.bends)) add(piece);
            }
        }
    }
}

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
        const std::vector<Polygon> pieces = CutAtBends({std::move(shown)}, bends);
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
