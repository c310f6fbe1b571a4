// Where the allocator places blocks and which of their pages are resident: built plainly, since a sanitizer's
// allocator places blocks by rules of its own, which no room changes.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/heap_room.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#error "these tests look at the plain allocator's placement: build them without a sanitizer"
#endif
#endif

namespace qv {
namespace {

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

// A block of that size taken from the heap rather than mapped apart, as an open room's is.
void* OnTheHeap(std::size_t bytes) {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(HeapRoom::kMost));
    void* block = std::malloc(bytes);
    // Else the compiler may leave out a block that is freed unused.
    asm volatile("" : : "r"(block) : "memory");
    mallopt(M_MMAP_THRESHOLD, HeapRoom::kMappedApart);
    return block;
}

TEST(HeapRoom, StorageTakenFromAnOpenRoomIsResidentBeforeItIsWrittenAndLaterBlocksAreMappedApartAgain) {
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
// for its scenes, stays out of it, and a block of its size taken once it is let go is resident, where the room lay.
TEST(HeapRoom, AHeldRoomKeepsWhatIsAllocatedMeanwhileOutUntilItIsLetGo) {
    const std::size_t blocks[] = {kBlock + 256};
    // Where the room's block goes, within the few small blocks that the room allocates first: the allocator places it
    // again where it placed the same block just before.
    void* probe = OnTheHeap(blocks[0]);
    const auto room = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const auto inRoom = [&](const void* block) {
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        return at + HeapRoom::kSmallest > room && at < room + kBlock;
    };
    HeapRoom held;
    held.Hold(blocks);
    ASSERT_TRUE(held.IsOpen());
    std::vector<void*> meanwhile;
    {
        const HeapRoom::Taking taking(&held);
        for (int scene = 0; scene < 64; ++scene) meanwhile.push_back(std::malloc(HeapRoom::kSmallest));
    }
    EXPECT_TRUE(std::ranges::none_of(meanwhile, inRoom)) << "a block allocated meanwhile lies in the room";
    while (!held.FaultedIn()) {
    }
    held.LetHeldGo();
    const auto [taken, takenApart] = Allocate(&held);
    EXPECT_FALSE(takenApart);
    EXPECT_TRUE(inRoom(taken));
    EXPECT_GT(ResidentShare(taken, kBlock), 0.95);
    held.Close();
    std::free(taken);
    for (void* block : meanwhile) std::free(block);
}

// Storage asked for as the rasteriser asks for a target's, while taking from a held room: the room's block, cut to
// size and resident before anything writes to it, where it is no smaller and no more than three times as large;
// else the allocator's, the room's block let go first where it is too small, and kept for a later ask where the ask is
// small.
TEST(HeapRoom, AHeldRoomHandsItsBlockOverToStorageOfAboutItsSize) {
    struct Case {
        const char* name;
        std::vector<std::size_t> asked;
        bool handed;
        std::size_t heldAfter;
    };
    const std::vector<Case> cases = {
        {"its size", {kBlock}, true, 0},
        {"a little smaller, as a guess a quarter wider", {kBlock * 4 / 5}, true, 0},
        {"half of it", {kBlock / 2}, true, 0},
        {"under a third of it, then its size", {kBlock / 4, kBlock}, true, 0},
        {"a small block first, then its size", {HeapRoom::kLeast / 2, kBlock}, true, 0},
        {"under a third of it", {kBlock / 4}, false, kBlock},
        {"larger than it", {kBlock + (1 << 20)}, false, 0},
    };
    for (const Case& c : cases) {
        HeapRoom held;
        const std::size_t blocks[] = {kBlock};
        held.Hold(blocks);
        ASSERT_TRUE(held.IsOpen()) << c.name;
        while (!held.FaultedIn()) {
        }
        std::vector<void*> storage;
        {
            const HeapRoom::Taking taking(&held);
            for (const std::size_t bytes : c.asked) {
                void* memory = nullptr;
                ASSERT_EQ(posix_memalign(&memory, HeapRoom::kAlignment, bytes), 0) << c.name;
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % HeapRoom::kAlignment, 0u) << c.name;
                storage.push_back(memory);
            }
        }
        EXPECT_EQ(held.HeldBytes(), c.heldAfter) << c.name;
        const std::size_t last = c.asked.back();
        if (c.handed) EXPECT_GT(ResidentShare(storage.back(), last), 0.95) << c.name << ": resident before written";
        held.Close();
        // Whole and writable, whoever made it, and freed as any other block.
        for (std::size_t i = 0; i < storage.size(); ++i) std::memset(storage[i], 1, c.asked[i]);
        for (void* memory : storage) std::free(memory);
    }
}

// The worker faults a held block's pages in by writing to them, but only while the room alone holds it: storage handed
// the block before the worker is done keeps every byte that it writes.
TEST(HeapRoom, AHeldBlockHandedOverWhileItIsFaultedInKeepsWhatItsStorageWrites) {
    constexpr std::size_t kLarge = 24 << 20;
    constexpr unsigned char kWritten = 0xA5;
    for (int round = 0; round < 8; ++round) {
        HeapRoom held;
        const std::size_t blocks[] = {kLarge};
        held.Hold(blocks);
        ASSERT_TRUE(held.IsOpen());
        void* memory = nullptr;
        {
            const HeapRoom::Taking taking(&held);
            ASSERT_EQ(posix_memalign(&memory, HeapRoom::kAlignment, kLarge), 0);
        }
        ASSERT_EQ(held.HeldBytes(), 0u) << "handed over";
        std::memset(memory, kWritten, kLarge);
        // Waits for the worker.
        held.Close();
        const auto* bytes = static_cast<const unsigned char*>(memory);
        EXPECT_EQ(static_cast<std::size_t>(std::count(bytes, bytes + kLarge, kWritten)), kLarge) << "round " << round;
        std::free(memory);
    }
}

// Outside a room's taking, or on another thread than the one taking, storage is the allocator's and the room keeps its
// block.
TEST(HeapRoom, StorageAskedForOutsideTheTakingOrOnAnotherThreadLeavesTheHeldBlock) {
    HeapRoom held;
    const std::size_t blocks[] = {kBlock};
    held.Hold(blocks);
    ASSERT_TRUE(held.IsOpen());
    void* outside = nullptr;
    ASSERT_EQ(posix_memalign(&outside, HeapRoom::kAlignment, kBlock), 0);
    void* elsewhere = nullptr;
    {
        const HeapRoom::Taking taking(&held);
        std::thread([&] { ASSERT_EQ(posix_memalign(&elsewhere, HeapRoom::kAlignment, kBlock), 0); }).join();
    }
    EXPECT_EQ(held.HeldBytes(), kBlock);
    held.Close();
    EXPECT_EQ(held.HeldBytes(), 0u);
    for (void* memory : {outside, elsewhere}) std::free(memory);
    void* bad = nullptr;
    EXPECT_EQ(posix_memalign(&bad, 3, kBlock), EINVAL) << "an alignment that is no power of two";
}

// The free top of the heap once a large block on it is freed: where the allocator trims its top, past what it keeps.
std::size_t FreeTopAfterALargeBlock() {
    std::free(OnTheHeap(HeapRoom::kMost / 2));
    return mallinfo2().keepcost;
}

// The room for storage made ahead closes while the next target's is still open: a free onto the heap's top must not
// then hand back the pages that the other room had faulted in.
TEST(HeapRoom, TheHeapsFreeTopStaysUntilTheLastOpenRoomCloses) {
    const std::size_t blocks[] = {2 << 20};
    HeapRoom first;
    HeapRoom second;
    first.Make(blocks);
    second.Make(blocks);
    ASSERT_TRUE(first.IsOpen() && second.IsOpen());
    second.Close();
    EXPECT_GE(FreeTopAfterALargeBlock(), HeapRoom::kMost / 2) << "another room is open";
    first.Close();
    EXPECT_LT(FreeTopAfterALargeBlock(), HeapRoom::kLeast) << "no room is open";
}

}  // namespace
}  // namespace qv
