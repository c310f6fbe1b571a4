// Rectangles of a large picture in which every pixel is clear, or every one opaque, found on a grid of cells laid on
// it. Where each row of a picture holds both, as a layer of hills against the sky does, its rows tell nothing, but
// these tell which parts of a draw of it paint nothing and which hide what lies under it. Private to the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"

namespace qv {

struct CellCoverage {
    using Texels = DrawList::Scissor;  // of the picture measured, from its first row

    // Each kind the largest first, and none of them overlapping another of its kind.
    std::vector<Texels> clear;  // nothing in them, colour or alpha
    std::vector<Texels> opaque;
};

// Of `count` pixels side by side: whether any byte of them is set, and whether every one is opaque.
struct SpanCoverage {
    bool painted;
    bool opaque;
};
SpanCoverage MeasureSpan(const std::uint8_t* pixels, int count);

// Of a picture with premultiplied alpha, a page of sprites too; none for one under 8 cells a side.
std::shared_ptr<const CellCoverage> MeasureCells(const Bitmap& picture);
// Of a render target of that size, painted from clear: the cells that no painting triangle of `list` reaches are clear,
// as round the turned light shafts of a battle's backdrop. None for a target no larger than a page of sprites.
std::shared_ptr<const CellCoverage> UnpaintedCells(const DrawList& list, int width, int height);

// Of a render target of that size, painted from clear: clear where no triangle of `list` reaches a cell or `clear`
// rectangles of whole pixels cover it, opaque where `opaque` ones do, as a picture of one of a backdrop's layers shows
// what the layer's own picture tells of its cells.
std::shared_ptr<const CellCoverage> PaintedCells(const DrawList& list, int width, int height,
                                                 std::span<const DrawList::Scissor> clear,
                                                 std::span<const DrawList::Scissor> opaque);

// The largest rectangles of the cells of a grid `columns` wide, row after row from the first, for which `marked`
// holds, at most `most` of them, none smaller than `smallest` cells nor narrower than `narrowest` either way.
std::vector<DrawList::Scissor> LargestRectangles(std::vector<std::uint8_t> marked, int columns, std::size_t most,
                                                 int smallest, int narrowest = 1);

}  // namespace qv
