#include "base/code_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "base/scope_exit.h"

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

namespace qv {
namespace {

using Pages = LibraryCode::Pages;

// The library's code: the mappings of its file that are read and run, never written.
std::vector<Pages> CodeOf(std::string_view name) {
    std::vector<Pages> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        const std::size_t slash = path.rfind('/'), dash = range.find('-');
        if (permissions != "r-xp" || slash == std::string::npos || dash == std::string::npos ||
            !std::string_view(path).substr(slash + 1).starts_with(name))
            continue;
        found.push_back(
            {std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16)});
    }
    return found;
}

const std::uintptr_t kPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));

// The runs of resident pages within `code` that are the file's own, as the kernel's page map tells them: a page that a
// debugger wrote a breakpoint into is a copy, and stays.
std::vector<Pages> ResidentIn(const std::vector<Pages>& code) {
    std::vector<Pages> resident;
    const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (map < 0) return resident;
    const ScopeExit closing([map] { close(map); });
    constexpr std::uint64_t kPresent = 1ULL << 63, kOfTheFile = 1ULL << 61;
    std::array<std::uint64_t, 512> entries{};
    for (const Pages& pages : code) {
        for (std::uintptr_t at = pages.start; at < pages.end;) {
            const std::size_t count = std::min<std::size_t>(entries.size(), (pages.end - at) / kPage);
            const auto offset = static_cast<off_t>(at / kPage * sizeof(std::uint64_t));
            const ssize_t read = pread(map, entries.data(), count * sizeof(std::uint64_t), offset);
            if (read <= 0) break;
            for (std::size_t i = 0; i < static_cast<std::size_t>(read) / sizeof(std::uint64_t); ++i, at += kPage) {
                if ((entries[i] & (kPresent | kOfTheFile)) != (kPresent | kOfTheFile)) continue;
                if (!resident.empty() && resident.back().end == at) {
                    resident.back().end += kPage;
                } else {
                    resident.push_back({at, at + kPage});
                }
            }
        }
    }
    return resident;
}

std::size_t BytesOf(const std::vector<Pages>& runs) {
    std::size_t bytes = 0;
    for (const Pages& run : runs) bytes += run.end - run.start;
    return bytes;
}

void* Address(std::uintptr_t at) { return reinterpret_cast<void*>(at); }  // NOLINT(performance-no-int-to-ptr)

}  // namespace

std::size_t LibraryCode::Release() {
    const std::lock_guard lock(_mutex);
    std::vector<Pages> resident = ResidentIn(CodeOf(_name));
    std::size_t bytes = 0;
    for (const Pages& run : resident) {
        if (madvise(Address(run.start), run.end - run.start, MADV_DONTNEED) == 0) bytes += run.end - run.start;
    }
    // What the last restore did not bring back is no longer wanted.
    _released = std::move(resident);
    return bytes;
}

void LibraryCode::Restore() {
    const std::lock_guard lock(_mutex);
    for (const Pages& run : std::exchange(_released, {})) {
        if (madvise(Address(run.start), run.end - run.start, MADV_POPULATE_READ) == 0) continue;
        // A kernel before 5.14 maps them as the code would, a page at a time.
        for (std::uintptr_t at = run.start; at < run.end; at += kPage) {
            [[maybe_unused]] const volatile char byte = *static_cast<const volatile char*>(Address(at));
        }
    }
}

std::size_t LibraryCode::Resident() const { return BytesOf(ResidentIn(CodeOf(_name))); }

}  // namespace qv
