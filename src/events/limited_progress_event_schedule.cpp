/*
 * Works out the event windows from the given moment alone, with no stored state. WindowsAround
 * lists four windows in time order; Next and CurrentOrNext return the first that fits and Previous
 * the last, so that order must be kept.
 */
#include "events/limited_progress_event_schedule.h"

namespace qv {
namespace {

using Window = LimitedProgressEventWindow;

constexpr int kActiveHours = 48;

// From last week's expedition to next week's ascension, in order: enough to surround any moment of this week.
std::array<Window, 4> WindowsAround(DateTime utcNow) {
    using enum LimitedProgressEventKind;
    const DateTime monday = utcNow.StartOfWeek(DayOfWeek::Monday);
    const auto at = [&](LimitedProgressEventKind kind, int day) {
        return LimitedProgressEventSchedule::Build(kind, monday.AddDays(day));
    };
    // Days count from Monday: -3 is last Friday, 1 Tuesday, 4 Friday and 8 next Tuesday. On Sunday
    // the Friday window is already over, so CurrentOrNext gives day 8.
    return {at(Expedition, -3), at(Ascension, 1), at(Expedition, 4), at(Ascension, 8)};
}

}  // namespace

Window LimitedProgressEventSchedule::Build(LimitedProgressEventKind kind, DateTime startUtc) {
    // Dropping the time of day gives every moment of a day the same id.
    const DateTime start = startUtc.Date();
    return {.eventId = LimitedProgressEventCatalog::Get(kind).eventIdPrefix + start.CompactDayKey(),
            .kind = kind,
            .startUtc = start,
            .endUtc = start.AddHours(kActiveHours)};
}

Window LimitedProgressEventSchedule::Active(DateTime utcNow) {
    // Between events this is a future window, which fails the test below.
    Window window = CurrentOrNext(utcNow);
    return window.IsActive(utcNow) ? window : Window{};
}

Window LimitedProgressEventSchedule::Next(DateTime utcNow) {
    for (const Window& window : WindowsAround(utcNow)) {
        if (utcNow < window.startUtc) return window;
    }
    return {};
}

Window LimitedProgressEventSchedule::CurrentOrNext(DateTime utcNow) {
    for (const Window& window : WindowsAround(utcNow)) {
        if (utcNow < window.endUtc) return window;
    }
    return {};
}

Window LimitedProgressEventSchedule::Previous(DateTime utcNow) {
    Window last;
    for (const Window& window : WindowsAround(utcNow)) {
        if (window.endUtc <= utcNow) last = window;
    }
    return last;
}

}  // namespace qv
