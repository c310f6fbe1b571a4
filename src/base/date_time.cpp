/*
 * Turns a count of 100 ns ticks since 0001-01-01 into calendar fields and text, and back. The
 * std::chrono calendar does the date arithmetic, with a fixed shift between its 1970 epoch and
 * year 1. Parsing brings a moment to UTC, and the day-key functions go through the same parser and
 * formatter. IsLaterDay builds on these to compare two stored days whichever form they are in.
 */
#include "base/date_time.h"

#include <chrono>

#include "base/math.h"
#include "base/pattern.h"
#include "base/strings.h"

namespace qv {
namespace {

namespace chrono = std::chrono;

// Days from 0001-01-01 to 1970-01-01, the shift between the two epochs.
constexpr int64_t kUnixEpochDays = 719'162;
constexpr int64_t kUnixEpochTicks = kUnixEpochDays * kTicksPerDay;
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

chrono::year_month_day CivilDate(DateTime moment) {
    return chrono::sys_days(chrono::days(moment.Ticks() / kTicksPerDay - kUnixEpochDays));
}

DateTime FromUnix(int64_t count, int64_t ticksPerUnit) {
    // Bounding the count first keeps the multiplication within kMaxTicks either way, so a huge
    // input cannot overflow it.
    const int64_t limit = DateTime::kMaxTicks / ticksPerUnit;
    return DateTime::FromTicks(kUnixEpochTicks + Clamp(count, -limit, limit) * ticksPerUnit);
}

std::string FormatToken(DateTime moment, char letter, size_t length) {
    // The run length is the minimum width: at nine o'clock H gives 9 and HH gives 09.
    const auto padded = [length](int value) { return fmt::format("{:0{}}", value, length); };
    const auto named = [length](const std::string& name) { return length == 3 ? name.substr(0, 3) : name; };
    switch (letter) {
        case 'y': return padded(length == 2 ? moment.Year() % 100 : moment.Year());
        case 'M': return length >= 3 ? named(kMonthNames[moment.Month() - 1]) : padded(moment.Month());
        case 'd': return length >= 3 ? named(ToString(moment.Weekday())) : padded(moment.Day());
        case 'H': return padded(moment.Hour());
        case 'm': return padded(moment.Minute());
        case 's': return padded(moment.Second());
        // Pads to seven digits before cutting, so 0.05 s is 0500000 and ff gives 05. More than
        // seven letters still give seven digits.
        case 'f': return fmt::format("{:07}", moment.Ticks() % kTicksPerSecond).substr(0, length);
        // Other characters stand for themselves, which lets the T, Z and dashes of the ISO pattern
        // go unquoted.
        default: return std::string(length, letter);
    }
}

}  // namespace

// The date must be a real one, which Parse checks before calling. The time parts are merely added
// up, so hour 24 means midnight of the next day.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
    const chrono::sys_days date = chrono::year(year) / month / day;
    *this = FromTicks((date.time_since_epoch().count() + kUnixEpochDays) * kTicksPerDay + hour * kTicksPerHour +
                      minute * kTicksPerMinute + second * kTicksPerSecond);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds) { return FromUnix(seconds, kTicksPerSecond); }
DateTime DateTime::FromUnixMilliseconds(int64_t milliseconds) { return FromUnix(milliseconds, kTicksPerMillisecond); }

// Knows leap years: February 2024 gives 29. The month must be 1 to 12.
int DateTime::DaysInMonth(int year, int month) {
    return static_cast<int>(static_cast<unsigned>((chrono::year(year) / month / chrono::last).day()));
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    static const Pattern& iso = *new Pattern(
        R"(^\s*([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?)?)"
        R"(\s?(?:[Zz]|([+-])([01][0-9])(?::?([0-5][0-9]))?)?\s*$)");
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the sign of the offset, and 9
    // and 10 its hours and minutes. One that gives no number counts as 0, so a bare date is
    // midnight UTC.
    const std::vector<std::string> parts = iso.Match(text);
    if (parts.empty()) return std::nullopt;
    const auto number = [&parts](size_t index) { return ParseInt(parts[index]).value_or(0); };
    const int year = number(1), month = number(2), day = number(3);
    // The month is tested before DaysInMonth, which relies on it being in range.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (number(4) > 23 || number(5) > 59 || number(6) > 59) return std::nullopt;
    // Padding to seven digits makes the fraction a tick count: "5" becomes 5000000, half a second.
    // Digits beyond the seventh are cut, not rounded.
    const TimeSpan fraction{ParseInt((parts[7] + "0000000").substr(0, 7)).value_or(0)};
    // Subtracted below to reach UTC: 12:00+02:30 is 150 minutes ahead, so it becomes 09:30.
    const TimeSpan offset = TimeSpan::FromMinutes((parts[8] == "-" ? -1 : 1) * (number(9) * 60 + number(10)));
    return DateTime(year, month, day, number(4), number(5), number(6)) + fraction - offset;
}

std::optional<DateTime> DateTime::ParseDayKey(std::string_view text) {
    // A full date already takes ten characters, so this length leaves no room for a time or zone.
    return text.size() == 10 ? Parse(text) : std::nullopt;
}

std::optional<DateTime> DateTime::ParseCompactDayKey(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    return Parse(fmt::format("{}-{}-{}", text.substr(0, 4), text.substr(4, 2), text.substr(6)));
}

// Rounds down rather than towards zero, so half a second before 1970 is -1, not 0.
int64_t DateTime::UnixSeconds() const { return FloorDivide(_ticks - kUnixEpochTicks, kTicksPerSecond); }
int64_t DateTime::UnixMilliseconds() const { return FloorDivide(_ticks - kUnixEpochTicks, kTicksPerMillisecond); }
int DateTime::Year() const { return static_cast<int>(CivilDate(*this).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(CivilDate(*this).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(CivilDate(*this).day())); }
int DateTime::DayOfYear() const { return (*this - DateTime(Year(), 1, 1)).Days() + 1; }
// Day 0, 0001-01-01, is a Monday and gives 1, so the enum has to count from Sunday as 0.
DayOfWeek DateTime::Weekday() const { return static_cast<DayOfWeek>((_ticks / kTicksPerDay + 1) % 7); }

DateTime DateTime::StartOfWeek(DayOfWeek first) const {
    // The floored remainder is never negative: for a Sunday in weeks that start on Monday, 0 - 1
    // gives 6 days back, where a plain % would give -1 and step forward.
    return Date().AddDays(-FloorModulo(static_cast<int>(Weekday()) - static_cast<int>(first), 7));
}

std::string DateTime::ToIso() const { return Format("yyyy-MM-ddTHH:mm:ss.fffffffZ"); }
std::string DateTime::DayKey() const { return Format("yyyy-MM-dd"); }
std::string DateTime::CompactDayKey() const { return Format("yyyyMMdd"); }

std::string DateTime::Format(std::string_view pattern) const {
    std::string text;
    bool quoted = false;
    while (!pattern.empty()) {
        const char letter = pattern.front();
        // The last run has no differing character after it, so npos is cut to what remains.
        const size_t run = std::min(pattern.find_first_not_of(letter), pattern.size());
        if (letter == '\'') {
            // Quote marks are not copied. An odd run switches quoting on or off, and an even one
            // leaves it as it was.
            quoted ^= run % 2 == 1;
        } else {
            text += quoted ? std::string(run, letter) : FormatToken(*this, letter, run);
        }
        pattern.remove_prefix(run);
    }
    return text;
}

namespace {

std::optional<DateTime> DateOf(std::string_view text) {
    std::optional<DateTime> moment = text.size() == 8 ? DateTime::ParseCompactDayKey(text) : DateTime::Parse(text);
    // The day is the UTC one: 2025-03-15T00:30+02:00 counts as 14 March.
    if (moment) moment = moment->Date();
    return moment;
}

}  // namespace

// An unreadable `day` is never later, while a readable one is later than any unreadable `last`.
// Comparing dates rather than text makes 20250314 and 2025-03-14 the same day.
bool IsLaterDay(std::string_view day, std::string_view last) {
    if (day == last) return false;
    const std::optional<DateTime> date = DateOf(day);
    if (!date) return false;
    const std::optional<DateTime> lastDate = DateOf(last);
    return !lastDate || *date > *lastDate;
}

}  // namespace qv
