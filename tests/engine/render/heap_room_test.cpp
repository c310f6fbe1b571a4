#include "engine/render/heap_room.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// Where the allocator places a room's blocks, and which of their pages are resident, is tested in a program built
// plainly (tests/plain).
TEST(HeapRoom, TooLittleRoomOrBlocksTooSmallOrLargeForTheHeapOpenNone) {
    const std::vector<std::vector<std::size_t>> cases = {
        {HeapRoom::kLeast / 2}, {HeapRoom::kSmallest / 2, HeapRoom::kSmallest / 2}, {HeapRoom::kMost}, {}};
    for (const std::vector<std::size_t>& blocks : cases) {
        HeapRoom room;
        room.Make(blocks);
        EXPECT_FALSE(room.IsOpen()) << blocks.size();
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using Size = TargetSizes::Size;

// A pan's five layers' pictures, its light's and the layers' at its end, then small targets between them that do not
// count, as the next pan makes them again.
TEST(TargetSizes, TheNextSizeIsTheOneThatFollowedTheLastOnesMadeTheTimeBeforeUnlessItIsSmaller) {
    TargetSizes sizes;
    EXPECT_FALSE(sizes.Next().has_value()) << "nothing is known before the first";
    const std::vector<Size> pan = {{2025, 1152}, {2117, 1152}, {2378, 1152}, {2762, 1152},
                                   {3031, 1152}, {1992, 1152}, {1920, 1080}, {1992, 1152}};
    for (const Size& size : pan) {
        sizes.Made(size.width, size.height);
        sizes.Made(40, 30);
    }
    EXPECT_FALSE(sizes.Next().has_value()) << "what followed the last one the time before is smaller";
    for (std::size_t i = 0; i + 1 < pan.size(); ++i) {
        sizes.Made(pan[i].width, pan[i].height);
        const Size& next = pan[i + 1];
        if (next.width * next.height < pan[i].width * pan[i].height) {
            EXPECT_FALSE(sizes.Next().has_value()) << i << ": a smaller one is left to the guess";
            continue;
        }
        ASSERT_TRUE(sizes.Next().has_value()) << i;
        EXPECT_EQ(*sizes.Next(), next) << i << ": the 1992 picture is told apart by the one before it";
    }
}

TEST(TargetSizes, ASizeSeenOnceTellsWhatFollowedItAndOnlySoManyAreKept) {
    TargetSizes sizes;
    sizes.Made(1000, 1000);
    sizes.Made(2000, 1000);
    sizes.Made(3000, 1000);
    sizes.Made(1000, 1000);
    ASSERT_TRUE(sizes.Next().has_value());
    EXPECT_EQ(*sizes.Next(), (Size{2000, 1000}));
    for (std::size_t i = 0; i < TargetSizes::kKept; ++i) sizes.Made(1500, 1000 + static_cast<int>(i));
    sizes.Made(1000, 1000);
    EXPECT_FALSE(sizes.Next().has_value()) << "what came before the last so many is forgotten";
}

}  // namespace
}  // namespace qv
