/*
 * Holds the calendar of one account in a single process-wide state and writes its counts through
 * to the preference store. EnsureState decides between refusing, refreshing the loaded account and
 * running Load for another one; Load wipes the state, takes over device values and counts a
 * session. Days are those of UTC+8, not of the device's time zone.
 */
#include "analytics/retention/retention_calendar.h"

#include <algorithm>

#include "analytics/retention/legacy_retention.h"
#include "analytics/retention_telemetry.h"
#include "analytics/telemetry_support.h"
#include "base/clock.h"
#include "base/math.h"
#include "base/strings.h"
#include "base/time.h"

namespace qv {
namespace {

using RetentionTelemetry::ScopedPrefix;

struct State {
    RetentionCalendar calendar;
    bool accountResetPending = false;
    bool energyPlayable = true;
    Stopwatch sinceLaunch;
};

State& TheState() {
    static State state;
    return state;
}

// Leaves accountResetPending and the clock alone; Suspend and Load deal with those themselves.
void ClearState() {
    TheState().calendar = {};
    TheState().energyPlayable = true;
}

void RefreshCalendarState(RetentionCalendar& calendar) {
    calendar.dayIndex = RetentionCalendar::DaysSince(calendar.firstOpenUtc);
    calendar.distinctDaysPlayed = Prefs::GetInt(calendar.Key("distinct_ph_days"));
    const std::string today = RetentionCalendar::Today();
    // A day counts once: the first refresh on a new day raises 4 to 5 and stores the day, and
    // later ones stop here.
    if (Prefs::GetString(calendar.Key("last_play_ph_day")) == today) return;
    calendar.distinctDaysPlayed = SaturatingAdd(calendar.distinctDaysPlayed, 1);
    Prefs::SetInt(calendar.Key("distinct_ph_days"), calendar.distinctDaysPlayed);
    Prefs::SetString(calendar.Key("last_play_ph_day"), today);
    Prefs::Save();
}

void Load(RetentionCalendar& calendar, const std::string& playerId) {
    // The first load of a run keeps the time since launch; a change from a loaded account restarts
    // the clock.
    if (!calendar.playerId.empty()) RetentionCalendar::RestartSessionClock();
    ClearState();
    calendar.playerId = playerId;
    calendar.ownerKey = AnalyticsTracker::HashScopedId("retention-owner:", playerId);
    // Has to run before first_open_utc is read: the date stored below would otherwise keep the
    // device's earlier one from being copied.
    LegacyRetention::MigrateLegacyStateIfEligible(calendar);

    const auto firstOpen = DateTime::Parse(Prefs::GetString(calendar.Key("first_open_utc")));
    calendar.firstOpenUtc = firstOpen.value_or(Clock::UtcNow());
    if (!firstOpen) Prefs::SetString(calendar.Key("first_open_utc"), calendar.firstOpenUtc.ToIso());
    calendar.sessionIndex = SaturatingAdd(Prefs::GetInt(calendar.Key("session_count")), 1);
    Prefs::SetInt(calendar.Key("session_count"), calendar.sessionIndex);
    RefreshCalendarState(calendar);
    Prefs::Save();
}

}  // namespace

RetentionCalendar* RetentionCalendar::EnsureState(std::string_view expectedPlayerId) {
    const std::string current = telemetry::CurrentPlayerId();
    const std::string playerId = OrElse(Trim(expectedPlayerId), current);
    // With no reset pending, a given id is refused only if it differs from a known current one;
    // while no current id is known, it is accepted.
    if (TheState().accountResetPending || playerId.empty() || (!current.empty() && current != playerId)) return nullptr;
    RetentionCalendar& calendar = TheState().calendar;
    if (calendar.playerId == playerId) {
        RefreshCalendarState(calendar);
    } else {
        Load(calendar, playerId);
    }
    return &calendar;
}

const RetentionCalendar& RetentionCalendar::Loaded() { return TheState().calendar; }

void RetentionCalendar::Suspend() {
    ClearState();
    TheState().accountResetPending = true;
    RestartSessionClock();
}

void RetentionCalendar::Resume() { TheState().accountResetPending = false; }

void RetentionCalendar::RestartSessionClock() { TheState().sinceLaunch.Restart(); }

double RetentionCalendar::SecondsSinceLaunch() { return TheState().sinceLaunch.ElapsedSeconds(); }

bool& RetentionCalendar::EnergyPlayable() { return TheState().energyPlayable; }

std::string RetentionCalendar::ScopedKey(std::string_view ownerKey, std::string_view suffix) {
    return fmt::format("{}{}_{}", ScopedPrefix, ownerKey, suffix);
}

// Counts calendar days, not spans of 24 hours: from 15:30 to 16:30 UTC the UTC+8 date changes,
// which gives 1. A clock set back to before the date gives 0.
int RetentionCalendar::DaysSince(DateTime utc) { return std::max(0, (DateOf(Clock::UtcNow()) - DateOf(utc)).Days()); }

std::string RetentionCalendar::Today() { return DateOf(Clock::UtcNow()).DayKey(); }

double RetentionCalendar::SecondsSinceFirstOpen() const {
    return std::max(0.0, (Clock::UtcNow() - firstOpenUtc).TotalSeconds());
}

std::optional<DateTime> RetentionCalendar::LastSessionEnd() const {
    return DateTime::Parse(Prefs::GetString(Key("last_session_end_utc")));
}

void RetentionCalendar::RecordSessionEnd(DateTime endedUtc) const {
    // An empty optional compares below any date, so the first end is stored.
    if (LastSessionEnd() >= endedUtc) return;
    Prefs::SetString(Key("last_session_end_utc"), endedUtc.ToIso());
    Prefs::Save();
}

}  // namespace qv
