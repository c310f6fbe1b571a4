#include "engine/render/unchanged_cover.h"

#include <algorithm>
#include <utility>

#include "engine/render/changed_regions.h"
#include "engine/render/hidden_parts.h"
#include "engine/render/rectangles.h"
#include "engine/render/still_picture.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

// Adds to `out` what is left of `area` outside each of the rectangles, but for pieces too small to matter. Most of the
// rectangles lie far from it, and are passed by the rectangle round what is left, weighed anew only once that changes.
// Its pieces' storage is kept for the thread's next cut, since a frame cuts every region and every opaque shape.
void AddLeftOutside(const Scissor& area, std::span<const Scissor> holes, long long least, std::vector<Scissor>& out) {
    thread_local std::vector<Scissor> left, next;
    left.assign(1, area);
    Scissor bounds = area;
    for (const Scissor& hole : holes) {
        if (!Overlap(hole, bounds)) continue;
        next.clear();
        for (const Scissor& part : left) AddOutside(part, hole, next);
        left.clear();
        for (const Scissor& part : next) {
            if (Area(part) >= least) left.push_back(part);
        }
        if (left.empty()) break;
        bounds = BoundsOf(left);
    }
    out.insert(out.end(), left.begin(), left.end());
}

}  // namespace

std::vector<Scissor> UnchangedCover::Cut(const DrawList& list, std::span<const std::int32_t> pairs,
                                         std::span<const Scissor> regions, std::span<const Scissor> pixels) {
    Measure(list, pixels);
    std::vector<Scissor> cut(regions.begin(), regions.end());
    bool known = pairs.size() == _shapes.size() && !regions.empty();
    _lastPaired.assign(_lastShapes.size(), 0);
    for (std::size_t i = 0; i < pairs.size() && known; ++i) {
        const auto pair = static_cast<std::size_t>(pairs[i]);
        if (pairs[i] >= 0 && pair >= _lastShapes.size()) known = false;
        if (pairs[i] >= 0 && known) _lastPaired[pair] = 1;
        // A mask that came, went or changed may change what any shape that it cuts paints.
        if (pairs[i] < 0 && _shapes[i].masks) known = false;
    }
    for (std::size_t i = 0; i < _lastShapes.size() && known; ++i) known = _lastPaired[i] || !_lastShapes[i].masks;
    if (known) {
        const std::vector<std::vector<Scissor>> covers = Covers(list, pairs, regions);
        cut.clear();
        for (std::size_t i = 0; i < regions.size(); ++i) AddLeftOutside(regions[i], covers[i], 1, cut);
        // Every draw call is cut at every region's edges, so a cut into many pieces costs the game's thread more than
        // it saves: a fight's frame of the whole screen came out in up to 250, and took 20 ms of the game's thread.
        // Past as many pieces again as the regions' most, or twice that in all, the regions stay whole; the idle
        // menu's cut leaves at most about 90.
        if (cut.size() > std::min(regions.size() + kMostChangedRegions, 2 * kMostChangedRegions))
            cut.assign(regions.begin(), regions.end());
    }
    _lastShapes.swap(_shapes);
    return cut;
}

void UnchangedCover::Measure(const DrawList& list, std::span<const Scissor> pixels) {
    _shapes.clear();
    for (const DrawList::Run& run : list.Runs()) {
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) {
            const std::size_t shape = _shapes.size();
            _shapes.push_back({shape < pixels.size() ? pixels[shape] : TrianglePixels(list, run, i),
                               run.stencil != DrawList::Stencil::Test});
        }
    }
}

// From the last run back: what changed after a run, in this frame's list or the last one's, is what may show over it.
std::vector<std::vector<Scissor>> UnchangedCover::Covers(const DrawList& list, std::span<const std::int32_t> pairs,
                                                         std::span<const Scissor> regions) const {
    const Scissor bounds = BoundsOf(regions);
    std::vector<Scissor> changedAfter;
    std::vector<std::vector<Scissor>> covers(regions.size());
    std::vector<Scissor> opaque;
    std::size_t end = _shapes.size();
    std::size_t lastEnd = _lastShapes.size();  // the last frame's triangles from here on are among changedAfter
    const auto& runs = list.Runs();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const std::size_t first = end - run->indexCount / 3;
        bool stands = first < end;
        Scissor reach{0, 0, 0, 0};
        for (std::size_t i = first; i < end && stands; ++i) {
            stands = pairs[i] >= 0;
            reach = IsEmpty(reach) ? _shapes[i].pixels : Union(reach, _shapes[i].pixels);
        }
        opaque.clear();
        if (stands && Overlap(reach, bounds)) AddOpaqueRects(list, *run, opaque);
        if (!opaque.empty()) {
            for (const auto from = static_cast<std::size_t>(pairs[first]) + 1; lastEnd > from; --lastEnd) {
                if (!_lastPaired[lastEnd - 1]) changedAfter.push_back(_lastShapes[lastEnd - 1].pixels);
            }
        }
        for (const Scissor& rect : opaque) {
            for (std::size_t i = 0; i < regions.size(); ++i) {
                const Scissor within = Intersection(rect, regions[i]);
                if (Area(within) < kLeastCut) continue;
                AddLeftOutside(within, changedAfter, kLeastCut, covers[i]);
            }
        }
        for (std::size_t i = first; i < end; ++i) {
            if (pairs[i] < 0) changedAfter.push_back(_shapes[i].pixels);
        }
        end = first;
    }
    return covers;
}

}  // namespace qv
