// The calendar of the boss rush, which runs on Monday and Tuesday.
#pragma once

#include "events/weekly_event_calendar.h"

namespace qv {

using WeeklyBossEventWindow = WeeklyEventWindow;

class WeeklyBossEventSchedule : public WeeklyEventSchedule<WeeklyBossEventSchedule> {
public:
    static constexpr int ActiveHours = 48;
    static constexpr const char* Title = "Weekly Boss Rush";

    static const WeeklyEventCalendar& Calendar() { return kCalendar; }
    static DateTime WeekStartUtc(DateTime utcNow) { return utcNow.StartOfWeek(kCalendar.startDay); }

private:
    static constexpr WeeklyEventCalendar kCalendar{
        .idPrefix = "bossrush_", .startDay = DayOfWeek::Monday, .activeHours = ActiveHours};
};

}  // namespace qv
