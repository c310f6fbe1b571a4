// Of a frame's changed regions, the parts that show as before: those that an opaque shape covers which stands as it
// stood, with nothing over it that came, went or changed, as a still button over a glow that pulses under it. A pixel's
// colour depends only on the triangles over it, in order, so such a pixel needs no painting. Needs no graphics card.
// Private to the renderer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

class UnchangedCover {
public:
    using Scissor = DrawList::Scissor;

    // Covers smaller than this many pixels are not cut out: each cut adds regions for every draw call to be cut at.
    static constexpr long long kLeastCut = 2048;

    // Follows the frame's list, with `pairs` as ChangedRegions found them against the last one followed, and returns
    // the regions less what shows as before. Without pairs, as for a frame painted whole, they are returned whole.
    // `pixels`, when given, are TrianglesPixels of the list.
    std::vector<Scissor> Cut(const DrawList& list, std::span<const std::int32_t> pairs,
                             std::span<const Scissor> regions, std::span<const Scissor> pixels = {});

private:
    struct Shape {
        Scissor pixels;
        bool masks;  // shapes a mask rather than painting
    };

    void Measure(const DrawList& list, std::span<const Scissor> pixels);
    // Within each region, the opaque rectangles of the runs whose triangles all stand as they stood, less what changed
    // over them.
    std::vector<std::vector<Scissor>> Covers(const DrawList& list, std::span<const std::int32_t> pairs,
                                             std::span<const Scissor> regions) const;

    std::vector<Shape> _shapes;      // of the frame's triangles
    std::vector<Shape> _lastShapes;  // of the last frame's
    std::vector<std::uint8_t> _lastPaired;
};

}  // namespace qv
