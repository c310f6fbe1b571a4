// How many texels of a texture a pixel of a triangle spans. Private to the renderer.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/render/draw_list.h"

namespace qv {

// The shader samples with a bias of -0.4 between the nearest mipmaps, so the largest is read until a pixel spans 2^0.9
// texels; this stays clear of that edge.
constexpr float kShrinkWithoutMipmaps = 1.7f;

// The mipmap that the shader's bias reads for a pixel that spans so many texels (squared), as a software rasteriser
// works it out: half the logarithm of the square, less 0.4, to the nearest level. The logarithm is taken as the
// exponent and the mantissa's fraction, which lies under the true one between powers of two, so the largest is read
// until a pixel spans 1.9 texels (the square 2 times 1.8), the next until 3.8, and so on.
inline int BiasedLevel(float squared, int lastLevel) {
    if (!(squared >= 1)) return 0;
    int exponent = 0;
    const float mantissa = std::frexp(squared, &exponent) * 2;
    const float lod = 0.5f * (static_cast<float>(exponent - 1) + mantissa - 1) - 0.4f;
    return std::clamp(static_cast<int>(std::floor(lod + 0.5f)), 0, lastLevel);
}

// The texels that one pixel steps over, along the screen's axis where that is most, squared; zero for a triangle of no
// area.
inline float SquaredTexelsPerPixel(const DrawList::PackedVertex& a, const DrawList::PackedVertex& b,
                                   const DrawList::PackedVertex& c, float width, float height) {
    const float x1 = b.x - a.x, y1 = b.y - a.y, x2 = c.x - a.x, y2 = c.y - a.y;
    const float area = x1 * y2 - y1 * x2;
    if (area == 0) return 0;
    const float u1 = (b.u - a.u) * width, v1 = (b.v - a.v) * height;
    const float u2 = (c.u - a.u) * width, v2 = (c.v - a.v) * height;
    const float dudx = (u1 * y2 - u2 * y1) / area, dvdx = (v1 * y2 - v2 * y1) / area;
    const float dudy = (u2 * x1 - u1 * x2) / area, dvdy = (v2 * x1 - v1 * x2) / area;
    return std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
}

// Whether the triangle reads its texels one to a pixel, upright, with their edges on the pixels' edges: each pixel's
// centre then falls on a texel's, where a smooth sampler reads that texel alone, as a nearest one does. A triangle of
// no area paints nothing, and so reads them either way.
inline bool ReadsTexelsOnPixels(const DrawList::PackedVertex& a, const DrawList::PackedVertex& b,
                                const DrawList::PackedVertex& c, float width, float height) {
    constexpr float kOff = 1.0f / 512;
    const float x1 = b.x - a.x, y1 = b.y - a.y, x2 = c.x - a.x, y2 = c.y - a.y;
    const float area = x1 * y2 - y1 * x2;
    if (area == 0) return true;
    const float u1 = (b.u - a.u) * width, v1 = (b.v - a.v) * height;
    const float u2 = (c.u - a.u) * width, v2 = (c.v - a.v) * height;
    const float dudx = (u1 * y2 - u2 * y1) / area, dvdx = (v1 * y2 - v2 * y1) / area;
    const float dudy = (u2 * x1 - u1 * x2) / area, dvdy = (v2 * x1 - v1 * x2) / area;
    const auto near = [](float value, float to) { return std::abs(value - to) < kOff; };
    const auto whole = [&](float value) { return near(value, std::round(value)); };
    return near(std::abs(dudx), 1) && near(std::abs(dvdy), 1) && near(dvdx, 0) && near(dudy, 0) &&
           whole(a.u * width - dudx * a.x) && whole(a.v * height - dvdy * a.y);
}

}  // namespace qv
