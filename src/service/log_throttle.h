// Keeps a line that every failing call would log (the database is down) to one a second, telling how many were held.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace qv::service {

class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // When a line may pass: how many were held back since the last that passed. Nothing while it holds them.
    std::optional<int64_t> Pass(Clock::time_point now = Clock::now());

private:
    std::mutex _mutex;
    std::optional<Clock::time_point> _passed;
    int64_t _held = 0;
};

// " (12 more like it were not logged)", or nothing for 0.
std::string HeldBackNote(int64_t held);

}  // namespace qv::service
