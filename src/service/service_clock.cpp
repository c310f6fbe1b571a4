/*
 * Gives the service its time from one of two sources. UtcNow first tries the followed file and,
 * when that yields no moment, takes the system's clock plus the offset. The offset is therefore
 * not added to a followed time. Both settings are shared by all threads, one as an atomic, the
 * other under a mutex.
 */
#include "service/service_clock.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>

namespace qv::service {

namespace {

std::atomic<int64_t> offsetTicks{0};
std::mutex followedMutex;
std::string followedFile;

std::optional<DateTime> ReadFollowedFile() {
    std::string path;
    {
        // Held only to copy the path, so that no thread waits while another reads the file.
        const std::lock_guard lock(followedMutex);
        path = followedFile;
    }
    if (path.empty()) return std::nullopt;
    std::string text;
    // Takes the first word up to white space; a file that cannot be opened leaves the text empty.
    std::ifstream(path) >> text;
    return DateTime::Parse(text);
}

}  // namespace

DateTime ServiceClock::UtcNow() {
    if (const std::optional<DateTime> followed = ReadFollowedFile()) return *followed;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    return DateTime::FromUnixMilliseconds(ms) + TimeSpan{offsetTicks.load()};
}

void ServiceClock::SetOffsetFromSystem(TimeSpan offset) { offsetTicks = offset.ticks; }

void ServiceClock::FollowFile(std::string path) {
    const std::lock_guard lock(followedMutex);
    followedFile = std::move(path);
}

}  // namespace qv::service
