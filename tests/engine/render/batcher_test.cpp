#include "engine/render/batcher.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/texture.h"

namespace qv {
namespace {

Texture Plain(const char* name, int side) {
    Bitmap bitmap = Bitmap::Blank(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) bitmap.Set(x, y, {0.5f, 0.25f, 0.75f, 1});
    }
    return Texture::FromBitmap(std::move(bitmap), {.name = name});
}

// Shapes of a few pictures, some overlapping and some drawn shrunk, so that batches take several slots, several
// levels and members that lie under later ones; a mask among them when `masked`.
DrawList Shapes(const std::vector<Texture>& pictures, int count, int shift, bool masked) {
    DrawList list;
    for (int i = 0; i < count; ++i) {
        const Texture& picture = pictures[static_cast<std::size_t>((i * 7 + shift) % std::ssize(pictures))];
        const float side = 8.0f + static_cast<float>((i * 13 + shift) % 5) * 40;
        const Rect rect{static_cast<float>((i * 37 + shift * 11) % 300), static_cast<float>((i * 53) % 200), side,
                        side};
        if (masked && i == count / 2) list.BeginMask();
        list.AddQuad(picture, MakeQuad({}, rect, {0, 0, 1, 1}, kWhite.WithAlpha(i % 3 == 0 ? 1 : 0.5f)));
        if (masked && i == count / 2) list.EndMask();
    }
    if (masked) list.PopMask();
    return list;
}

using Seen = std::tuple<std::ptrdiff_t, std::vector<TextureState*>, std::uint32_t, std::uint32_t, std::vector<int>,
                        std::uint32_t, bool, int, int, int, int>;

std::vector<Seen> Batches(const Batcher& batcher, const DrawList& list) {
    std::vector<Seen> seen;
    for (const Batcher::Batch& batch : batcher.Batches()) {
        seen.emplace_back(batch.state - list.Runs().data(), batch.textures, batch.firstIndex, batch.indexCount,
                          batch.levels, batch.squareSlots, batch.blended, batch.reach.left, batch.reach.bottom,
                          batch.reach.right, batch.reach.top);
    }
    return seen;
}

// A batcher keeps its storage from one list to the next: whatever it sorted before, each list comes out as a fresh
// batcher sorts it, the lists growing, shrinking and taking other pictures in turn.
TEST(Batcher, SortsEachListAsAFreshBatcherWouldWhateverItSortedBefore) {
    const std::vector<Texture> pictures = {Plain("a", 64), Plain("b", 32), Plain("c", 128), Plain("d", 16),
                                           Plain("e", 256)};
    Batcher kept(3);
    for (const auto& [count, shift, masked] : std::vector<std::tuple<int, int, bool>>{
             {40, 0, false}, {5, 1, true}, {60, 2, false}, {0, 0, false}, {12, 3, true}, {40, 0, false}}) {
        const DrawList list = Shapes(pictures, count, shift, masked);
        Batcher fresh(3);
        fresh.Sort(list);
        kept.Sort(list);
        EXPECT_EQ(Batches(kept, list), Batches(fresh, list)) << count << " shapes";
        EXPECT_EQ(kept.Indices(), fresh.Indices());
        EXPECT_EQ(kept.Slots(), fresh.Slots());
        EXPECT_EQ(kept.BatchesOfRuns(list), fresh.BatchesOfRuns(list));
    }
}

}  // namespace
}  // namespace qv
