/*
 * Checks that growth of the process is told once per hand back, with sizes passed in by hand, then
 * that an open room holds a hand back off and that written pages show in the resident size.
 */
#include "engine/render/free_heap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/heap_room.h"

namespace qv {
namespace {

TEST(FreeHeap, SaysOnceThatTheProcessGrewUntilTheNextHandBack) {
    constexpr std::size_t kAt = 100 << 20;
    FreeHeap heap;
    heap.HandedBackAt(kAt);
    EXPECT_FALSE(heap.GrewSinceHandBack(kAt - (1 << 20)));
    EXPECT_FALSE(heap.GrewSinceHandBack(kAt + FreeHeap::kGrowth - 4096));
    EXPECT_TRUE(heap.GrewSinceHandBack(kAt + FreeHeap::kGrowth));
    // Already told at one kGrowth over the mark, so even two say nothing until HandedBackAt sets a
    // new mark.
    EXPECT_FALSE(heap.GrewSinceHandBack(kAt + 2 * FreeHeap::kGrowth));
    heap.HandedBackAt(kAt + FreeHeap::kGrowth);
    EXPECT_FALSE(heap.GrewSinceHandBack(kAt + FreeHeap::kGrowth));
    EXPECT_TRUE(heap.GrewSinceHandBack(kAt + 3 * FreeHeap::kGrowth));
}

TEST(FreeHeap, AHandBackWhileARoomIsOpenInTheHeapWaitsForTheNextLook) {
    FreeHeap heap;
    HeapRoom room;
    const std::size_t blocks[] = {4 << 20};
    room.Make(blocks);
    ASSERT_TRUE(room.IsOpen());
    heap.HandBack();
    // Growth told here means the hand back above set no mark; after one that counts, the same
    // reading gives false, as below.
    EXPECT_TRUE(heap.GrewSinceHandBack(FreeHeap::Resident()));
    room.Close();
    heap.HandBack();
    EXPECT_FALSE(heap.GrewSinceHandBack(FreeHeap::Resident()));
}

TEST(FreeHeap, ResidentCountsPagesAsTheyAreWritten) {
    const std::size_t before = FreeHeap::Resident();
    std::vector<char> block(32 << 20);
    for (std::size_t at = 0; at < block.size(); at += 4096) block[at] = 1;
    // Else an optimising build may leave out the writes, and the block, which nothing reads.
    asm volatile("" : : "r"(block.data()) : "memory");
    // 8 of the 32 MiB are left as slack, since other pages may leave the resident count meanwhile.
    EXPECT_GE(FreeHeap::Resident(), before + (24 << 20));
}

}  // namespace
}  // namespace qv
