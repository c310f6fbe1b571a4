// The service's one clock. Tests move it; the service reads it once per request.
#pragma once

#include <string>

#include "base/date_time.h"

namespace qv::service {

class ServiceClock {
public:
    static DateTime UtcNow();
    // From now on the clock reads this moment plus the real time since; tests use it to step over a day.
    static void SetOffsetFromSystem(TimeSpan offset);
    // From now on the clock reads the moment written in this file (as ISO 8601) at each reading, while the file holds
    // one; a test runs the service on the time of a game that it drives this way.
    static void FollowFile(std::string path);
};

}  // namespace qv::service
