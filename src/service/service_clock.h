// The service's one clock. Tests move it; the service reads it once per request.
#pragma once

#include "base/date_time.h"

namespace qv::service {

class ServiceClock {
public:
    static DateTime UtcNow();
    // From now on the clock reads this moment plus the real time since; tests use it to step over a day.
    static void SetOffsetFromSystem(TimeSpan offset);
};

}  // namespace qv::service
