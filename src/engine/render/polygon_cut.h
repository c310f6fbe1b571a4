// Cutting a convex polygon of packed corners along a line of the target. Private to the renderer.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

// Appends the triangles of a convex polygon of `corners` from `base` on, fanned from its first corner.
inline void FanInto(std::vector<std::uint32_t>& indices, std::uint32_t base, std::size_t corners) {
    for (std::uint32_t i = 1; i + 1 < corners; ++i) {
        indices.push_back(base);
        indices.push_back(base + i);
        indices.push_back(base + i + 1);
    }
}

// The nearest whole number to a level, halves away from zero, as the library's lround gives it but without its call,
// an eighth of what cutting a frame's triangles at its regions cost: a float less its whole part is exact.
inline std::uint8_t NearestLevel(float level) {
    if (!(level >= 0 && level <= 255)) return static_cast<std::uint8_t>(std::lround(level));
    const float whole = std::trunc(level);
    return static_cast<std::uint8_t>(static_cast<int>(whole) + (level - whole >= 0.5f ? 1 : 0));
}

// The point at `t` from `a` to `b`, with each of its attributes as far between theirs.
inline DrawList::PackedVertex Between(const DrawList::PackedVertex& a, const DrawList::PackedVertex& b, float t) {
    const auto mix = [t](float from, float to) { return from + (to - from) * t; };
    DrawList::PackedVertex v{mix(a.x, b.x),
                             mix(a.y, b.y),
                             mix(a.u, b.u),
                             mix(a.v, b.v),
                             {},
                             mix(a.edge, b.edge),
                             mix(a.sharpness, b.sharpness)};
    for (std::size_t i = 0; i < v.color.size(); ++i) {
        v.color[i] = NearestLevel(mix(a.color[i], b.color[i]));
    }
    return v;
}

// Writes to `out`, which has room for one corner more than `in`, the part of the polygon on the side of `line` where
// a corner's x (or y) less the line, times `sign`, is not negative, and returns its corners' count. The new corners
// lie on the line exactly, each worked out from the lower end of its side: two polygons that share a side walk it in
// opposite ways, and must both be cut at the very same point, or a pixel on that side is painted twice or not at all.
inline std::size_t CutAlong(std::span<const DrawList::PackedVertex> in, DrawList::PackedVertex* out, bool alongX,
                            float line, float sign) {
    const auto coordinate = [alongX](const DrawList::PackedVertex& v) { return alongX ? v.x : v.y; };
    const auto inside = [&](const DrawList::PackedVertex& v) { return (coordinate(v) - line) * sign >= 0; };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const DrawList::PackedVertex& a = in[i];
        const DrawList::PackedVertex& b = in[(i + 1) % in.size()];
        if (inside(a)) out[kept++] = a;
        if (inside(a) != inside(b)) {
            const bool rising = coordinate(a) < coordinate(b);
            const DrawList::PackedVertex& low = rising ? a : b;
            const DrawList::PackedVertex& high = rising ? b : a;
            DrawList::PackedVertex cut =
                Between(low, high, (line - coordinate(low)) / (coordinate(high) - coordinate(low)));
            (alongX ? cut.x : cut.y) = line;
            out[kept++] = cut;
        }
    }
    return kept;
}

}  // namespace qv
