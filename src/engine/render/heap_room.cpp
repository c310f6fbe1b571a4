#include "engine/render/heap_room.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/async/worker_pool.h"

namespace qv {
namespace {

// Ahead of the decoders' jobs, which the uploads wait for anyway.
constexpr double kUrgent = 1e12;

// Faulted in at once, pages hold up the other threads' mappings and unmappings, as a decoder's of a picture, which
// wait for the process's map: a few dozen at a time let them in between.
constexpr std::uintptr_t kFaultedAtOnce = 256 << 10;

// Faults the pages in without writing to them: the allocator may already have handed them out again.
void FaultIn(std::uintptr_t start, std::uintptr_t end) {
    for (std::uintptr_t at = start; at < end; at += kFaultedAtOnce) {
        madvise(reinterpret_cast<void*>(at), std::min(kFaultedAtOnce, end - at), MADV_POPULATE_WRITE);
    }
}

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
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> pages;
    std::vector<void*> taken;
    pages.reserve(blocks.size());
    taken.reserve(blocks.size());
    {
        const Taking taking(this);
        for (const std::size_t block : blocks) {
            if (block < kSmallest || block >= kMost) continue;
            void* memory = std::malloc(block);
            if (!memory) continue;
            taken.push_back(memory);
            const auto begin = reinterpret_cast<std::uintptr_t>(memory);
            const std::uintptr_t start = (begin + kPage - 1) / kPage * kPage, end = (begin + block) / kPage * kPage;
            if (end > start) pages.emplace_back(start, end);
        }
    }
    _held.insert(_held.end(), taken.begin(), taken.end());
    if (!held) LetHeldGo();
    _faulting.push_back(WorkerPool::Shared().Run(
        [pages = std::move(pages)] {
            for (const auto& [start, end] : pages) FaultIn(start, end);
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
    for (auto memory = _held.rbegin(); memory != _held.rend(); ++memory) std::free(*memory);
    _held.clear();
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

HeapRoom::Taking::Taking(const HeapRoom* room) : _raised(room && room->IsOpen()) {
    if (_raised) mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMost));
}

HeapRoom::Taking::~Taking() {
    if (_raised) mallopt(M_MMAP_THRESHOLD, kMappedApart);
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
