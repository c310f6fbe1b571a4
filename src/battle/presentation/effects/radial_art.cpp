#include "battle/presentation/effects/radial_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/math.h"
#include "engine/ui/mesh.h"
#include "engine/ui/soft_shape.h"

namespace qv {
namespace {

constexpr int kOuterCorners = 32;
constexpr int kInnerCorners = 24;
// The shader's bias towards the larger mipmap, and room for the rasteriser's rougher working of the level.
constexpr float kLevelBias = -0.4f;
constexpr float kLevelSlack = 0.5f;
// A hole smaller than this, in fractions of the picture's side, saves less than its triangles cost.
constexpr float kLeastHole = 0.06f;

// A picture drawn smaller than this many pixels a side saves fewer pixels than its triangles cost to set up.
constexpr float kLeastPixels = 48;
// A soft shape's rings cost less than its picture from about this many pixels across.
constexpr float kLeastSoftPixels = 32;

constexpr Vec2 kMiddle{0.5f, 0.5f};

std::vector<Vec2> RegularPolygon(float radius, int corners) {
    std::vector<Vec2> polygon;
    for (int i = 0; i < corners; ++i) {
        const float angle = kTau * static_cast<float>(i) / static_cast<float>(corners);
        polygon.push_back(kMiddle + Vec2{std::cos(angle), std::sin(angle)} * radius);
    }
    return polygon;
}

// The part of a convex polygon on the side of an edge of the unit square where `inside` holds. Each crossing is worked
// out once, from the edge of the polygon that makes it.
template <class Inside, class Cross>
std::vector<Vec2> Clipped(const std::vector<Vec2>& polygon, Inside inside, Cross cross) {
    std::vector<Vec2> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        if (inside(a)) kept.push_back(a);
        if (inside(a) != inside(b)) kept.push_back(cross(a, b));
    }
    return kept;
}

std::vector<Vec2> WithinSquare(std::vector<Vec2> polygon) {
    for (const int axis : {0, 1}) {
        for (const float side : {0.0f, 1.0f}) {
            const auto along = [axis](Vec2 p) { return axis == 0 ? p.x : p.y; };
            const auto inside = [&](Vec2 p) { return side == 0 ? along(p) >= 0 : along(p) <= 1; };
            const auto cross = [&](Vec2 a, Vec2 b) {
                const Vec2 point = Lerp(a, b, (side - along(a)) / (along(b) - along(a)));
                return axis == 0 ? Vec2{side, point.y} : Vec2{point.x, side};
            };
            polygon = Clipped(polygon, inside, cross);
        }
    }
    return polygon;
}

float AngleOf(Vec2 fraction) {
    const float angle = std::atan2(fraction.y - kMiddle.y, fraction.x - kMiddle.x);
    return angle < 0 ? angle + kTau : angle;
}

// Round the polygon, so that it starts at its corner of the least angle from the middle.
void StartAtLeastAngle(std::vector<Vec2>& polygon) {
    std::ranges::rotate(polygon, std::ranges::min_element(polygon, {}, AngleOf));
}

// With corners added along its long sides, so that no side spans more of a turn round the middle than a side of the
// regular outline: each corner then sees the sides of the inner outline that it is joined to.
std::vector<Vec2> Densified(const std::vector<Vec2>& polygon) {
    constexpr float kMostSpan = kTau / kOuterCorners;
    std::vector<Vec2> dense;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const float span = std::remainder(AngleOf(b) - AngleOf(a), kTau);
        const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(span) / kMostSpan - 0.01f)));
        for (int step = 0; step < steps; ++step) dense.push_back(Lerp(a, b, static_cast<float>(step) / steps));
    }
    return dense;
}

// The corner's angle, counted on past a whole turn once the walk round the polygon has passed its start.
float AngleAlong(const std::vector<Vec2>& polygon, std::size_t step) {
    return AngleOf(polygon[step % polygon.size()]) + (step >= polygon.size() ? kTau : 0);
}

// Points of the quad by fractions of its sides: an upright quad of a picture, however it is turned, is a parallelogram.
struct Corners {
    Quad quad;  // bottom-left, top-left, top-right, bottom-right

    Vertex At(Vec2 f) const {
        const Vertex& origin = quad[0];
        return {
            origin.position + (quad[3].position - origin.position) * f.x + (quad[1].position - origin.position) * f.y,
            origin.uv + (quad[3].uv - origin.uv) * f.x + (quad[1].uv - origin.uv) * f.y,
            Lerp(Lerp(origin.color, quad[3].color, f.x), Lerp(quad[1].color, quad[2].color, f.x), f.y)};
    }
    std::vector<Vertex> At(const std::vector<Vec2>& fractions) const {
        std::vector<Vertex> vertices;
        for (const Vec2 f : fractions) vertices.push_back(At(f));
        return vertices;
    }
};

// A convex polygon in triangles cut off its corners in turns: every other corner first, then every other one of those
// left, so that the sides between triangles are short. A software rasteriser shades each block of 4x4 pixels that such
// a side crosses for both triangles, and a fan from one corner would lay sides across the whole picture.
void AddHalved(Mesh& mesh, std::vector<Vertex> polygon) {
    while (polygon.size() >= 3) {
        const std::size_t count = polygon.size();
        std::vector<Vertex> left;
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            mesh.AddTriangle(polygon[i], polygon[i + 1], polygon[(i + 2) % count]);
            left.push_back(polygon[i]);
        }
        if (count % 2 == 1) left.push_back(polygon.back());
        polygon = std::move(left);
    }
}

// The ring between two convex outlines round the middle, in triangles taken in turn round it; each corner is worked
// out once, so that neighbours meet on the very same edge.
void AddRing(Mesh& mesh, const Corners& corners, std::vector<Vec2> outer, std::vector<Vec2> inner) {
    outer = Densified(outer);
    StartAtLeastAngle(outer);
    StartAtLeastAngle(inner);
    const std::vector<Vertex> out = corners.At(outer), in = corners.At(inner);
    std::size_t a = 0, b = 0;
    while (a < outer.size() || b < inner.size()) {
        const bool outerNext =
            b == inner.size() || (a < outer.size() && AngleAlong(outer, a + 1) <= AngleAlong(inner, b + 1));
        if (outerNext) {
            mesh.AddTriangle(out[a], out[(a + 1) % out.size()], in[b % in.size()]);
            ++a;
        } else {
            mesh.AddTriangle(out[a % out.size()], in[(b + 1) % in.size()], in[b]);
            ++b;
        }
    }
}

}  // namespace

float RadialArt::ReadReach(float texelsAPixel) {
    // Enlarged, or nearly so, the picture itself is read, from the texels round a pixel's point. Shrunk, trilinear
    // filtering reads the level of the pixel's size and the next, and a texel of level k spreads over 2^k texels of
    // the picture, each read by bilinear filtering from a texel of its own level away.
    const float level = std::log2(std::max(texelsAPixel, 1e-3f)) + kLevelBias + kLevelSlack;
    const float largest = level <= 0 ? 1 : std::exp2(std::floor(level) + 1);
    return 1.5f * largest * std::numbers::sqrt2_v<float>;
}

std::vector<Vec2> RadialArt::OuterOutline(float outer) {
    if (outer >= std::numbers::sqrt2_v<float> / 2) return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Its sides touch the circle, so that the circle lies within it.
    const float corner = outer / std::cos(kPi / kOuterCorners);
    return WithinSquare(RegularPolygon(corner, kOuterCorners));
}

std::vector<Vec2> RadialArt::InnerOutline(float inner) {
    if (inner < kLeastHole) return {};
    return RegularPolygon(inner, kInnerCorners);
}

void RadialArt::Draw(const DrawContext& context) const {
    if (_soft && DrawSoftRings(*this, context, context.rect, *_soft, kLeastSoftPixels)) return;
    const Rect texels = GetSprite().Pixels();
    const float across = context.transform.ApplyToVector({context.rect.width, 0}).Length();
    const float up = context.transform.ApplyToVector({0, context.rect.height}).Length();
    _texelsAPixel = across > 0 && up > 0 ? std::max(texels.width / across, texels.height / up) : 0;
    Image::Draw(context);
}

void RadialArt::BuildMesh(Mesh& mesh, Rect rect) const {
    Image::BuildMesh(mesh, rect);
    const Rect texels = GetSprite().Pixels();
    if (_reach == RadialReach{} || mesh.quads.size() != 1 || _texelsAPixel <= 0 || texels.width <= 0 ||
        texels.width != texels.height || texels.width < kLeastPixels * _texelsAPixel)
        return;
    const float spread = ReadReach(_texelsAPixel);
    const std::vector<Vec2> outer = OuterOutline((_reach.outer + spread) / texels.width);
    const std::vector<Vec2> inner = InnerOutline((_reach.inner - spread) / texels.width);
    if (outer.size() == 4 && inner.empty()) return;
    const Corners corners{mesh.quads.front()};
    mesh.quads.clear();
    if (inner.empty()) return AddHalved(mesh, corners.At(outer));
    AddRing(mesh, corners, outer, inner);
}

}  // namespace qv
