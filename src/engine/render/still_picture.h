// Sorts a frame's triangles into those that have stood still for a while and the rest, so that a renderer can paint
// the still ones once into two kept pictures, one under whatever moves and one over it, and each frame copy the changed
// regions from the first, paint what moves and lay the second over them. A triangle joins the still ones when it has
// painted the same for some frames and no moving triangle lies both under and over it; one that follows a moving
// triangle closely goes over, so that the mover may drift under it, unless a moving triangle also follows it closely.
// The sort is kept while the still ones stay as they were. Needs no graphics card.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

// The pixels that a run's triangle, its corners from `first` on, may paint, a pixel more on each side for rounding,
// within its clip; the whole clip when a corner is not a number.
DrawList::Scissor TrianglePixels(const DrawList& list, const DrawList::Run& run, std::uint32_t first);
// Those of every triangle of the list, in order, into `out`. A triangle paired with one of the last frame's list (see
// ChangedRegions), which has the very same corners and clip, takes its pixels from `last`, those of that list.
void TrianglesPixels(const DrawList& list, std::span<const std::int32_t> pairs, std::span<const DrawList::Scissor> last,
                     std::vector<DrawList::Scissor>& out);

class StillPicture {
public:
    // Frames that a triangle must have painted the same before it may join, and that a repaint of the kept pictures
    // waits for after another, only to take in more.
    static constexpr std::uint32_t kSettledFrames = 30;
    // Within kSettledFrames of a new screen, a frame painted whole, as under the fade from black that opens every
    // screen, paints the kept pictures for what it costs to paint the frame: what has painted the same for this many
    // frames joins them.
    static constexpr std::uint32_t kNewScreenSettledFrames = 2;

    enum class Use : std::uint8_t {
        None,     // paint the frame whole: too little stands still
        Kept,     // the kept pictures show Under() and Over()
        Repaint,  // paint the kept pictures anew from Under() and Over() first
    };

    // `pairs` tells, for each triangle of `list` in order, where the same triangle stood in the last frame's list, or
    // -1 (see ChangedRegions). Empty, as for a frame painted whole, it forgets every triangle's past.
    // `whole` tells that the frame paints all of the target. `pixels`, when given, are TrianglesPixels of the list.
    Use Follow(const DrawList& list, std::span<const std::int32_t> pairs, int width, int height, bool whole = false,
               std::span<const DrawList::Scissor> pixels = {});
    // A new screen begins, whose first frames are painted whole while it fades in.
    void NewScreen() { _sinceScreen = 0; }

    // Each has every mask's shapes when the masks stand still and it has some of what they cut.
    const DrawList& Under() const { return _under; }
    const DrawList& Over() const { return _over; }
    // What a frame paints between the two, with every mask's shapes when it has some of what they cut. The renderer
    // adds the over picture's quads.
    DrawList& Moving() { return _moving; }
    // For each triangle of Moving() in order, whether it has stood still, and is painted there only for lying between
    // moving ones.
    std::span<const std::uint8_t> MovingStill() const { return _movingStill; }
    // Where the over picture has anything, in rectangles of whole cells within the target.
    const std::vector<DrawList::Scissor>& OverReach() const { return _overReach; }
    // Where the shapes that moved of late lie, with room round them to drift in, within the target; empty when none
    // did. While they keep within it, so does what changes between frames, and the kept pictures need hold no more.
    const DrawList::Scissor& MovingReach() const { return _movingReach; }

private:
    enum Band : std::uint8_t { kMoving, kUnder, kOver };
    class Cells;
    // A triangle of the frame being sorted, and the pixels that it may paint.
    struct Shape {
        const DrawList::Run* run;
        DrawList::Scissor pixels;
    };

    void Measure(const DrawList& list, std::span<const DrawList::Scissor> pixels);
    void Age(std::span<const std::int32_t> pairs, std::size_t count);
    bool StillKept(int width, int height) const;
    double Settle(int width, int height);
    void Split(const DrawList& list, Use use, int width, int height);

    std::vector<std::uint32_t> _ages;  // of the last frame's triangles
    std::vector<std::uint8_t> _bands;  // of the last frame's triangles, while the kept pictures show them
    std::size_t _keptCount = 0;
    std::uint32_t _sinceRepaint = 0;
    std::uint32_t _sinceScreen = kSettledFrames;
    std::uint32_t _settledAfter = kSettledFrames;  // frames, for the frame being sorted
    bool _masksStill = false;                      // of the frame being sorted
    // For the frame being sorted.
    std::vector<Shape> _shapes;
    std::vector<std::uint32_t> _newAges;
    std::vector<std::uint8_t> _newBands;
    std::vector<std::uint8_t> _settled;
    std::vector<std::uint8_t> _keep;
    DrawList _under;
    DrawList _over;
    DrawList _moving;
    std::vector<std::uint8_t> _movingStill;
    std::vector<DrawList::Scissor> _overReach;
    DrawList::Scissor _movingReach{0, 0, 0, 0};
};

}  // namespace qv
