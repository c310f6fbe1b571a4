// Moments and lengths of time, counted in ticks of 100 ns as the stored data and the server count them.
// The current moment comes from the engine's Clock.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/enum.h"

namespace qv {

inline constexpr int64_t kTicksPerMillisecond = 10'000;
inline constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

QV_ENUM(DayOfWeek, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday);

struct TimeSpan {
    int64_t ticks = 0;

    static constexpr TimeSpan FromDays(double days) { return FromTicks(days * kTicksPerDay); }
    static constexpr TimeSpan FromHours(double hours) { return FromTicks(hours * kTicksPerHour); }
    static constexpr TimeSpan FromMinutes(double minutes) { return FromTicks(minutes * kTicksPerMinute); }
    static constexpr TimeSpan FromSeconds(double seconds) { return FromTicks(seconds * kTicksPerSecond); }
    static constexpr TimeSpan FromMilliseconds(double ms) { return FromTicks(ms * kTicksPerMillisecond); }

    constexpr double TotalDays() const { return static_cast<double>(ticks) / kTicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks) / kTicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks) / kTicksPerMillisecond; }

    // The parts of "2 d 03:04:05".
    constexpr int Days() const { return static_cast<int>(ticks / kTicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks / kTicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks / kTicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks / kTicksPerSecond % 60); }

    constexpr TimeSpan operator+(TimeSpan other) const { return {ticks + other.ticks}; }
    constexpr TimeSpan operator-(TimeSpan other) const { return {ticks - other.ticks}; }
    constexpr TimeSpan operator-() const { return {-ticks}; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    // Capped a little above the calendar's length, so that no sum with a moment overflows.
    static constexpr TimeSpan FromTicks(double count) {
        constexpr double kLimit = 4e18;
        const double capped = count > kLimit ? kLimit : (count >= -kLimit ? count : -kLimit);
        return {static_cast<int64_t>(capped + (capped < 0 ? -0.5 : 0.5))};
    }
};

// A moment from year 1 to year 9999, in UTC unless it came from Clock::ToLocal. Arithmetic stops at both ends.
class DateTime {
public:
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

    constexpr DateTime() = default;
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    static constexpr DateTime Min() { return {}; }
    static constexpr DateTime Max() { return FromTicks(kMaxTicks); }
    static constexpr bool IsValidTicks(int64_t ticks) { return ticks >= 0 && ticks <= kMaxTicks; }
    static constexpr DateTime FromTicks(int64_t ticks) {
        DateTime moment;
        moment._ticks = ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks);
        return moment;
    }
    static DateTime FromUnixSeconds(int64_t seconds);
    static DateTime FromUnixMilliseconds(int64_t milliseconds);
    static int DaysInMonth(int year, int month);

    // ISO 8601: a date, optionally with a time, a fraction and "Z" or an offset. No zone means UTC.
    static std::optional<DateTime> Parse(std::string_view text);
    static std::optional<DateTime> ParseDayKey(std::string_view text);         // exactly yyyy-MM-dd
    static std::optional<DateTime> ParseCompactDayKey(std::string_view text);  // exactly yyyyMMdd

    constexpr int64_t Ticks() const { return _ticks; }
    int64_t UnixSeconds() const;
    int64_t UnixMilliseconds() const;
    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const;
    DayOfWeek Weekday() const;
    int Hour() const { return TimeOfDay().Hours(); }
    int Minute() const { return TimeOfDay().Minutes(); }
    int Second() const { return TimeOfDay().Seconds(); }
    constexpr TimeSpan TimeOfDay() const { return {_ticks % kTicksPerDay}; }
    constexpr DateTime Date() const { return *this - TimeOfDay(); }
    // Midnight of the latest `first` that is not after this moment.
    DateTime StartOfWeek(DayOfWeek first = DayOfWeek::Monday) const;

    DateTime AddDays(double days) const { return *this + TimeSpan::FromDays(days); }
    DateTime AddHours(double hours) const { return *this + TimeSpan::FromHours(hours); }
    DateTime AddMinutes(double minutes) const { return *this + TimeSpan::FromMinutes(minutes); }
    DateTime AddSeconds(double seconds) const { return *this + TimeSpan::FromSeconds(seconds); }
    DateTime AddMilliseconds(double ms) const { return *this + TimeSpan::FromMilliseconds(ms); }

    std::string ToIso() const;          // 2026-12-26T12:00:00.0000000Z
    std::string DayKey() const;         // 2026-12-26
    std::string CompactDayKey() const;  // 20261226
    // Knows yyyy, MMMM, MMM, MM, dddd, ddd, dd, d, HH, mm, ss and runs of f; text in single quotes stands as it is.
    std::string Format(std::string_view pattern) const;

    constexpr DateTime operator+(TimeSpan span) const { return FromTicks(_ticks + span.ticks); }
    constexpr DateTime operator-(TimeSpan span) const { return FromTicks(_ticks - span.ticks); }
    constexpr TimeSpan operator-(DateTime other) const { return {_ticks - other._ticks}; }
    constexpr auto operator<=>(const DateTime&) const = default;

private:
    int64_t _ticks = 0;
};

// Whether `day` falls on a later UTC date than `last`, each a day key (yyyy-MM-dd or yyyyMMdd) or an ISO moment; a
// `last` that names no date is earlier than every day, and a `day` that names none is later than nothing. A day moves
// on only this way, so that a clock stepped back, or a service whose clock lags another's, never opens a day again.
bool IsLaterDay(std::string_view day, std::string_view last);

}  // namespace qv
