#include "engine/render/unchanged_cover.h"

#include <gtest/gtest.h>

#include "engine/render/changed_regions.h"
#include "engine/render/rectangles.h"
#include "engine/render/sprite.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
constexpr int kSide = 1024;
constexpr float kPlate = 48;

// A backdrop that changes under a grid of opaque plates that stand, each a run of its own, as a clip makes it.
DrawList Scene(int step, int grid) {
    DrawList list;
    list.AddSprite({}, {}, {0, 0, kSide, kSide}, {0.1f * static_cast<float>(step + 1), 0.2f, 0.3f, 1});
    for (int i = 0; i < grid; ++i) {
        for (int j = 0; j < grid; ++j) {
            const Rect plate{8 + i * (kPlate + 3), 8 + j * (kPlate + 3), kPlate, kPlate};
            list.PushClip(plate);
            list.AddSprite({}, {}, plate, {0, 0.6f, 0.2f, 1});
            list.PopClip();
        }
    }
    return list;
}

std::vector<Scissor> SecondFramesCut(int grid) {
    UnchangedCover cover;
    const DrawList first = Scene(0, grid);
    const std::vector<Scissor> whole{{0, 0, kSide, kSide}};
    cover.Cut(first, {}, whole);
    const DrawList second = Scene(1, grid);
    std::vector<std::int32_t> pairs;
    const std::vector<Scissor> regions = ChangedRegions(first, second, kSide, kSide, &pairs);
    return cover.Cut(second, pairs, regions);
}

long long AreaOf(const std::vector<Scissor>& rects) {
    long long area = 0;
    for (const Scissor& rect : rects) area += Area(rect);
    return area;
}

TEST(UnchangedCover, LeavesOutStillPlatesButNotAtTheCostOfMorePiecesThanTheRegionsMay) {
    // A few plates over what changes: what they cover is left out.
    const std::vector<Scissor> few = SecondFramesCut(3);
    EXPECT_EQ(AreaOf(few), kSide * kSide - 9 * kPlate * kPlate);
    // Hundreds would cut the screen into hundreds of pieces, at each of which every draw call is cut: the region stays
    // whole.
    const std::vector<Scissor> many = SecondFramesCut(20);
    EXPECT_LE(many.size(), 2 * kMostChangedRegions);
    EXPECT_EQ(AreaOf(many), kSide * kSide);
}

}  // namespace
}  // namespace qv
