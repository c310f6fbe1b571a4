// For a repaint of several regions: the triangles of each draw call cut to the regions, so that one call paints its
// part of all of them. A software rasteriser pays far more for a call, and for setting up each of its triangles, than
// for the few pixels of a small region, so a call for each region and draw call would cost more than the pixels saved.
// Triangles are cut at the regions' edges, which lie between pixels, so each pixel is painted as it would be whole.
// Private to the renderer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/batcher.h"
#include "engine/render/corner_map.h"

namespace qv {

// Which of a few regions meet each cell of a grid laid over them, so that a triangle weighs only those of the cells
// that it reaches, rather than every region.
class RegionGrid {
public:
    static constexpr std::size_t kMost = 128;
    using Mask = std::array<std::uint64_t, kMost / 64>;

    // At most kMost of them.
    void Lay(std::span<const DrawList::Scissor> regions);
    // Each region that meets `pixels`, by its place in the order laid, and perhaps others near it.
    Mask Near(const DrawList::Scissor& pixels) const;

private:
    static constexpr int kCell = 64;

    // Each cell that the pixels, within the grid, reach, by its place.
    template <class Visit>
    void EachCell(const DrawList::Scissor& within, Visit&& visit) const {
        if (within.right <= within.left || within.top <= within.bottom) return;
        const int left = (within.left - _box.left) / kCell, right = (within.right - 1 - _box.left) / kCell;
        const int bottom = (within.bottom - _box.bottom) / kCell, top = (within.top - 1 - _box.bottom) / kCell;
        for (int row = bottom; row <= top; ++row) {
            for (int column = left; column <= right; ++column) visit(static_cast<std::size_t>(row) * _columns + column);
        }
    }

    DrawList::Scissor _box{0, 0, 0, 0};  // round the regions
    int _columns = 0;
    int _rows = 0;
    std::vector<Mask> _cells;
};

// Rectangles laid on a grid where they are few enough for one, so that whether any of them meets some pixels is
// weighed only against those near them. It holds on to the rectangles.
class PartsNear {
public:
    explicit PartsNear(std::span<const DrawList::Scissor> parts);
    // Whether any of them shares a pixel with `pixels`.
    bool Meet(const DrawList::Scissor& pixels) const;

private:
    std::span<const DrawList::Scissor> _parts;
    RegionGrid _grid;
};

class RegionBatches {
public:
    struct Piece {
        std::size_t batch;  // in the batcher's order
        std::uint32_t firstIndex;
        std::uint32_t indexCount;
    };

    // With one region, every batch that meets it is drawn whole from the list's own vertices. Where `firstRuns` gives
    // each region the first of the list's runs that it takes, a triangle of an earlier run, by the run of its first
    // corner in `runOfVertex`, is left out of it.
    void Sort(const DrawList& list, const Batcher& batcher, std::span<const DrawList::Scissor> regions,
              std::span<const std::uint32_t> firstRuns = {}, std::span<const std::uint32_t> runOfVertex = {});

    // In the batcher's order, each once.
    const std::vector<Piece>& Pieces() const { return _pieces; }
    std::span<const DrawList::PackedVertex> Vertices() const { return _vertices; }
    std::span<const float> Slots() const { return _slots; }
    std::span<const std::uint32_t> Indices() const { return _indexView; }

private:
    using Vertex = DrawList::PackedVertex;

    struct Triangle {
        const Vertex* corners[3];  // in the list's vertices, which the cut leaves as they are
        const std::uint32_t* indices;
        float slot;
        DrawList::Scissor pixels;  // that it may paint
    };

    void Cut(const Batcher& batcher, std::uint32_t first, std::span<const DrawList::Scissor> regions);
    bool CutInto(const Triangle& triangle, const DrawList::Scissor& region, std::size_t index);
    void Emit(std::span<const Vertex> polygon, float slot);
    // Where a vertex of the list lies among those kept, added there at its first use.
    std::uint32_t PlaceOf(std::uint32_t vertex);

    std::span<const Vertex> _vertices;
    std::span<const float> _slots;
    std::span<const std::uint32_t> _indexView;
    std::span<const Vertex> _listVertices;
    std::span<const float> _listSlots;
    std::vector<Vertex> _ownVertices;
    std::vector<float> _ownSlots;
    CornerMap _corners;  // of the list's vertices among those kept
    std::vector<std::uint32_t> _indices;
    std::vector<Piece> _pieces;
    RegionGrid _grid;  // of the regions being cut at
    std::span<const std::uint32_t> _firstRuns, _runOfVertex;
};

}  // namespace qv
