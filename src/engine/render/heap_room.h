// Room in the game thread's heap, made resident beside it. The kernel hands a new page over at its first
// write, a fault of about 2 µs on a busy machine, and a graphics driver that keeps pictures in the processor's memory
// takes new storage from the allocator for every picture that it is given: a screen's first frame faulted in 10 to 20
// MiB that way on the game's thread, a page at a time. Made room for, the same storage is taken from pages that a
// worker faulted in meanwhile, many at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qv {

class HeapRoom {
public:
    HeapRoom() = default;
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;
    ~HeapRoom() { Close(); }

    // For blocks of about these sizes, on the thread that will allocate them, where the allocator would place them: in
    // the free blocks of the heap that fit them best, as it places them, and else on its top. Until Close the free top
    // of the heap is kept.
    void Make(std::span<const std::size_t> blocks);
    // As Make, but the blocks stay taken until `LetHeldGo`, or until storage is asked for while taking from the room:
    // over the frames that a room waits, blocks allocated meanwhile, as the rasteriser's for its scenes, would
    // otherwise land in it and leave it too small.
    void Hold(std::span<const std::size_t> blocks);
    void LetHeldGo();

    // While one lives for an open room, on the thread that made it, blocks of any size up to the most that the
    // allocator keeps in its heap come from there rather than from mappings of their own. Only then: the decoders'
    // pictures, allocated meanwhile on other threads, would take the room, and stay in the heap once freed. A block
    // that the room holds is handed over whole to the storage asked for on that thread meanwhile (`TakeHeld`): freed
    // first, the allocator placed the storage in another free block that fitted it better at times, not resident.
    class Taking {
    public:
        explicit Taking(const HeapRoom* room);
        Taking(const Taking&) = delete;
        Taking& operator=(const Taking&) = delete;
        ~Taking();

    private:
        bool _raised;
        const HeapRoom* _outer;
    };
    // The storage of `bytes` aligned to `alignment` asked for on this thread, as a render target's: the oldest block
    // held by the room being taken from, cut to that size, where it holds one no smaller and no more than three times
    // as large; else none. A block too small for it, or not so aligned, is let go first, so that the allocator may
    // place the storage there, as it would have without the hand-over. Smaller storage is left to the allocator.
    static void* TakeHeld(std::size_t bytes, std::size_t alignment);
    // The allocator's settings as before, once the pages are in: what was left unused goes back with the next trim.
    void Close();
    bool IsOpen() const { return _open; }
    // What it holds still, not yet let go nor handed over.
    std::size_t HeldBytes() const;
    // Whether the worker has faulted all of it in, so that Close would not wait.
    bool FaultedIn() const;
    // Whether any room is open, on any thread: its free pages are to be taken, and handing them back would undo it.
    static bool AnyOpen() { return _opened.load() > 0; }

    // The allocator's settings while no room is open: larger blocks each get a mapping of their own, so that a decoded
    // picture's memory goes back whole once it is uploaded, and the free top of the heap past this goes back too.
    static constexpr int kMappedApart = 1 << 20;
    static constexpr int kTrimmedPast = 128 << 10;
    // What a software rasteriser takes for a picture of `levels` levels, the largest `width` by `height` pixels: it
    // keeps every level on whole tiles of 64 pixels a side, in one block. A block made room for any smaller would not
    // fit where the room lies.
    static std::size_t PictureBytes(int width, int height, int levels);
    // Room for a render target's storage, as a software rasteriser asks for it, aligned: rows of a whole number of 16
    // pixels, a whole number of 8 rows or fewer, and the allocator's own words and the alignment's slack. No more: the
    // allocator places a block in the free one that fits it best, and where the room is larger than a hole that a
    // target of that size left, its pages given back since, the target lands there instead.
    static std::size_t TargetBytes(int width, int height);

    // How far the worker has come with a held block's pages, which its hand-over waits for.
    struct Faulting;

    // What held blocks are aligned to: a cache line, which the software rasteriser asks of its storage.
    static constexpr std::size_t kAlignment = 64;
    // Too little room saves less than the worker's hand-over costs.
    static constexpr std::size_t kLeast = 1 << 20;
    // Smaller blocks the allocator takes from its bins of small ones.
    static constexpr std::size_t kSmallest = 64 << 10;
    // The most that the allocator takes from its heap for one block.
    static constexpr std::size_t kMost = 32 << 20;

private:
    void Open(std::span<const std::size_t> blocks, bool held);

    static inline std::atomic<int> _opened{0};
    bool _open = false;
    // While the room alone holds a block, the worker faults its pages in by writing to them, a few at a time: a fault
    // so takes only the lock of the block's own mapping, where the kernel's way of faulting pages in without writing
    // them holds the lock of the process's whole map meanwhile, and the game's thread, growing its heap beside it,
    // waited for each few dozen pages (27 times in a frame, 6 ms). Handed over or let go, the rest is faulted in
    // unwritten.
    struct Held {
        void* memory = nullptr;
        std::size_t bytes = 0;
        std::shared_ptr<Faulting> faulting;
    };
    // No longer the room's alone: once the worker is done with the pages that it is writing to.
    static void HandOver(const Held& held);

    std::vector<std::future<void>> _faulting;
    // Handed over through a room that is only read otherwise, as the allocator hands out its free blocks.
    mutable std::vector<Held> _held;
};

// The sizes of the large targets made, in order, to tell the size of the next: a fight's pans make the same ones in the
// same order, a pan's layers' pictures one after another, the light's, then the layers' at its end. Room made for a
// guess larger than the next target lies where the allocator places a block of the guess, and the target in the block
// that fits it best: once a pan's pictures have been given up and their pages handed back, the hole that the same
// picture of the last pan left, which the room then does not reach.
class TargetSizes {
public:
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };

    // Smaller ones come between them in any order, as labels do, and are not counted.
    void Made(int width, int height);
    // What came after the last two made where they came before, or else after the last one; none where neither is
    // known, or where it is smaller than the last one: a size seen once, as a pan's light's at the screen's start,
    // followed there by a smaller picture than the one that follows it in a pan, which a guess as large as the last
    // one serves.
    std::optional<Size> Next() const;

    static constexpr std::size_t kKept = 64;

private:
    std::vector<Size> _made;
};

}  // namespace qv
