#include "engine/render/free_heap.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

#include "engine/render/heap_room.h"

namespace qv {

FreeHeap& FreeHeap::Shared() {
    static FreeHeap heap;
    return heap;
}

void FreeHeap::HandBack() {
    if (HeapRoom::AnyOpen()) {
        // As though not handed back since the process was empty, so that the next look hands it back.
        HandedBackAt(0);
        return;
    }
    malloc_trim(0);
    HandedBackAt(Resident());
}

bool FreeHeap::GrewSinceHandBack(std::size_t resident) {
    std::size_t at = _handedBackAt;
    if (at == std::numeric_limits<std::size_t>::max() || resident < at + kGrowth) return false;
    // Until a hand-back counts afresh.
    return _handedBackAt.compare_exchange_strong(at, std::numeric_limits<std::size_t>::max());
}

std::size_t FreeHeap::Resident() {
    // The kernel's count of the process's resident pages, the second of the figures.
    static const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    char text[128];
    const ssize_t length = statm >= 0 ? pread(statm, text, sizeof text - 1, 0) : -1;
    if (length <= 0) return 0;
    text[length] = '\0';
    unsigned long pages = 0;
    unsigned long resident = 0;
    if (std::sscanf(text, "%lu %lu", &pages, &resident) != 2) return 0;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace qv
