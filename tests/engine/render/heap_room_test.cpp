#include "engine/render/heap_room.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qv {
namespace {

// A sanitizer's allocator places blocks by rules of its own, which no room changes.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPlainAllocator = false;
#else
constexpr bool kPlainAllocator = true;
#endif
#else
constexpr bool kPlainAllocator = true;
#endif

constexpr std::size_t kBlock = 6 << 20;

// Of a block's whole pages, the share that is resident.
double ResidentShare(const void* block, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (begin + page - 1) / page * page, end = (begin + bytes) / page * page;
    std::vector<unsigned char> pages((end - start) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, pages.data()) != 0) return 0;
    return static_cast<double>(std::ranges::count_if(pages, [](unsigned char flags) { return (flags & 1) != 0; })) /
           static_cast<double>(pages.size());
}

std::size_t MappedApart() { return mallinfo2().hblkhd; }

// Allocated, with a room to take it from or none, and whether it got a mapping of its own.
std::pair<void*, bool> Allocate(const HeapRoom* room) {
    const std::size_t before = MappedApart();
    const HeapRoom::Taking taking(room);
    void* block = std::malloc(kBlock);
    return {block, MappedApart() > before};
}

TEST(HeapRoom, StorageTakenFromAnOpenRoomIsResidentBeforeItIsWrittenAndLaterBlocksAreMappedApartAgain) {
    if (!kPlainAllocator) GTEST_SKIP() << "the sanitizer's allocator ignores the allocator's settings";
    HeapRoom room;
    const std::size_t blocks[] = {kBlock, 2 << 20, 100};
    room.Make(blocks);
    ASSERT_TRUE(room.IsOpen());
    const auto [taken, takenApart] = Allocate(&room);
    EXPECT_FALSE(takenApart);
    // Waits for the worker: the pages are in, though only the allocator wrote to the block.
    room.Close();
    EXPECT_GT(ResidentShare(taken, kBlock), 0.95);

    const auto [closed, closedApart] = Allocate(&room);
    EXPECT_TRUE(closedApart);
    EXPECT_LT(ResidentShare(closed, kBlock), 0.05);
    const auto [none, noneApart] = Allocate(nullptr);
    EXPECT_TRUE(noneApart);
    for (void* block : {taken, closed, none}) std::free(block);
}

// Held over the frames that it waits, as storage made ahead is, what is allocated meanwhile, as the rasteriser's blocks
// for its scenes, stays out of it, and a block of its size taken once it is let go is resident.
TEST(HeapRoom, AHeldRoomKeepsWhatIsAllocatedMeanwhileOutUntilItIsLetGo) {
    if (!kPlainAllocator) GTEST_SKIP() << "the sanitizer's allocator ignores the allocator's settings";
    HeapRoom room;
    const std::size_t blocks[] = {kBlock + 256};
    room.Hold(blocks);
    ASSERT_TRUE(room.IsOpen());
    std::vector<void*> meanwhile;
    {
        const HeapRoom::Taking taking(&room);
        for (int scene = 0; scene < 64; ++scene) meanwhile.push_back(std::malloc(HeapRoom::kSmallest));
    }
    while (!room.FaultedIn()) {
    }
    room.LetHeldGo();
    const auto [taken, takenApart] = Allocate(&room);
    EXPECT_FALSE(takenApart);
    EXPECT_GT(ResidentShare(taken, kBlock), 0.95);
    const auto inside = [&](const void* block) {
        const auto at = reinterpret_cast<std::uintptr_t>(block), begin = reinterpret_cast<std::uintptr_t>(taken);
        return at + HeapRoom::kSmallest > begin && at < begin + kBlock;
    };
    EXPECT_TRUE(std::ranges::none_of(meanwhile, inside));
    room.Close();
    std::free(taken);
    for (void* block : meanwhile) std::free(block);
}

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
