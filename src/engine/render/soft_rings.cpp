#include "engine/render/soft_rings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

constexpr int kLeastCorners = 8;
constexpr int kMostCorners = 96;
// Along the picture's edge, a side no shorter than this is halved where the shape's strength bends by more than
// `kEdgeLevels` along it.
constexpr float kEdgeStep = 1.0f / 48;
constexpr float kEdgeLevels = 0.5f;

float StrengthByDistance(std::span<const FalloffStop> stops, float distance) {
    if (stops.empty()) return 0;
    if (distance <= stops.front().distance) return stops.front().strength;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (distance > stops[i].distance) continue;
        const FalloffStop& a = stops[i - 1];
        const FalloffStop& b = stops[i];
        return LerpUnclamped(a.strength, b.strength, (distance - a.distance) / (b.distance - a.distance));
    }
    return stops.back().strength;
}

float SlopeAround(std::span<const FalloffStop> stops, std::size_t i) {
    const auto slope = [&](std::size_t from) {
        const float run = stops[from + 1].distance - stops[from].distance;
        return run > 0 ? std::abs(stops[from + 1].strength - stops[from].strength) / run : 0.0f;
    };
    return std::max(i > 0 ? slope(i - 1) : 0.0f, i + 1 < stops.size() ? slope(i) : 0.0f);
}

// A corner of the shape in fractions of its picture.
struct Point {
    Vec2 at;
    float strength;
};

// The part of a convex polygon on the inner side of one edge of the unit square. Each new corner is worked out from
// the lower end of its side, so that two triangles sharing that side are cut at the very same point.
std::size_t CutAtEdge(const SoftRings& shape, std::span<const Point> in, Point* out, int axis, float edge) {
    const auto along = [axis](const Point& p) { return axis == 0 ? p.at.x : p.at.y; };
    const auto inside = [&](const Point& p) { return edge == 0 ? along(p) >= 0 : along(p) <= 1; };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Point& a = in[i];
        const Point& b = in[(i + 1) % in.size()];
        if (inside(a)) out[kept++] = a;
        if (inside(a) == inside(b)) continue;
        const Point& low = along(a) < along(b) ? a : b;
        const Point& high = along(a) < along(b) ? b : a;
        Vec2 cut = LerpUnclamped(low.at, high.at, (edge - along(low)) / (along(high) - along(low)));
        (axis == 0 ? cut.x : cut.y) = edge;
        out[kept++] = {cut, StrengthAt(shape, cut)};
    }
    return kept;
}

class Builder {
public:
    Builder(const Quad& picture, const SoftRings& shape) : _picture(picture), _shape(shape) {}

    // The triangle cut to the picture, fanned from its first corner.
    void Add(const Point& a, const Point& b, const Point& c) {
        std::array<Point, 8> polygon{a, b, c}, cut{};
        std::size_t count = 3;
        const auto within = [](const Point& p) { return p.at.x >= 0 && p.at.x <= 1 && p.at.y >= 0 && p.at.y <= 1; };
        if (!(within(a) && within(b) && within(c))) {
            for (const int axis : {0, 1}) {
                for (const float edge : {0.0f, 1.0f}) {
                    count = CutAtEdge(_shape, {polygon.data(), count}, cut.data(), axis, edge);
                    std::copy_n(cut.begin(), count, polygon.begin());
                }
            }
        }
        if (count < 3) return;
        AlongEdges({polygon.data(), count});
        const auto first = static_cast<std::uint16_t>(_vertices.size());
        for (const Point& corner : _polygon) _vertices.push_back(VertexAt(corner));
        for (std::size_t i = 1; i + 1 < _polygon.size(); ++i) {
            _indices.insert(_indices.end(),
                            {first, static_cast<std::uint16_t>(first + i), static_cast<std::uint16_t>(first + i + 1)});
        }
    }

    void Flush(DrawList& list, Blend blend) {
        if (!_indices.empty()) list.AddTriangles({}, _vertices, _indices, blend);
        _vertices.clear();
        _indices.clear();
    }

    // Indices are 16 bits.
    bool Full() const { return _vertices.size() > 60000; }

private:
    // The polygon, with corners every so often along the sides that the picture's edges cut: the shape's strength
    // along such a side is far from straight where a ring meets the edge at a slant. It starts at a corner within the
    // picture where it has one, so that its fan lays no triangle flat along such a side.
    void AlongEdges(std::span<const Point> polygon) {
        _polygon.clear();
        const auto onEdge = [](Vec2 a, Vec2 b) {
            return (a.x == b.x && (a.x == 0 || a.x == 1)) || (a.y == b.y && (a.y == 0 || a.y == 1));
        };
        const auto inside = std::ranges::find_if(
            polygon, [](const Point& p) { return p.at.x > 0 && p.at.x < 1 && p.at.y > 0 && p.at.y < 1; });
        const std::size_t start = inside == polygon.end() ? 0 : static_cast<std::size_t>(inside - polygon.begin());
        for (std::size_t step = 0; step < polygon.size(); ++step) {
            const Point& a = polygon[(start + step) % polygon.size()];
            const Point& b = polygon[(start + step + 1) % polygon.size()];
            _polygon.push_back(a);
            if (onEdge(a.at, b.at)) AddBetween(a, b);
        }
    }

    // Corners between two along an edge, halving the side until the shape's strength is straight along each piece
    // within half a level, or the piece is short.
    void AddBetween(const Point& a, const Point& b) {
        if ((b.at - a.at).Length() <= kEdgeStep) return;
        const auto straight = [&](float t) {
            const float off =
                StrengthAt(_shape, LerpUnclamped(a.at, b.at, t)) - LerpUnclamped(a.strength, b.strength, t);
            return 255 * _picture[0].color.a * std::abs(off) <= kEdgeLevels;
        };
        if (straight(0.25f) && straight(0.5f) && straight(0.75f)) return;
        const Vec2 at = LerpUnclamped(a.at, b.at, 0.5f);
        const Point middle{at, StrengthAt(_shape, at)};
        AddBetween(a, middle);
        _polygon.push_back(middle);
        AddBetween(middle, b);
    }

    Vertex VertexAt(const Point& p) const {
        const Vertex& origin = _picture[0];
        const Vec2 across = _picture[3].position - origin.position;
        const Vec2 up = _picture[1].position - origin.position;
        return {origin.position + across * p.at.x + up * p.at.y, {}, origin.color.Faded(p.strength)};
    }

    const Quad& _picture;
    const SoftRings& _shape;
    std::vector<Point> _polygon;
    std::vector<Vertex> _vertices;
    std::vector<std::uint16_t> _indices;
};

// A ring of corners at a distance from the middle, in the shape's radii, each as strong as the shape there, less
// `below`.
std::vector<Point> Circle(const SoftRings& shape, float distance, int corners, float below) {
    std::vector<Point> points;
    for (int i = 0; i < corners; ++i) {
        const float angle = kTau * static_cast<float>(i) / static_cast<float>(corners);
        const Vec2 at = shape.middle + Vec2{std::cos(angle), std::sin(angle)} * (distance * shape.radius);
        points.push_back({at, std::clamp(StrengthAt(shape, at) - below, 0.0f, 1.0f)});
    }
    return points;
}

// The band between two rings, each with as many corners as its own strength needs, both starting at the same angle:
// its triangles take the next corner of whichever ring comes first round, so that none spans more than a side of
// either.
void AddBand(Builder& builder, std::span<const Point> inner, std::span<const Point> outer) {
    const std::size_t in = inner.size();
    const std::size_t out = outer.size();
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < in || o < out) {
        if (o < out && (i == in || (o + 1) * in <= (i + 1) * out)) {
            builder.Add(inner[i % in], outer[o], outer[(o + 1) % out]);
            ++o;
        } else {
            builder.Add(inner[i], outer[o % out], inner[(i + 1) % in]);
            ++i;
        }
    }
}

}  // namespace

std::span<const FalloffStop> HaloFalloff() {
    static constexpr std::array<FalloffStop, 4> kHalo{{{0, 1}, {0.3f, 0.62f}, {0.65f, 0.16f}, {1, 0}}};
    return kHalo;
}

float StrengthAt(const SoftRings& shape, Vec2 fraction) {
    if (shape.texels > 0) {
        const float half = 0.5f / static_cast<float>(shape.texels);
        fraction = {std::clamp(fraction.x, half, 1 - half), std::clamp(fraction.y, half, 1 - half)};
    }
    return StrengthByDistance(shape.stops, (fraction - shape.middle).Length() / shape.radius);
}

int RingCorners(std::span<const FalloffStop> stops, std::size_t stop, float peak, float levels) {
    // A side of n corners at distance d lies d (1 - cos(pi / n)) nearer the middle at its own middle.
    const float error = 255 * peak * SlopeAround(stops, stop) * stops[stop].distance;
    const float sag = error > levels ? levels / error : 1;
    const int corners = static_cast<int>(std::ceil(kPi / std::acos(1 - sag)));
    return std::clamp((corners + 3) / 4 * 4, kLeastCorners, kMostCorners);
}

Texture FalloffPicture(std::span<const FalloffStop> stops, int texels) {
    std::vector<FalloffStop> kept(stops.begin(), stops.end());
    const float side = static_cast<float>(texels);
    Texture picture = Texture::Generate(texels, texels,
                                        [kept, side](int x, int y) {
                                            const Vec2 fraction{(static_cast<float>(x) + 0.5f) / side,
                                                                (static_cast<float>(y) + 0.5f) / side};
                                            return Color{1, 1, 1, StrengthAt({.stops = kept}, fraction)};
                                        },
                                        {.name = "falloff"});
    picture.State()->falloff = std::move(kept);
    return picture;
}

void AddSoftRings(DrawList& list, const Quad& picture, const SoftRings& shape, Blend blend) {
    if (shape.stops.empty() || shape.radius <= 0) return;
    const float peak = picture[0].color.a;
    int most = 0;
    for (std::size_t stop = 0; stop < shape.stops.size(); ++stop)
        most = std::max(most, RingCorners(shape.stops, stop, peak, shape.levels));
    const auto ring = [&](std::size_t stop) {
        // Between two corners a ring's straight side runs nearer the middle than the circle, where the shape is as
        // strong as a little way in: each corner meets it halfway, so that the side's middle lies as far off the
        // other way.
        const int corners = shape.ownCorners ? RingCorners(shape.stops, stop, peak, shape.levels) : most;
        const float sag = 1 - std::cos(kPi / static_cast<float>(corners));
        const FalloffStop& here = shape.stops[stop];
        const FalloffStop& in = shape.stops[stop > 0 ? stop - 1 : 0];
        const float inward =
            here.distance > in.distance ? (here.strength - in.strength) / (here.distance - in.distance) : 0;
        return Circle(shape, here.distance, corners, inward * here.distance * sag / 2);
    };

    Builder builder(picture, shape);
    const Point middle{shape.middle, StrengthAt(shape, shape.middle)};
    const auto disc = [&](const std::vector<Point>& outline) {
        for (std::size_t i = 0; i < outline.size(); ++i)
            builder.Add(middle, outline[i], outline[(i + 1) % outline.size()]);
    };
    std::size_t next = 1;
    std::vector<Point> inner;
    if (shape.stops.front().distance <= 0 && shape.stops.size() > 1) {
        inner = ring(next++);
        disc(inner);
    } else if (shape.stops.front().strength > 0) {
        // Inside the first stop the shape is as strong as there.
        inner = ring(0);
        disc(inner);
    } else {
        // Nothing to paint where that is nothing: the hole's sides touch its circle, so that it holds the whole of
        // it, and its corners lie out where the shape is still within half a level of clear.
        const FalloffStop& clear = shape.stops.front();
        const int corners = RingCorners(shape.stops, 0, peak, 0.5f);
        inner = Circle(shape, clear.distance / std::cos(kPi / static_cast<float>(corners)), corners, 0);
        for (Point& corner : inner) corner.strength = clear.strength;
    }
    for (std::size_t stop = next; stop < shape.stops.size(); ++stop) {
        const std::vector<Point> outer = ring(stop);
        AddBand(builder, inner, outer);
        if (builder.Full()) builder.Flush(list, blend);
        inner = outer;
    }
    builder.Flush(list, blend);
}

}  // namespace qv
