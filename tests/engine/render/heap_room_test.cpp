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
