/*
 * Hands out byte buffers as futures, so a caller may hold one that a worker is still making. Both
 * forms of Give end in one list, kept in the order of giving, from which Take lends by exact size
 * and to which a lent buffer returns only through Give. The list has no lock, so the calls must
 * stay on one thread.
 */
#include "engine/render/read_back_memory.h"

#include <algorithm>
#include <utility>

#include "engine/async/worker_pool.h"

namespace qv {

ReadBackMemory& ReadBackMemory::Shared() {
    static ReadBackMemory memory;
    return memory;
}

ReadBackMemory::Memory ReadBackMemory::Take(std::size_t bytes) {
    const auto found = std::ranges::find(_held, bytes, &Held::bytes);
    if (found == _held.end()) return WorkerPool::Shared().Run([bytes] { return std::vector<std::uint8_t>(bytes); });
    Memory memory = std::move(found->memory);
    _held.erase(found);
    return memory;
}

void ReadBackMemory::Give(std::size_t bytes, Memory memory) {
    if (!memory.valid()) return;
    if (!_keeping || bytes < kLeast) return Free(std::move(memory));
    // The front was given longest ago, so with eight held a ninth pushes that one out.
    if (_held.size() == kMostKept) {
        Free(std::move(_held.front().memory));
        _held.erase(_held.begin());
    }
    _held.push_back({bytes, std::move(memory)});
}

void ReadBackMemory::Give(std::vector<std::uint8_t> memory) {
    if (memory.empty()) return;
    const std::size_t bytes = memory.size();
    // The promise is already fulfilled, and the future keeps the bytes after the promise is gone.
    std::promise<std::vector<std::uint8_t>> held;
    held.set_value(std::move(memory));
    Give(bytes, held.get_future());
}

void ReadBackMemory::Keep(bool keeping) {
    _keeping = keeping;
    if (keeping) return;
    for (Held& held : std::exchange(_held, {})) Free(std::move(held.memory));
}

std::size_t ReadBackMemory::KeptBytes() const {
    std::size_t bytes = 0;
    for (const Held& held : _held) bytes += held.bytes;
    return bytes;
}

// Beside the game's thread, which the kernel's taking back the pages would hold up.
void ReadBackMemory::Free(Memory memory) {
    WorkerPool::Shared().Run([memory = std::move(memory)] {});
}

}  // namespace qv
