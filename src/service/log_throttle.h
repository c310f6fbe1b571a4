// Keeps a line that every failing call would log (the database is down) to one a second, telling how many were held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qv::service {

class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // The next line that passes tells how many were held back before it. With `tellHeld`, a burst that nothing
    // follows is told too: a second after the last line that passed, a thread of the throttle's own calls it with
    // the count, and that counts as the line of that second.
    explicit LogThrottle(std::function<void(int64_t held)> tellHeld = {});
    ~LogThrottle();
    LogThrottle(const LogThrottle&) = delete;

    // When a line may pass: how many were held back since the last that passed. Nothing while it holds them.
    std::optional<int64_t> Pass(Clock::time_point now = Clock::now());

private:
    void TellHeldWhenDue();

    std::mutex _mutex;
    std::optional<Clock::time_point> _passed;
    int64_t _held = 0;
    std::function<void(int64_t)> _tellHeld;
    std::condition_variable _changed;
    bool _stopping = false;
    std::thread _teller;
};

// " (12 more like it were not logged)", or nothing for 0.
std::string HeldBackNote(int64_t held);

}  // namespace qv::service
