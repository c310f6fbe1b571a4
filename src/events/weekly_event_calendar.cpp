/*
 * Turns a start date and a moment into an event window, and finds which start applies to a moment
 * or an id. Each window comes from Build, so dates, id and flags follow one rule. Nothing is
 * stored: the flags hold only for the time passed in, and a later check needs a new window.
 */
#include "events/weekly_event_calendar.h"

namespace qv {
namespace {

constexpr int kDaysPerWeek = 7;

}  // namespace

WeeklyEventWindow WeeklyEventCalendar::Build(DateTime startUtc, DateTime utcNow) const {
    const DateTime start = startUtc.Date();
    // Both ends are exclusive. With 48 hours from a Monday, the event is active until Wednesday
    // 00:00, claimable from that instant, and closed at the next Monday 00:00.
    const DateTime end = start.AddHours(activeHours);
    const DateTime claimUntil = start.AddDays(kDaysPerWeek);
    return {.eventId = EventIdForStart(start),
            .startUtc = start,
            .endUtc = end,
            .claimUntilUtc = claimUntil,
            .isActive = start <= utcNow && utcNow < end,
            .isClaimWindow = end <= utcNow && utcNow < claimUntil,
            .scoringVersion = scoringVersionFor ? scoringVersionFor(start) : 0};
}

WeeklyEventWindow WeeklyEventCalendar::Current(DateTime utcNow) const {
    return Build(std::max(utcNow.StartOfWeek(startDay), firstStartUtc.value_or(DateTime::Min())), utcNow);
}

WeeklyEventWindow WeeklyEventCalendar::Next(DateTime utcNow) const {
    // The start is looked up a week ahead, but the flags are set for the real time. In the week
    // before a first start, this gives that first event.
    return Build(Current(utcNow.AddDays(kDaysPerWeek)).startUtc, utcNow);
}

WeeklyEventWindow WeeklyEventCalendar::ForEventId(std::string_view eventId, DateTime utcNow) const {
    const std::optional<DateTime> start = TryParseEventId(eventId);
    return start ? Build(*start, utcNow) : Current(utcNow);
}

WeeklyEventWindow WeeklyEventCalendar::ClaimableWindow(DateTime utcNow) const {
    WeeklyEventWindow window = Current(utcNow);
    return window.isClaimWindow ? window : WeeklyEventWindow{};
}

bool WeeklyEventCalendar::IsPreviewWindow(DateTime utcNow) const {
    const DateTime start = Next(utcNow).startUtc;
    return start.AddHours(-kPreviewHours) <= utcNow && utcNow < start;
}

bool WeeklyEventCalendar::IsActiveEvent(std::string_view eventId, DateTime utcNow) const {
    const WeeklyEventWindow window = Current(utcNow);
    return window.isActive && window.eventId == eventId;
}

std::string WeeklyEventCalendar::EventIdForStart(DateTime startUtc) const {
    return std::string(idPrefix) + startUtc.CompactDayKey();
}

std::optional<DateTime> WeeklyEventCalendar::TryParseEventId(std::string_view eventId) const {
    if (!eventId.starts_with(idPrefix)) return std::nullopt;
    const std::optional<DateTime> start = DateTime::ParseCompactDayKey(eventId.substr(idPrefix.size()));
    // A readable date is not enough once a first start is set: another weekday or an earlier week
    // is refused, and ForEventId then falls back to the current window.
    if (start && firstStartUtc && (start->Weekday() != startDay || *start < *firstStartUtc)) return std::nullopt;
    return start;
}

}  // namespace qv
