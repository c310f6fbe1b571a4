// The allocator's free memory, handed back to the kernel. A software rasteriser takes blocks of 64 KiB from the heap
// for each scene that it bins, about 420 a second on a menu whose motes move, and frees them once the scene is
// painted; the allocator places each in whichever free block fits it best, anywhere among the holes that a screen's
// pictures left, so that page after page of those holes is written again and stays resident, up to 9 MiB at a time
// when a frame needs many. Handed back only now and then, the process held 14 to 25 MiB of such pages.
#pragma once

#include <atomic>
#include <cstddef>

namespace qv {

class FreeHeap {
public:
    // The process's, whose allocator is one.
    static FreeHeap& Shared();

    // Hands the free memory back (on the thread that calls it, a millisecond or two) and notes what the process then
    // holds, from which its growth is counted. Not while a room is open in the heap (`HeapRoom`), whose pages were
    // faulted in to be taken: the memory then counts as not handed back, so that the next look hands it back.
    void HandBack();
    // That the free memory was handed back when the process held `resident` bytes.
    void HandedBackAt(std::size_t resident) { _handedBackAt = resident; }

    // Whether the process has grown by `kGrowth` since the last hand-back, `resident` bytes now. Once it says so, it
    // says so no more until the next hand-back.
    bool GrewSinceHandBack(std::size_t resident);
    static constexpr std::size_t kGrowth = 4 << 20;

    // What the process holds in memory, in bytes.
    static std::size_t Resident();

private:
    std::atomic<std::size_t> _handedBackAt{0};
};

}  // namespace qv
