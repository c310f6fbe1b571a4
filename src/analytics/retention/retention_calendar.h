// The calendar of the signed-in account: its first open, sessions and days played. One account's is loaded at a time,
// and each load counts as a session.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"

namespace qv {

struct RetentionCalendar {
    static constexpr int PhilippinesUtcOffsetHours = 8;

    std::string playerId;
    std::string ownerKey;
    DateTime firstOpenUtc;
    int sessionIndex = 0;
    int dayIndex = 0;
    int distinctDaysPlayed = 0;
    std::string lastReportedDay;  // of this run's last return report

    // Loads it, or brings it up to today. Null while an account change is under way, with nobody signed in, or for an
    // account other than the signed-in one. A blank id stands for that one.
    static RetentionCalendar* EnsureState(std::string_view expectedPlayerId = {});
    // As it is; all zero while nothing is loaded.
    static const RetentionCalendar& Loaded();
    // Nothing loads from Suspend until Resume.
    static void Suspend();
    static void Resume();

    static void RestartSessionClock();
    static double SecondsSinceLaunch();
    // Whether running out of energy would be news.
    static bool& EnergyPlayable();

    static std::string ScopedKey(std::string_view ownerKey, std::string_view suffix);
    static DateTime DateOf(DateTime utc) { return utc.AddHours(PhilippinesUtcOffsetHours).Date(); }
    // Never below 0.
    static int DaysSince(DateTime utc);
    static std::string Today();

    std::string Key(std::string_view suffix) const { return ScopedKey(ownerKey, suffix); }
    double SecondsSinceFirstOpen() const;
    std::optional<DateTime> LastSessionEnd() const;
    // The stored end only moves forward.
    void RecordSessionEnd(DateTime endedUtc) const;
};

}  // namespace qv
