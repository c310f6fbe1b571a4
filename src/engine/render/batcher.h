// Sorts a draw list's runs into as few draw calls as will paint the same picture. Private to the renderer.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

class Batcher {
public:
    // Runs that one draw call paints.
    struct Batch {
        const DrawList::Run* state = nullptr;  // its first run; they all share a scissor and a stencil
        std::vector<TextureState*> textures;   // one for each slot; null is plain colour
        std::uint32_t firstIndex = 0;          // in Indices()
        std::uint32_t indexCount = 0;
        // Of each slot, the level of its texture that the bias picks for every member's triangles, which it then
        // reads alone; or `kThroughMipmaps`, where they read different ones.
        std::vector<int> levels;
        // A bit for each slot whose smooth texture every member reads a texel a pixel on the pixels' grid, which a
        // nearest sampler reads the same for less.
        std::uint32_t squareSlots = 0;
        // The pixels its members may paint, or more.
        DrawList::Scissor reach = {};
        // False when its members are large, opaque and of opaque textures: it then paints without blending.
        bool blended = true;
    };

    static constexpr int kThroughMipmaps = -1;

    explicit Batcher(int slotCount) : _slotCount(slotCount) {}

    // A run joins an earlier batch when nothing painted in between lies under it. The results point into `list`.
    void Sort(const DrawList& list);

    const std::vector<Batch>& Batches() const { return _batches; }
    // Of each of the list's runs, the batch that holds it: the number of batches for one that paints nothing.
    std::vector<std::size_t> BatchesOfRuns(const DrawList& list) const;
    const std::vector<std::uint32_t>& Indices() const { return _indices; }
    // The texture slot of each vertex.
    const std::vector<float>& Slots() const { return _slots; }

private:
    struct Bounds {
        float left, bottom, right, top;
        bool Overlaps(const Bounds& other) const;
    };
    // The largest and the smallest of the levels that the bias picks for a run's triangles, and the most texels that
    // a pixel of any spans, squared.
    struct Levels {
        int largest = std::numeric_limits<int>::max();
        int smallest = std::numeric_limits<int>::min();
        float mostSquared = 0;
        Levels Joined(const Levels& other) const;
    };
    struct Member {
        const DrawList::Run* run;
        Bounds bounds;
        Levels levels;
        bool square;
        bool unblended = false;
    };
    // Pixels of an opaque shape's bounds from which it is painted without blending.
    static constexpr float kUnblendedArea = 128 * 128;

    static Bounds BoundsOf(const DrawList& list, const DrawList::Run& run);
    static Levels LevelsRead(const DrawList& list, const DrawList::Run& run);
    static int LevelAlone(const Levels& levels, const TextureState* texture);
    static bool IsSquare(const DrawList& list, const DrawList::Run& run);
    static bool IsUnblended(const DrawList::Run& run, const Bounds& bounds);
    bool Accepts(const Batch& batch, const Member& member) const;
    std::size_t BatchFor(const Member& member) const;
    void WriteIndices(const DrawList& list, Batch& batch, const std::vector<Member>& members);
    Batch& AddBatch(const DrawList::Run& run, bool blended);

    int _slotCount;
    std::vector<Batch> _batches;
    // Of each batch, and past them what earlier sorts held, kept with their storage: a list is sorted at every frame.
    std::vector<std::vector<Member>> _members;
    // The storage of batches given up, to be filled again.
    std::vector<std::vector<TextureState*>> _spareTextures;
    std::vector<std::vector<int>> _spareLevels;
    std::vector<Levels> _read;  // of each slot of the batch being written
    std::vector<std::uint32_t> _indices;
    std::vector<float> _slots;
};

}  // namespace qv
