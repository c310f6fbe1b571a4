/*
 * Groups runs that can share a draw call without changing which of two overlapping shapes lies on
 * top. `Sort` measures each run in list order, puts it into a recent batch or a new one, and gives
 * its texture a slot there. Only when the batches are complete does `WriteIndices` copy their
 * indices, each batch's in one stretch, and settle how each slot is sampled. Batches and members
 * keep pointers to the list's runs, so the list must stay unchanged while the results are in use.
 */
#include "engine/render/batcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "engine/render/gpu.h"
#include "engine/render/texel_scale.h"
#include "engine/render/texture_levels.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

using Run = DrawList::Run;

// Keeps the search linear on a screen of thousands of runs.
constexpr std::size_t kLookBack = 48;

std::span<const std::uint32_t> IndicesOf(const DrawList& list, const Run& run) {
    return std::span(list.Indices()).subspan(run.firstIndex, run.indexCount);
}

// A run that does not test the stencil gets a batch of its own, which later runs neither join nor
// pass.
bool Paints(const Run& run) { return run.stencil == DrawList::Stencil::Test; }

// A pixel more on each side allows for rounding; bounds too far to count keep the whole reach.
DrawList::Scissor Reach(float left, float bottom, float right, float top) {
    constexpr float kFar = 1 << 20;
    // Written as a negated test so that not-a-number bounds fail it too. The limit also keeps the
    // conversions to int below in range.
    if (!(left > -kFar && bottom > -kFar && right < kFar && top < kFar)) return {};
    // A span from 10.3 to 20.7 becomes 9 to 22.
    return {static_cast<int>(std::floor(left)) - 1, static_cast<int>(std::floor(bottom)) - 1,
            static_cast<int>(std::floor(right)) + 2, static_cast<int>(std::floor(top)) + 2};
}

}  // namespace

// Shapes that only share an edge do not overlap, so neighbouring tiles can pass one another. The
// inverted bounds of a run without indices overlap nothing.
bool Batcher::Bounds::Overlaps(const Bounds& other) const {
    return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
}

Batcher::Bounds Batcher::BoundsOf(const DrawList& list, const Run& run) {
    constexpr float kFar = std::numeric_limits<float>::max();
    Bounds bounds{kFar, kFar, -kFar, -kFar};
    for (const std::uint32_t index : IndicesOf(list, run)) {
        const DrawList::PackedVertex& vertex = list.Vertices()[index];
        // The running bound goes first in each call: std::min and std::max return their first
        // argument when the second is not a number, so a broken corner leaves the bounds as they
        // were.
        bounds = {std::min(bounds.left, vertex.x), std::min(bounds.bottom, vertex.y), std::max(bounds.right, vertex.x),
                  std::max(bounds.top, vertex.y)};
    }
    return bounds;
}

// `largest` means the largest picture, hence the lowest level number: joining levels 1 and 3 gives
// largest 1 and smallest 3. The default value changes nothing when joined.
Batcher::Levels Batcher::Levels::Joined(const Levels& other) const {
    return {std::min(largest, other.largest), std::max(smallest, other.smallest),
            std::max(mostSquared, other.mostSquared)};
}

// A triangle of no area paints nothing, and one of not-a-number corners, from a degenerate shape, reads through the
// mipmaps.
Batcher::Levels Batcher::LevelsRead(const DrawList& list, const Run& run) {
    const TextureState* texture = run.texture.State();
    if (!texture || !texture->options.smooth) return {};
    const auto indices = IndicesOf(list, run);
    const auto& vertices = list.Vertices();
    const auto width = static_cast<float>(texture->width), height = static_cast<float>(texture->height);
    Levels levels;
    // The sum stands on the left because subtracting from an unsigned size would wrap on a run
    // without indices.
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const float squared = SquaredTexelsPerPixel(vertices[indices[i]], vertices[indices[i + 1]],
                                                    vertices[indices[i + 2]], width, height);
        // Joining only ever widens a range, so no later triangle or run could narrow this one, and
        // the rest need no look.
        if (!(squared == squared)) return {0, kLastMipmap};
        if (squared == 0) continue;
        const int level = BiasedLevel(squared, kLastMipmap);
        levels = levels.Joined({level, level, squared});
    }
    return levels;
}

// The level that the bias picks for every triangle of a slot's members, which they then read alone. A soft picture
// (see SoftLevels) is read so from the larger of two levels that its triangles read, at up to 2.1 texels a pixel, as a
// unit's glow and its shadow are, drawn as one run from the kit's halo.
int Batcher::LevelAlone(const Levels& levels, const TextureState* texture) {
    constexpr float kMostTexels = 2.1f;
    if (levels.largest == levels.smallest) return levels.largest;
    // What paints nothing reads nothing.
    if (levels.largest > levels.smallest) return kThroughMipmaps;
    if (!texture || !texture->gpu || levels.smallest != levels.largest + 1) return kThroughMipmaps;
    // `softLevels` counts its bits from the first level that was not skipped: with one skipped,
    // level 2 is bit 1. A negative `kept` must be ruled out before the shift, which would be
    // undefined.
    const int kept = levels.largest - texture->gpu->skippedLevels;
    if (kept < 0 || (texture->softLevels >> kept & 1) == 0) return kThroughMipmaps;
    // Scaled to texels of the full picture: for level 2 the limit is 2.1 * 4 = 8.4 a pixel. Both
    // sides are compared squared, so 64 passes and 81 does not.
    const float most = kMostTexels * static_cast<float>(1 << levels.largest);
    return levels.mostSquared < most * most ? levels.largest : kThroughMipmaps;
}

bool Batcher::IsSquare(const DrawList& list, const Run& run) {
    const TextureState* texture = run.texture.State();
    if (!texture || !texture->options.smooth || run.indexCount == 0) return false;
    const auto indices = IndicesOf(list, run);
    const auto& vertices = list.Vertices();
    const auto width = static_cast<float>(texture->width), height = static_cast<float>(texture->height);
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
        if (!ReadsTexelsOnPixels(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], width,
                                 height)) {
            return false;
        }
    }
    return true;
}

// A large opaque shape is painted without blending; a small one, whose blending costs less than a call of its own,
// joins the others.
bool Batcher::IsUnblended(const Run& run, const Bounds& bounds) {
    const TextureState* texture = run.texture.State();
    const bool opaque = run.opaque && (!texture || texture->rows.IsOpaque());
    // 128 by 128 pixels just qualifies; 200 by 80, at 16000, is still blended.
    return opaque && (bounds.right - bounds.left) * (bounds.top - bounds.bottom) >= kUnblendedArea;
}

bool Batcher::Accepts(const Batch& batch, const Member& member) const {
    const Run& run = *member.run;
    // A batch with all its slots taken still accepts a run whose texture already has one. Plain
    // colour takes up a slot too, as a null texture.
    return run.scissor == batch.state->scissor && run.maskDepth == batch.state->maskDepth &&
           member.unblended == !batch.blended &&
           (std::ssize(batch.textures) < _slotCount || std::ranges::count(batch.textures, run.texture.State()) > 0);
}

// The number of batches when the run needs a new one. Nothing moves past a change of the stencil.
std::size_t Batcher::BatchFor(const Member& member) const {
    const std::size_t count = _batches.size();
    if (!Paints(*member.run)) return count;
    const auto liesUnder = [&](const Member& other) { return other.bounds.Overlaps(member.bounds); };
    // Goes from the newest batch back: with 60 batches it looks at 59 down to 12.
    for (std::size_t i = count; i-- > count - std::min(count, kLookBack);) {
        if (!Paints(*_batches[i].state)) break;
        // Tested before the overlap, since a run is painted after the members of the batch it
        // joins and may lie over them. Only batches it would pass must be clear of it: passing one
        // that it overlaps would paint it underneath.
        if (Accepts(_batches[i], member)) return i;
        if (std::ranges::any_of(_members[i], liesUnder)) break;
    }
    return count;
}

void Batcher::WriteIndices(const DrawList& list, Batch& batch, const std::vector<Member>& members) {
    batch.firstIndex = static_cast<std::uint32_t>(_indices.size());
    std::vector<Levels>& read = _read;
    read.assign(batch.textures.size(), Levels{});
    std::uint32_t roundSlots = 0;
    constexpr float kFar = std::numeric_limits<float>::max();
    Bounds bounds{kFar, kFar, -kFar, -kFar};
    for (const Member& member : members) {
        bounds = {std::min(bounds.left, member.bounds.left), std::min(bounds.bottom, member.bounds.bottom),
                  std::max(bounds.right, member.bounds.right), std::max(bounds.top, member.bounds.top)};
        // Members are copied in list order, so those that overlap within a batch keep their order.
        const auto indices = IndicesOf(list, *member.run);
        _indices.insert(_indices.end(), indices.begin(), indices.end());
        const auto slot = std::ranges::find(batch.textures, member.run->texture.State()) - batch.textures.begin();
        read[slot] = read[slot].Joined(member.levels);
        (member.square ? batch.squareSlots : roundSlots) |= 1U << slot;
        // `Sort` has already set every vertex to slot 0.
        if (slot == 0) continue;
        // A vertex holds one slot, so runs that share vertices must read the same slot.
        for (const std::uint32_t index : indices) _slots[index] = static_cast<float>(slot);
    }
    // One member off the grid rules out its slot: square bits 11 and round bits 10 leave 01.
    batch.squareSlots &= ~roundSlots;
    batch.levels.clear();
    // Waits for all members, as the last of them may still widen a slot's range.
    for (std::size_t slot = 0; slot < read.size(); ++slot)
        batch.levels.push_back(LevelAlone(read[slot], batch.textures[slot]));
    batch.indexCount = static_cast<std::uint32_t>(_indices.size()) - batch.firstIndex;
    batch.reach = Reach(bounds.left, bounds.bottom, bounds.right, bounds.top);
}

Batcher::Batch& Batcher::AddBatch(const Run& run, bool blended) {
    Batch& batch = _batches.emplace_back(Batch{.state = &run, .blended = blended});
    if (!_spareTextures.empty()) {
        batch.textures = std::move(_spareTextures.back());
        _spareTextures.pop_back();
        batch.textures.clear();
    }
    if (!_spareLevels.empty()) {
        batch.levels = std::move(_spareLevels.back());
        _spareLevels.pop_back();
        batch.levels.clear();
    }
    // `_members` never shrinks, so an entry left by an earlier sort is emptied and used again.
    if (_members.size() < _batches.size()) _members.emplace_back();
    _members[_batches.size() - 1].clear();
    return batch;
}

void Batcher::Sort(const DrawList& list) {
    // Rescued before the clear below, which would free this storage with the batches.
    for (Batch& batch : _batches) {
        _spareTextures.push_back(std::move(batch.textures));
        _spareLevels.push_back(std::move(batch.levels));
    }
    _batches.clear();
    for (const Run& run : list.Runs()) {
        Member member{&run, BoundsOf(list, run), LevelsRead(list, run), IsSquare(list, run)};
        member.unblended = IsUnblended(run, member.bounds);
        const std::size_t at = BatchFor(member);
        if (at == _batches.size()) AddBatch(run, !member.unblended);
        _members[at].push_back(member);
        std::vector<TextureState*>& textures = _batches[at].textures;
        // Slots are numbered in the order in which textures first appear. `Accepts` has made sure
        // of room in a batch that was joined.
        if (std::ranges::count(textures, run.texture.State()) == 0) textures.push_back(run.texture.State());
    }

    _indices.clear();
    _slots.assign(list.Vertices().size(), 0);
    for (std::size_t i = 0; i < _batches.size(); ++i) WriteIndices(list, _batches[i], _members[i]);
}

std::vector<std::size_t> Batcher::BatchesOfRuns(const DrawList& list) const {
    std::vector<std::size_t> batches(list.Runs().size(), _batches.size());
    for (std::size_t i = 0; i < _batches.size(); ++i) {
        // `list` must be the one last sorted, since a run's index is its pointer's distance from
        // the list's first run. Entries of `_members` past the batch count are leftovers and are
        // not read.
        for (const Member& member : _members[i]) batches[static_cast<std::size_t>(member.run - list.Runs().data())] = i;
    }
    return batches;
}

}  // namespace qv
