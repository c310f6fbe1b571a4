/*
 * Answers from one optional calendar shared by the process: while it is empty the system supplies
 * time and zone, and once SetVirtual or Advance fills it, both come from it for the rest of the
 * run.
 */
#include "base/clock.h"

#include <chrono>
#include <ctime>

#include "base/time.h"

namespace qv {
namespace {

struct VirtualCalendar {
    DateTime origin;
    double realtimeAtOrigin;
    TimeSpan localOffset;
};

std::optional<VirtualCalendar> calendar;

DateTime SystemUtc() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // A tick is 100 ns, so one second is 1,000,000,000 / 100 = 10,000,000 ticks.
    return DateTime::FromUnixSeconds(0) + TimeSpan{std::chrono::nanoseconds(sinceEpoch).count() / 100};
}

}  // namespace

DateTime Clock::UtcNow() {
    return calendar ? calendar->origin.AddSeconds(Time::RealtimePrecise() - calendar->realtimeAtOrigin) : SystemUtc();
}

TimeSpan Clock::LocalOffset(DateTime utc) {
    if (calendar) return calendar->localOffset;
    const std::time_t seconds = utc.UnixSeconds();
    std::tm local{};
    return localtime_r(&seconds, &local) ? TimeSpan{local.tm_gmtoff * kTicksPerSecond} : TimeSpan{};
}

void Clock::SetVirtual(DateTime utc, TimeSpan localOffset) { calendar = {utc, Time::RealtimePrecise(), localOffset}; }

bool Clock::IsVirtual() { return calendar.has_value(); }

// Anchors the calendar afresh at the present moment, so the time already elapsed is carried into
// the new origin. Under the system clock this also fixes the zone at its current offset.
void Clock::Advance(TimeSpan span) { SetVirtual(UtcNow() + span, LocalOffset(UtcNow())); }

}  // namespace qv
