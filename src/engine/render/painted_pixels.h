// What a repainted frame covered, in pixels, by what covered them: how much of a still screen's cost its motion makes.
// Private to the renderer, and shown by its owner.
#pragma once

#include <cstdint>
#include <span>

#include "engine/render/draw_list.h"

namespace qv {

struct PaintedShape;

struct PaintedPixels {
    double copied = 0;  // of the kept picture of what lies under everything that moves, into the changed regions
    double moving = 0;  // shapes that have changed lately
    double still = 0;   // shapes that stand still but are painted with the moving ones, caught between them
    double over = 0;    // of the kept picture of what lies over everything that moves
    double hidden = 0;  // of the shapes above, what was left out as unseen: clear parts of pictures, or covered
    // Painted into render targets, the kept pictures among them, by their triangles: apart from what the window shows.
    double targets = 0;
    // Of the kept pictures laid first, composed in memory by the processor, each picture's pixels within the regions;
    // or of a frame of the moving shapes composed in memory over the kept pictures' copies, the shapes' pixels: apart
    // from what the window shows too, which copies the composed picture.
    double composed = 0;

    double Total() const { return copied + moving + still + over - hidden; }
    PaintedPixels& operator+=(const PaintedPixels& other);
};

// The area of the rectangles, which do not overlap.
double AreaOf(std::span<const DrawList::Scissor> rectangles);
// Of shapes painted in memory in order, into each region those before the region's first run left to the rasteriser
// (`firstRuns`), the area within the region and each shape's reach: what the shapes cover there, as the triangles that
// the rasteriser paints are counted, rather than the pixels whose centres they hold.
double AreaOfShapes(std::span<const PaintedShape> shapes, std::span<const DrawList::Scissor> regions,
                    std::span<const std::uint32_t> firstRuns);
// Of the painting triangles of `list`, what lies within the regions, which do not overlap, and each run's clip; those
// for which `still` holds (one for each of the list's triangles in order, or none) count as still.
PaintedPixels MovingPixels(const DrawList& list, std::span<const DrawList::Scissor> regions,
                           std::span<const std::uint8_t> still);

}  // namespace qv
