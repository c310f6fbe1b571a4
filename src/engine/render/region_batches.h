// For a repaint of several regions: the triangles of each draw call cut to the regions, so that one call paints its
// part of all of them. A software rasteriser pays far more for a call, and for setting up each of its triangles, than
// for the few pixels of a small region, so a call for each region and draw call would cost more than the pixels saved.
// Triangles are cut at the regions' edges, which lie between pixels, so each pixel is painted as it would be whole.
// Private to the renderer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/batcher.h"

namespace qv {

class RegionBatches {
public:
    struct Piece {
        std::size_t batch;  // in the batcher's order
        std::uint32_t firstIndex;
        std::uint32_t indexCount;
    };

    // With one region, every batch that meets it is drawn whole from the list's own vertices.
    void Sort(const DrawList& list, const Batcher& batcher, std::span<const DrawList::Scissor> regions);

    // In the batcher's order, each once.
    const std::vector<Piece>& Pieces() const { return _pieces; }
    std::span<const DrawList::PackedVertex> Vertices() const { return _vertices; }
    std::span<const float> Slots() const { return _slots; }
    std::span<const std::uint32_t> Indices() const { return _indexView; }

private:
    using Vertex = DrawList::PackedVertex;

    void Cut(const Batcher& batcher, std::uint32_t first, std::span<const DrawList::Scissor> regions);
    void Emit(std::span<const Vertex> polygon, float slot);

    std::span<const Vertex> _vertices;
    std::span<const float> _slots;
    std::span<const std::uint32_t> _indexView;
    std::vector<Vertex> _ownVertices;
    std::vector<float> _ownSlots;
    std::vector<std::uint32_t> _indices;
    std::vector<Piece> _pieces;
};

}  // namespace qv
