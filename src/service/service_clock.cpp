#include "service/service_clock.h"

#include <atomic>
#include <chrono>

namespace qv::service {

namespace {
std::atomic<int64_t> offsetTicks{0};
}

DateTime ServiceClock::UtcNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    return DateTime::FromUnixMilliseconds(ms) + TimeSpan{offsetTicks.load()};
}

void ServiceClock::SetOffsetFromSystem(TimeSpan offset) { offsetTicks = offset.ticks; }

}  // namespace qv::service
