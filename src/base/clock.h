// The calendar: the system's, or under a script or a test a virtual one that moves with the frames.
#pragma once

#include "base/date_time.h"

namespace qv {

class Clock {
public:
    static DateTime UtcNow();
    static TimeSpan LocalOffset(DateTime utc);
    static DateTime ToLocal(DateTime utc) { return utc + LocalOffset(utc); }
    static DateTime LocalNow() { return ToLocal(UtcNow()); }

    // From now on UTC is this moment plus the engine's real time since, and the time zone is fixed.
    static void SetVirtual(DateTime utc, TimeSpan localOffset = {});
    static bool IsVirtual();
    // Moves the calendar alone, as a player changing the device's clock would.
    static void Advance(TimeSpan span);
};

}  // namespace qv
