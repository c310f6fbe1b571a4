// The pages of a shared library's code that this process holds. Code run only now and then, as the compiler of a
// software rasteriser's shaders, need not stay mapped between its uses: its pages are the file's own, unchanged, and
// the kernel keeps them in its cache of the file whether this process maps them or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

class LibraryCode {
public:
    // Of every library whose file name begins with `name`; with an empty one, of the program and every library.
    explicit LibraryCode(std::string name) : _name(std::move(name)) {}

    // Lets go of the resident pages of its code, noting which they were. Returns the bytes let go.
    std::size_t Release();
    // Maps those pages again at once, a run at a time, rather than a fault at a time when the code next runs.
    void Restore();
    // How many bytes of its code are resident.
    std::size_t Resident() const;

    // A run of pages of the code, from `start` to before `end`.
    struct Pages {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
    };

private:
    std::string _name;
    std::mutex _mutex;  // Release and Restore may run on any thread
    std::vector<Pages> _released;
};

}  // namespace qv
