// The memory that large pictures are read back into, kept for the next of their size. A fight's pan reads each of its
// five layers back, 9 to 14 MiB each and the same sizes pan after pan, into memory made on a worker; given back at the
// pan's end and made anew for the next, it was nearly half of the pages that the fight faulted in, and while a worker
// faults pages in, every mapping that the game's thread makes waits for the process's map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <vector>

namespace qv {

class ReadBackMemory {
public:
    using Memory = std::future<std::vector<std::uint8_t>>;

    // The process's, on the game's thread.
    static ReadBackMemory& Shared();

    // Memory of `bytes`: kept memory of that size, as its last picture left it, or else new memory made on a worker.
    Memory Take(std::size_t bytes);
    // Memory that a picture no longer reads back into, of `bytes`: kept while memory is kept, else freed on a worker.
    void Give(std::size_t bytes, Memory memory);
    void Give(std::vector<std::uint8_t> memory);

    // Whether memory given is kept. Once not, what is kept goes, on a worker.
    void Keep(bool keeping);
    std::size_t KeptBytes() const;

    // Smaller memory the allocator takes from its heap, whose pages it keeps.
    static constexpr std::size_t kLeast = 1 << 20;
    // A pan's five layers and its light, and the pictures that its end makes; the oldest goes for another.
    static constexpr std::size_t kMostKept = 8;

private:
    struct Held {
        std::size_t bytes = 0;
        Memory memory;
    };
    static void Free(Memory memory);

    std::vector<Held> _held;
    bool _keeping = false;
};

}  // namespace qv
