#include "service/log_throttle.h"

#include <fmt/format.h>

namespace qv::service {

std::optional<int64_t> LogThrottle::Pass(Clock::time_point now) {
    std::lock_guard lock(_mutex);
    if (_passed && now - *_passed < std::chrono::seconds(1)) {
        ++_held;
        return std::nullopt;
    }
    _passed = now;
    return std::exchange(_held, 0);
}

std::string HeldBackNote(int64_t held) {
    return held == 0 ? "" : fmt::format(" ({} more like it were not logged)", held);
}

}  // namespace qv::service
