/*
 * Watches the tracker's own events and the player's energy, and derives player_return and
 * energy_depleted from them. Install subscribes both handlers. A session_start resumes the
 * calendar, reports the return and retries pending milestones, while a session_end records when
 * play stopped; events that are not nested then go on to the milestone observer. Session code
 * calls the account functions directly for resumes, ends and account changes. The day, session and
 * energy state lives in RetentionCalendar, and this code keeps only its two guard flags.
 */
#include "analytics/retention_telemetry.h"

#include <utility>

#include "analytics/analytics_consent.h"
#include "analytics/retention/legacy_retention.h"
#include "analytics/retention/retention_calendar.h"
#include "analytics/retention/retention_milestones.h"
#include "analytics/screen_view_tracker.h"
#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "menu/energy_notification_manager.h"

namespace qv {
namespace {

constexpr int MinPlayableCost = 4;
constexpr double kLongGapHours = 12;
// After these the player may be asked to allow notifications.
constexpr std::string_view kPermissionMoments[] = {"tutorial_completed", "battle_completed",
                                                   "battle_result_confirmation"};

bool installed = false;
// True while an event is being handled, which is how OnAnalyticsEvent knows a nested event.
bool handling = false;

// Sends at most one return for each calendar day, whether by launch or by resume. The null check
// stands first because the exchange both tests and marks the day.
void ReportReturn(std::string_view reason) {
    RetentionCalendar* calendar = RetentionCalendar::EnsureState();
    const std::string today = RetentionCalendar::Today();
    if (!calendar || std::exchange(calendar->lastReportedDay, today) == today) return;

    // A recorded session end wins over the legacy value, and gap_source tells which of them was
    // used.
    const auto sessionEnd = calendar->LastSessionEnd();
    const auto lastPlay = sessionEnd ? sessionEnd : LegacyRetention::LastPlay(*calendar);
    // Without an earlier play the value is -1, which differs from a real 0 and stays below the gap
    // limit. An end 30 hours ago gives 30 and sets returned_after_gap; exactly 12 sets it too.
    const double hoursAway = lastPlay ? telemetry::RoundNonNegative((Clock::UtcNow() - *lastPlay).TotalHours(), 2) : -1;
    EventBody body = telemetry::CalendarFields();
    body.Merge({{"calendar_day_ph", today},
                {"distinct_days_played", calendar->distinctDaysPlayed},
                {"hours_since_last_play", hoursAway},
                {"days_away", lastPlay ? RetentionCalendar::DaysSince(*lastPlay) : -1},
                {"hours_since_first_open", telemetry::RoundNonNegative(calendar->SecondsSinceFirstOpen() / 3600, 2)},
                {"is_first_ever_session", calendar->sessionIndex == 1},
                {"is_d1_return", calendar->dayIndex == 1},
                {"returned_after_gap", hoursAway >= kLongGapHours},
                {"return_reason", reason},
                {"gap_source", sessionEnd ? "session_end" : (lastPlay ? "legacy_session_start" : "none")}});
    AnalyticsTracker::Track("player_return", std::move(body));
}

// At session_start the calendar is resumed first, because the return report and the milestone
// drain both ask for its state.
void HandleEvent(const std::string& eventName, const EventBody& body) {
    if (eventName == "session_start") {
        RetentionCalendar::Resume();
        ReportReturn("launch");
        RetentionMilestones::DrainPendingMilestones(telemetry::CurrentPlayerId());
    } else if (eventName == "session_end") {
        const auto ended = DateTime::Parse(body["ended_client_utc"].AsString());
        // An end time that cannot be parsed records nothing, so the earlier end remains the base
        // for the next gap.
        if (ended) RetentionTelemetry::RecordSessionEndForAccount({}, *ended);
    }
    RetentionMilestones::Observe(eventName, body);
    // Comes after the milestones and has its own guard, so a failed prompt is logged under its own
    // message and cannot undo them.
    if (Contains(kPermissionMoments, eventName)) {
        RunOrWarn("[Retention] Permission prompt deferral failed: ",
                  [] { EnergyNotificationManager::RequestPermissionAfterMilestone(); });
    }
}

// What it tracks comes back to it, and is ignored.
void OnAnalyticsEvent(const std::string& eventName, const EventBody& body) {
    if (std::exchange(handling, true)) return;
    // An exception that escaped here would skip the reset below, and later events would all be
    // taken for nested ones.
    RunOrWarn(fmt::format("[Retention] Event hook failed ({}): ", eventName), [&] { HandleEvent(eventName, body); });
    handling = false;
}

void ReportEnergyDepleted(std::string_view trigger, const PlayerProfile& player, int required,
                          std::string_view context) {
    const bool loaded = RetentionCalendar::EnsureState(player.playerId) != nullptr;
    // Cleared even when no calendar is loaded. A blocked report clears it too, so the next energy
    // change below the minimum does not report the same shortage as drained.
    RetentionCalendar::EnergyPlayable() = false;
    if (!loaded) return;
    EventBody body{{"trigger", trigger},
                   {"required", required},
                   {"available", player.energy},
                   {"seconds_until_full", EnergyManager::SecondsUntilFull(player)},
                   {"seconds_to_next_point", EnergyManager::SecondsToNextRegen(player)},
                   {"context", context},
                   {"screen_name", ScreenViewTracker::CurrentScreen()}};
    AnalyticsTracker::Track("energy_depleted", body.Merge(telemetry::CalendarFields()));
}

// Reports the fall below the minimum, not each change under it. Energy 5 sets the flag, 3 reports
// and clears it, 2 is silent, and 4 sets it again.
void OnEnergyChanged() {
    const auto player = GameServices::Player();
    if (!player || player->maxEnergy < 1) return;
    if (player->energy >= MinPlayableCost) {
        RetentionCalendar::EnergyPlayable() = true;
    } else if (RetentionCalendar::EnergyPlayable()) {
        ReportEnergyDepleted("drained", *player, MinPlayableCost, "");
    }
}

}  // namespace

void RetentionTelemetry::Install() {
    // Both subscriptions last for the whole run, so a second pass would handle each event twice.
    if (std::exchange(installed, true)) return;
    RetentionCalendar::RestartSessionClock();
    AnalyticsTracker::OnEvent().Subscribe(kForever, &OnAnalyticsEvent);
    EnergyManager::OnEnergyChanged().Subscribe(kForever, &OnEnergyChanged);
}

int RetentionTelemetry::SessionIndex() { return RetentionCalendar::Loaded().sessionIndex; }

int RetentionTelemetry::DayIndex() { return RetentionCalendar::Loaded().dayIndex; }

int RetentionTelemetry::DistinctDaysPlayed() { return RetentionCalendar::Loaded().distinctDaysPlayed; }

double RetentionTelemetry::SecondsSinceFirstOpen() {
    const RetentionCalendar* calendar = RetentionCalendar::EnsureState();
    return calendar ? calendar->SecondsSinceFirstOpen() : 0;
}

void RetentionTelemetry::BeginSession() {
    RetentionCalendar::Resume();
    RetentionCalendar::EnsureState();
}

// A day index of 0 is a real first day, so a missing session needs the empty optional. Session
// indices start at 1, which makes 0 the sign that none has begun.
std::optional<int> RetentionTelemetry::TryBeginAuthenticatedSessionForAttribution() {
    BeginSession();
    return SessionIndex() > 0 ? std::optional(DayIndex()) : std::nullopt;
}

void RetentionTelemetry::RecordSessionEndForAccount(const std::string& ownerPlayerId, DateTime endedUtc) {
    if (const auto* calendar = RetentionCalendar::EnsureState(ownerPlayerId)) calendar->RecordSessionEnd(endedUtc);
}

// On a day already reported this sends no player_return, but it still retries the pending
// milestones.
void RetentionTelemetry::HandleForegroundResumeForAccount(const std::string& ownerPlayerId) {
    if (!RetentionCalendar::EnsureState(ownerPlayerId)) return;
    ReportReturn("foreground_resume");
    RetentionMilestones::DrainPendingMilestones(ownerPlayerId);
}

void RetentionTelemetry::ResetForAccountChange() { RetentionCalendar::Suspend(); }

// Acts only without consent, where Observe settles milestones instead of storing them. With
// consent the event hook does the observing.
void RetentionTelemetry::ObserveSuppressedMilestoneOccurrence(std::string_view eventName, const EventBody& body) {
    if (!AnalyticsConsent::IsOptedIn()) RetentionMilestones::Observe(eventName, body);
}

// Unlike the drained case this does not look at the flag first, so each refusal is reported, with
// the cost the caller asked for.
void RetentionTelemetry::ReportEnergyBlocked(std::string_view context, int requiredEnergy) {
    if (const auto player = GameServices::Player()) ReportEnergyDepleted("blocked", *player, requiredEnergy, context);
}

}  // namespace qv
