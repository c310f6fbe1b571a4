/*
 * Lets one line through per window and counts the others. The count leaves either with the next
 * line that Pass lets through or through the teller thread; both take it and set it to zero under
 * the same mutex, so no held line is told twice.
 */
#include "service/log_throttle.h"

#include <fmt/format.h>

namespace qv::service {

namespace {

constexpr auto kWindow = std::chrono::seconds(1);

}  // namespace

LogThrottle::LogThrottle(std::function<void(int64_t held)> tellHeld) : _tellHeld(std::move(tellHeld)) {
    if (_tellHeld) _teller = std::thread([this] { TellHeldWhenDue(); });
}

LogThrottle::~LogThrottle() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_teller.joinable()) _teller.join();
}

std::optional<int64_t> LogThrottle::Pass(Clock::time_point now) {
    std::lock_guard lock(_mutex);
    // Only a line that passes moves the window. Lines at 0.0, 0.4, 0.9 and 1.0 seconds give 0,
    // nothing, nothing and 2.
    if (_passed && now - *_passed < kWindow) {
        // The first held line is enough to wake the teller, which then sleeps until the window's
        // end however many follow.
        if (++_held == 1) _changed.notify_all();
        return std::nullopt;
    }
    _passed = now;
    return std::exchange(_held, 0);
}

void LogThrottle::TellHeldWhenDue() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || _held > 0; });
        if (_stopping) return;
        // A line that passes meanwhile takes the count along, and the wait begins again from it.
        const Clock::time_point due = *_passed + kWindow;
        if (_changed.wait_until(lock, due, [this] { return _stopping; })) return;
        // While the teller slept, Pass may have taken the count or begun a new window, so both are
        // looked at again before telling.
        if (_held == 0 || Clock::now() < *_passed + kWindow) continue;
        const int64_t held = std::exchange(_held, 0);
        _passed = Clock::now();
        // The callback runs unlocked, so it may be slow or call Pass itself without blocking the
        // throttle.
        lock.unlock();
        _tellHeld(held);
        lock.lock();
    }
}

std::string HeldBackNote(int64_t held) {
    return held == 0 ? "" : fmt::format(" ({} more like it were not logged)", held);
}

}  // namespace qv::service
