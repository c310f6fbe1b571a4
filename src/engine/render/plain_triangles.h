// Plain-colour triangles, as a light shaft's soft beam, painted by the processor into a picture in memory as the
// rasteriser paints them: each pixel whose centre a triangle covers, a pixel whose centre lies on a side that two
// triangles share given to one of them alone, its colour run straight between the corners, rounded to 8 bits and
// premultiplied over what lies under it. A software rasteriser pays 9 to 10 ns of processor time for such a pixel of
// long, thin triangles; here it costs a few. Private to the renderer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/composed_layers.h"
#include "engine/render/draw_list.h"

namespace qv {

struct PlainTriangle {
    std::array<std::int64_t, 3> x, y;  // the corners in 256ths of a pixel, counter-clockwise
    // Each channel's level of 255 at the first corner, in BGRA order, and how much it grows a pixel across and up.
    std::array<float, 4> level, across, up;
    float firstX = 0, firstY = 0;
    DrawList::Scissor reach;  // the pixels that it may paint, within its run's clip
};

// The triangles of the list's runs from `firstRun` on, within `within`; none unless every one is of plain colour,
// unmasked, with its corners within a million pixels, as `PaintPlainTriangles` paints it.
std::optional<std::vector<PlainTriangle>> PlainTriangles(const DrawList& list, std::size_t firstRun,
                                                         const DrawList::Scissor& within);

// Paints them, in order, into `frame` within `within`; returns the pixels painted. Pixels of its rows beyond `within`
// may be read and written again as they were, so no other thread may paint those rows meanwhile.
double PaintPlainTriangles(std::span<const PlainTriangle> triangles, ComposedFrame& frame,
                           const DrawList::Scissor& within);

// Told on the painting's own thread of each band's parts of the regions once they are painted, the bands in any order.
using BandPainted = std::function<void(std::span<const DrawList::Scissor>)>;

// Into the regions of `frame`, which do not overlap, a picture laid with its bottom left corner at (x, y) that covers
// them, and the triangles over it, on the workers' threads in bands of rows; returns the pixels of triangles painted.
double PaintOver(const KeptPixels& under, int x, int y, std::span<const PlainTriangle> triangles,
                 std::span<const DrawList::Scissor> regions, ComposedFrame& frame, const BandPainted& painted = {});
// Of that painting, the rows from `bottom` to `top`, adding the parts of the regions painted to `pieces` where given;
// and into how many such bands of about as many rows a painting within `bounds` is parted.
double PaintBandOver(const KeptPixels& under, int x, int y, std::span<const PlainTriangle> triangles,
                     std::span<const DrawList::Scissor> regions, ComposedFrame& frame, int bottom, int top,
                     std::vector<DrawList::Scissor>* pieces = nullptr);
int BandsOver(std::span<const PlainTriangle> triangles, const DrawList::Scissor& bounds);

}  // namespace qv
