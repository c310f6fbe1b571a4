// The UTC calendar of a weekly event: it starts on a fixed weekday, runs for some hours, and can then be claimed until
// the next one starts. Its id is a prefix followed by the start date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"

namespace qv {

// The flags describe the moment that the window was asked for. The empty window has no id.
struct WeeklyEventWindow {
    std::string eventId;
    DateTime startUtc;
    DateTime endUtc;
    DateTime claimUntilUtc;
    bool isActive = false;
    bool isClaimWindow = false;
    int scoringVersion = 0;  // only for an event whose scoring has changed over time
};

struct WeeklyEventCalendar {
    static constexpr int kPreviewHours = 24;

    std::string_view idPrefix;
    DayOfWeek startDay = DayOfWeek::Monday;
    int activeHours = 0;
    // With a first start, only ids of real start days can be read; without, any date can.
    std::optional<DateTime> firstStartUtc;
    int (*scoringVersionFor)(DateTime startUtc) = nullptr;

    WeeklyEventWindow Build(DateTime startUtc, DateTime utcNow) const;
    WeeklyEventWindow Current(DateTime utcNow) const;
    WeeklyEventWindow Next(DateTime utcNow) const;
    WeeklyEventWindow ForEventId(std::string_view eventId, DateTime utcNow) const;
    WeeklyEventWindow ClaimableWindow(DateTime utcNow) const;
    bool IsPreviewWindow(DateTime utcNow) const;
    bool IsActiveEvent(std::string_view eventId, DateTime utcNow) const;
    std::string EventIdForStart(DateTime startUtc) const;
    std::optional<DateTime> TryParseEventId(std::string_view eventId) const;
};

// Gives a schedule class the operations of its `Calendar()` as static functions.
template <class Schedule>
class WeeklyEventSchedule {
public:
    static constexpr int PreviewHours = WeeklyEventCalendar::kPreviewHours;

    static WeeklyEventWindow Build(DateTime startUtc, DateTime utcNow) { return Get().Build(startUtc, utcNow); }
    // Before the first event this is the first event's window, neither active nor claimable.
    static WeeklyEventWindow Current(DateTime utcNow) { return Get().Current(utcNow); }
    static WeeklyEventWindow Next(DateTime utcNow) { return Get().Next(utcNow); }
    // The current window for an id that cannot be read.
    static WeeklyEventWindow ForEventId(std::string_view id, DateTime utcNow) { return Get().ForEventId(id, utcNow); }
    static WeeklyEventWindow LeaderboardWindow(DateTime utcNow) { return Current(utcNow); }
    // The empty window while there is nothing to claim.
    static WeeklyEventWindow ClaimableWindow(DateTime utcNow) { return Get().ClaimableWindow(utcNow); }
    static bool IsPreviewWindow(DateTime utcNow) { return Get().IsPreviewWindow(utcNow); }
    static bool IsActiveEvent(std::string_view id, DateTime utcNow) { return Get().IsActiveEvent(id, utcNow); }
    static std::string EventIdForStart(DateTime startUtc) { return Get().EventIdForStart(startUtc); }
    static std::optional<DateTime> TryParseEventId(std::string_view id) { return Get().TryParseEventId(id); }

private:
    // Only the class that names itself as Schedule derives from this.
    WeeklyEventSchedule() = default;
    friend Schedule;

    static const WeeklyEventCalendar& Get() { return Schedule::Calendar(); }
};

}  // namespace qv
