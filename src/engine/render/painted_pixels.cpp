/*
 * Measures in square pixels how much triangles and rectangles cover within given regions, for the
 * tallies in `PaintedPixels`. `AreaOfShapes` and `MovingPixels` both clip each triangle to a
 * region narrowed by its own reach or scissor, and sum what `AreaWithin` finds. Shapes that
 * overlap are each counted in full, so a sum can exceed the regions' own area.
 */
#include "engine/render/painted_pixels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/polygon_cut.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using Corner = DrawList::PackedVertex;

// A triangle cut by four lines has at most seven corners.
double AreaWithin(const std::array<Corner, 3>& triangle, const Scissor& rect) {
    if (rect.right <= rect.left || rect.top <= rect.bottom) return 0;
    std::array<Corner, 8> a{triangle[0], triangle[1], triangle[2]};
    std::array<Corner, 8> b{};
    std::size_t count = 3;
    // The four cuts pass the polygon from `a` to `b` and back, so the result ends in `a`; adding
    // or dropping a cut would leave it in the other array.
    count = CutAlong(std::span(a).first(count), b.data(), true, static_cast<float>(rect.left), 1);
    count = CutAlong(std::span(b).first(count), a.data(), true, static_cast<float>(rect.right), -1);
    count = CutAlong(std::span(a).first(count), b.data(), false, static_cast<float>(rect.bottom), 1);
    count = CutAlong(std::span(b).first(count), a.data(), false, static_cast<float>(rect.top), -1);
    // The shoelace sum. The triangle (0,0), (4,0), (0,4) cut at x = 2 becomes (0,0), (2,0), (2,2),
    // (0,4), whose terms 0 + 4 + 8 + 0 give an area of 6. With no corners left the loop does not
    // run, and the area is 0.
    double twice = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Corner& p = a[i];
        const Corner& q = a[(i + 1) % count];
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::abs(twice) / 2;
}

}  // namespace

PaintedPixels& PaintedPixels::operator+=(const PaintedPixels& other) {
    copied += other.copied;
    moving += other.moving;
    still += other.still;
    over += other.over;
    hidden += other.hidden;
    targets += other.targets;
    composed += other.composed;
    return *this;
}

double AreaOf(std::span<const Scissor> rectangles) {
    double area = 0;
    for (const Scissor& rect : rectangles) {
        // Both sides are tested, as a rectangle inverted both ways would otherwise add a positive
        // product: -2 by -3 makes 6.
        if (rect.right > rect.left && rect.top > rect.bottom) {
            area += static_cast<double>(rect.right - rect.left) * (rect.top - rect.bottom);
        }
    }
    return area;
}

double AreaOfShapes(std::span<const PaintedShape> shapes, std::span<const Scissor> regions,
                    std::span<const std::uint32_t> firstRuns) {
    double area = 0;
    for (std::size_t i = 0; i < regions.size() && i < firstRuns.size(); ++i) {
        for (const PaintedShape& shape : shapes) {
            // Stopping here relies on the shapes being in ascending order of run. With a first run
            // of 5, those of runs 0 to 4 count.
            if (shape.run >= firstRuns[i]) break;
            area += AreaWithin(shape.corners, Intersection(regions[i], shape.reach));
        }
    }
    return area;
}

PaintedPixels MovingPixels(const DrawList& list, std::span<const Scissor> regions,
                           std::span<const std::uint8_t> still) {
    PaintedPixels painted;
    std::size_t index = 0;
    for (const DrawList::Run& run : list.Runs()) {
        // `index` numbers triangles across the whole list and moves on even for runs skipped by
        // their stencil, which keeps it in step with `still`. Triangles past the end of `still`
        // count as moving.
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3, ++index) {
            if (run.stencil != DrawList::Stencil::Test) continue;
            const std::uint32_t* corners = &list.Indices()[run.firstIndex + i];
            const std::array<Corner, 3> triangle = {list.Vertices()[corners[0]], list.Vertices()[corners[1]],
                                                    list.Vertices()[corners[2]]};
            double area = 0;
            for (const Scissor& region : regions) area += AreaWithin(triangle, Intersection(region, run.scissor));
            (index < still.size() && still[index] ? painted.still : painted.moving) += area;
        }
    }
    return painted;
}

}  // namespace qv
