/*
 * Cuts the triangles of a draw list to the regions of a repaint, and answers which rectangles lie
 * near some pixels. Sort points its views either at the arrays of the list and batcher or at its
 * own, so they hold only while those arrays stay unchanged. On the cutting path, Cut asks the grid
 * for nearby regions, CutInto tests and clips against one of them, and PlaceOf or Emit stores the
 * corners. PartsNear uses the same grid for a yes or no.
 */
#include "engine/render/region_batches.h"

#include "engine/render/polygon_cut.h"
#include "engine/render/rectangles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using Vertex = DrawList::PackedVertex;

// A pixel more on each side allows for rounding; a corner that is not a number reaches everywhere.
Scissor PixelsOf(const Vertex* const (&corners)[3]) {
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = std::numeric_limits<float>::lowest(), top = right;
    for (const Vertex* corner : corners) {
        const Vertex& vertex = *corner;
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y)) return {-(1 << 15), -(1 << 15)};
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
        bottom = std::min(bottom, vertex.y);
        top = std::max(top, vertex.y);
    }
    // The right and top edges are exclusive. Corners from x 10.2 to 20.7 give left 9 and right 22:
    // pixels 10 to 20, and one more on either side.
    return {PixelBelow(left) - 1, PixelBelow(bottom) - 1, PixelBelow(right) + 2, PixelBelow(top) + 2};
}

// A triangle cut by four lines has at most seven corners.
using Polygon = std::array<Vertex, 8>;

}  // namespace

void RegionBatches::Sort(const DrawList& list, const Batcher& batcher, std::span<const Scissor> regions,
                         std::span<const std::uint32_t> firstRuns, std::span<const std::uint32_t> runOfVertex) {
    _indices.clear();
    _pieces.clear();
    _firstRuns = firstRuns;
    _runOfVertex = runOfVertex;
    const std::vector<Batcher::Batch>& batches = batcher.Batches();
    // Nothing is cut or copied here: a piece is the batch's own index range. Without regions, all
    // batches are taken.
    if (regions.size() <= 1 && firstRuns.empty()) {
        _vertices = list.Vertices();
        _slots = batcher.Slots();
        _indexView = batcher.Indices();
        for (std::size_t b = 0; b < batches.size(); ++b) {
            if (regions.empty() || Overlap(batches[b].reach, regions.front())) {
                _pieces.push_back({b, batches[b].firstIndex, batches[b].indexCount});
            }
        }
        return;
    }
    // Only the corners of what is drawn are kept, each once, rather than a copy of all the list's.
    _listVertices = list.Vertices();
    _listSlots = batcher.Slots();
    _ownVertices.clear();
    _ownSlots.clear();
    _corners.Start(_listVertices.size());
    // Cut makes the same test against kMost. The two must agree, or it would ask a grid still laid
    // for an earlier call's regions.
    if (regions.size() <= RegionGrid::kMost) _grid.Lay(regions);
    for (std::size_t b = 0; b < batches.size(); ++b) {
        const Batcher::Batch& batch = batches[b];
        if (std::ranges::none_of(regions, [&](const Scissor& region) { return Overlap(batch.reach, region); }))
            continue;
        const auto first = static_cast<std::uint32_t>(_indices.size());
        for (std::uint32_t i = batch.firstIndex; i + 3 <= batch.firstIndex + batch.indexCount; i += 3) {
            Cut(batcher, i, regions);
        }
        const auto count = static_cast<std::uint32_t>(_indices.size()) - first;
        // A batch's reach may meet a region though none of its triangles does; it then gets no
        // piece.
        if (count > 0) _pieces.push_back({b, first, count});
    }
    // The views are set only now, since the vectors may move their storage while they grow.
    _vertices = _ownVertices;
    _slots = _ownSlots;
    _indexView = _indices;
}

// The triangle whole into a region that holds it, and cut to the others that it meets, in the regions' order.
void RegionBatches::Cut(const Batcher& batcher, std::uint32_t first, std::span<const Scissor> regions) {
    const std::uint32_t* corners = &batcher.Indices()[first];
    Triangle triangle{{&_listVertices[corners[0]], &_listVertices[corners[1]], &_listVertices[corners[2]]},
                      corners,
                      _listSlots[corners[0]]};
    triangle.pixels = PixelsOf(triangle.corners);
    // Too many regions for the grid's mask, so they are tried one by one.
    if (regions.size() > RegionGrid::kMost) {
        for (std::size_t i = 0; i < regions.size(); ++i) {
            if (CutInto(triangle, regions[i], i)) return;
        }
        return;
    }
    const RegionGrid::Mask near = _grid.Near(triangle.pixels);
    for (std::size_t word = 0; word < near.size(); ++word) {
        // Clearing the lowest set bit each time visits the regions in ascending order. Bit 6 of
        // word 1 is region 70.
        for (std::uint64_t bits = near[word]; bits != 0; bits &= bits - 1) {
            const std::size_t i = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            if (CutInto(triangle, regions[i], i)) return;
        }
    }
}

// Its part within the region, if any; true when that is the whole triangle, painted there or not.
bool RegionBatches::CutInto(const Triangle& triangle, const Scissor& region, std::size_t index) {
    // The grid answers by cells of 64 pixels, so a region it names may still miss the triangle.
    if (!Overlap(triangle.pixels, region)) return false;
    // With a first run of 5 for the region, a triangle of run 3 adds nothing here. If the region
    // holds it whole, the answer is still true, which ends the search.
    if (!_firstRuns.empty() && _runOfVertex[triangle.indices[0]] < _firstRuns[index])
        return Contains(region, triangle.pixels);
    if (Contains(region, triangle.pixels)) {
        for (int corner = 0; corner < 3; ++corner) _indices.push_back(PlaceOf(triangle.indices[corner]));
        return true;
    }
    // Corners are copied, then pass back and forth between two arrays, one cut for each side.
    // After four cuts, an even number, the result is in `a` again.
    Polygon a{*triangle.corners[0], *triangle.corners[1], *triangle.corners[2]};
    Polygon b;
    std::size_t count = 3;
    count = CutAlong(std::span(a).first(count), b.data(), true, static_cast<float>(region.left), 1);
    count = CutAlong(std::span(b).first(count), a.data(), true, static_cast<float>(region.right), -1);
    count = CutAlong(std::span(a).first(count), b.data(), false, static_cast<float>(region.bottom), 1);
    count = CutAlong(std::span(b).first(count), a.data(), false, static_cast<float>(region.top), -1);
    Emit(std::span(a).first(count), triangle.slot);
    return false;
}

// Vertex and slot are added together, so one index serves both arrays.
std::uint32_t RegionBatches::PlaceOf(std::uint32_t vertex) {
    return _corners.Place(vertex, [&] {
        _ownVertices.push_back(_listVertices[vertex]);
        _ownSlots.push_back(_listSlots[vertex]);
        return static_cast<std::uint32_t>(_ownVertices.size() - 1);
    });
}

// Cutting may leave fewer than three corners, which make no triangle. What remains goes in as new
// vertices, not through the corner map, because cut corners have no place in the list. They all
// take the slot of the triangle's first corner.
void RegionBatches::Emit(std::span<const Vertex> polygon, float slot) {
    if (polygon.size() < 3) return;
    const auto base = static_cast<std::uint32_t>(_ownVertices.size());
    _ownVertices.insert(_ownVertices.end(), polygon.begin(), polygon.end());
    _ownSlots.insert(_ownSlots.end(), polygon.size(), slot);
    FanInto(_indices, base, polygon.size());
}

void RegionGrid::Lay(std::span<const Scissor> regions) {
    _box = {0, 0, 0, 0};
    for (const Scissor& region : regions) {
        if (!IsEmpty(region)) _box = IsEmpty(_box) ? region : Union(_box, region);
    }
    // Rounded up, so a box 130 pixels wide gets 3 columns. With only empty regions the box is
    // empty too, and there are no cells.
    _columns = (_box.right - _box.left + kCell - 1) / kCell;
    _rows = (_box.top - _box.bottom + kCell - 1) / kCell;
    _cells.assign(static_cast<std::size_t>(_columns) * _rows, Mask{});
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (IsEmpty(regions[i])) continue;
        // Regions lie inside the box, as EachCell needs. Region 70 sets bit 6 of word 1 in the
        // cells it reaches.
        EachCell(regions[i], [&](std::size_t cell) { _cells[cell][i / 64] |= std::uint64_t{1} << (i % 64); });
    }
}

RegionGrid::Mask RegionGrid::Near(const Scissor& pixels) const {
    Mask near{};
    // Clipping to the box keeps the cell numbers within the array, even for a triangle that
    // reaches far outside. Pixels wholly outside give an empty rectangle, which visits no cell and
    // leaves the mask zero.
    EachCell(Intersection(pixels, _box), [&](std::size_t cell) {
        for (std::size_t word = 0; word < near.size(); ++word) near[word] |= _cells[cell][word];
    });
    return near;
}

// Only a view of the rectangles is stored, so the caller's array must outlive this object.
PartsNear::PartsNear(std::span<const Scissor> parts) : _parts(parts) {
    if (parts.size() <= RegionGrid::kMost) _grid.Lay(parts);
}

// The grid only narrows the choice; a candidate counts once its own rectangle overlaps the pixels,
// and the first such ends the search.
bool PartsNear::Meet(const Scissor& pixels) const {
    const auto meets = [&](std::size_t i) { return Overlap(_parts[i], pixels); };
    if (_parts.size() > RegionGrid::kMost) {
        for (std::size_t i = 0; i < _parts.size(); ++i) {
            if (meets(i)) return true;
        }
        return false;
    }
    const RegionGrid::Mask near = _grid.Near(pixels);
    for (std::size_t word = 0; word < near.size(); ++word) {
        for (std::uint64_t bits = near[word]; bits != 0; bits &= bits - 1) {
            if (meets(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)))) return true;
        }
    }
    return false;
}

}  // namespace qv
