#include "engine/render/heap_room.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/async/worker_pool.h"

namespace qv {

struct HeapRoom::Faulting {
    std::mutex mutex;
    bool handed = false;
};

namespace {

// Ahead of the decoders' jobs, which the uploads wait for anyway.
constexpr double kUrgent = 1e12;

// Faulted in at once, pages hold up the other threads' mappings and unmappings, as a decoder's of a picture, which
// wait for the process's map: a few dozen at a time let them in between.
constexpr std::uintptr_t kFaultedAtOnce = 256 << 10;
// Written to under the block's lock, which its hand-over waits for: a few pages at a time.
constexpr std::uintptr_t kWrittenAtOnce = 64 << 10;

// Faults the pages in without writing to them: the allocator may already have handed them out again.
void FaultIn(std::uintptr_t start, std::uintptr_t end) {
    for (std::uintptr_t at = end; at > start;) {
        const std::uintptr_t from = at - std::min(kFaultedAtOnce, at - start);
        madvise(reinterpret_cast<void*>(from), at - from, MADV_POPULATE_WRITE);
        at = from;
    }
}

// From the end: a target made in the room before the worker is done is zeroed from its start, so the two meet, rather
// than the zeroing catching up with the worker and faulting in every page after that itself. What is left once the
// block is handed over, or where the room does not hold it, is faulted in without writing.
void FaultIn(std::uintptr_t start, std::uintptr_t end, std::uintptr_t page, HeapRoom::Faulting* faulting) {
    for (std::uintptr_t at = end; at > start;) {
        const std::uintptr_t from = at - std::min(kWrittenAtOnce, at - start);
        if (faulting) {
            const std::scoped_lock lock(faulting->mutex);
            if (!faulting->handed) {
                for (std::uintptr_t written = from; written < at; written += page)
                    *reinterpret_cast<volatile unsigned char*>(written) = 0;
                at = from;
                continue;
            }
        }
        return FaultIn(start, at);
    }
}

// The room being taken from on this thread, whose held blocks storage asked for here is handed.
constinit thread_local const HeapRoom* t_taking = nullptr;

}  // namespace

void HeapRoom::Make(std::span<const std::size_t> blocks) { Open(blocks, false); }

void HeapRoom::Hold(std::span<const std::size_t> blocks) { Open(blocks, true); }

void HeapRoom::Open(std::span<const std::size_t> blocks, bool held) {
    std::size_t bytes = 0;
    for (const std::size_t block : blocks) bytes += block >= kSmallest && block < kMost ? block : 0;
    if (bytes < kLeast) return;
    // The room is freed at once, unless held, into the heap, whose free top is not given back while the room is open.
    if (!std::exchange(_open, true)) {
        ++_opened;
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kMost) * 4);
    }
    // Nothing else is allocated between the blocks and their release, so that the allocator places what follows
    // as it would have placed them.
    static const auto kPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct Pages {
        std::uintptr_t start, end;
        std::shared_ptr<Faulting> faulting;
    };
    std::vector<Pages> pages;
    std::vector<Held> taken;
    pages.reserve(blocks.size());
    taken.reserve(blocks.size());
    {
        const Taking taking(this);
        for (const std::size_t block : blocks) {
            if (block < kSmallest || block >= kMost) continue;
            // Held ones are handed over whole, so aligned as storage is asked for.
            void* memory = held ? memalign(kAlignment, block) : std::malloc(block);
            if (!memory) continue;
            taken.push_back({memory, block, held ? std::make_shared<Faulting>() : nullptr});
            const auto begin = reinterpret_cast<std::uintptr_t>(memory);
            const std::uintptr_t start = (begin + kPage - 1) / kPage * kPage, end = (begin + block) / kPage * kPage;
            if (end > start) pages.push_back({start, end, taken.back().faulting});
        }
    }
    _held.insert(_held.end(), taken.begin(), taken.end());
    if (!held) LetHeldGo();
    _faulting.push_back(WorkerPool::Shared().Run(
        [pages = std::move(pages)] {
            for (const Pages& block : pages) FaultIn(block.start, block.end, kPage, block.faulting.get());
        },
        kUrgent));
}

std::size_t HeapRoom::PictureBytes(int width, int height, int levels) {
    constexpr int kTile = 64;
    const auto tiled = [](int side) {
        return static_cast<std::size_t>((std::max(side, 1) + kTile - 1) / kTile * kTile);
    };
    std::size_t bytes = 0;
    for (int level = 0; level < levels; ++level) bytes += tiled(width >> level) * tiled(height >> level) * 4;
    return bytes;
}

// The last first, each onto the free top that the one after it left.
void HeapRoom::LetHeldGo() {
    for (auto held = _held.rbegin(); held != _held.rend(); ++held) {
        HandOver(*held);
        std::free(held->memory);
    }
    _held.clear();
}

void HeapRoom::HandOver(const Held& held) {
    if (!held.faulting) return;
    const std::scoped_lock lock(held.faulting->mutex);
    held.faulting->handed = true;
}

std::size_t HeapRoom::HeldBytes() const {
    std::size_t bytes = 0;
    for (const Held& held : _held) bytes += held.bytes;
    return bytes;
}

void* HeapRoom::TakeHeld(std::size_t bytes, std::size_t alignment) {
    const HeapRoom* room = t_taking;
    if (!room || room->_held.empty() || bytes < kLeast) return nullptr;
    const Held held = room->_held.front();
    if (bytes <= held.bytes && held.bytes / 3 > bytes) return nullptr;
    room->_held.erase(room->_held.begin());
    HandOver(held);
    const auto aligned = [alignment](const void* memory) {
        return reinterpret_cast<std::uintptr_t>(memory) % alignment == 0;
    };
    if (bytes > held.bytes || !aligned(held.memory)) {
        std::free(held.memory);
        return nullptr;
    }
    // Cut where it lies: the rest goes back to the heap's free blocks, its pages resident.
    void* cut = std::realloc(held.memory, bytes);
    if (!cut) return held.memory;
    if (aligned(cut)) return cut;
    std::free(cut);
    return nullptr;
}

bool HeapRoom::FaultedIn() const {
    return std::ranges::all_of(_faulting, [](const std::future<void>& faulting) {
        return faulting.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

std::size_t HeapRoom::TargetBytes(int width, int height) {
    const auto whole = [](int side, int of) {
        return static_cast<std::size_t>((std::max(side, 1) + of - 1) / of * of);
    };
    constexpr std::size_t kSlack = 256;
    return whole(width, 16) * whole(height, 8) * 4 + kSlack;
}

void HeapRoom::Close() {
    if (!_open) return;
    LetHeldGo();
    for (std::future<void>& faulting : _faulting) faulting.wait();
    _faulting.clear();
    _open = false;
    // The heap's free top stays while any other room is open.
    if (--_opened == 0) mallopt(M_TRIM_THRESHOLD, kTrimmedPast);
}

HeapRoom::Taking::Taking(const HeapRoom* room) : _raised(room && room->IsOpen()), _outer(t_taking) {
    if (!_raised) return;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMost));
    t_taking = room;
}

HeapRoom::Taking::~Taking() {
    if (!_raised) return;
    t_taking = _outer;
    mallopt(M_MMAP_THRESHOLD, kMappedApart);
}

void TargetSizes::Made(int width, int height) {
    if (HeapRoom::PictureBytes(width, height, 1) < HeapRoom::kLeast) return;
    if (_made.size() == kKept) _made.erase(_made.begin());
    _made.push_back({width, height});
}

std::optional<TargetSizes::Size> TargetSizes::Next() const {
    const std::size_t count = _made.size();
    for (const std::size_t matched : {std::size_t{2}, std::size_t{1}}) {
        if (count <= matched) continue;
        // The latest place before the end where the same sizes were made in that order.
        for (std::size_t end = count - 1; end >= matched; --end) {
            if (!std::equal(_made.end() - static_cast<std::ptrdiff_t>(matched), _made.end(),
                            _made.begin() + static_cast<std::ptrdiff_t>(end - matched))) {
                continue;
            }
            const Size& next = _made[end];
            const Size& last = _made.back();
            if (HeapRoom::PictureBytes(next.width, next.height, 1) < HeapRoom::PictureBytes(last.width, last.height, 1))
                return std::nullopt;
            return next;
        }
    }
    return std::nullopt;
}

}  // namespace qv

// The graphics driver asks for a render target's storage so, and its decoded pictures' too: the program's own, which
// the libraries that it loads call, is the allocator's but for the blocks that a room hands over. A sanitizer's
// allocator keeps its own, where no room places anything.
#define QV_PLAIN_ALLOCATOR 1
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef QV_PLAIN_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#undef QV_PLAIN_ALLOCATOR
#endif
#endif
#ifdef QV_PLAIN_ALLOCATOR
extern "C" int posix_memalign(void** memory, std::size_t alignment, std::size_t bytes) noexcept {
    if (alignment % sizeof(void*) != 0 || !std::has_single_bit(alignment)) return EINVAL;
    if (void* held = qv::HeapRoom::TakeHeld(bytes, alignment)) {
        *memory = held;
        return 0;
    }
    const int error = errno;
    void* made = memalign(alignment, bytes);
    errno = error;
    if (!made) return ENOMEM;
    *memory = made;
    return 0;
}
#endif
