// Each account's calendar on this device, counted in days of UTC+8, and the events that follow from it: returns,
// first milestones and running out of energy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"

namespace qv {

class EventBody;

namespace RetentionTelemetry {

// Every key of an account's calendar and milestones begins with this.
inline constexpr std::string_view ScopedPrefix = "ret_account_v3_";

void Install();

// All 0 until an account's session has begun. The first session is 1; the first day is 0.
int SessionIndex();
int DayIndex();
int DistinctDaysPlayed();
double SecondsSinceFirstOpen();

// Loads the current player's calendar, whatever the backend and the consent. Sends nothing.
void BeginSession();
// The same, giving the day index.
std::optional<int> TryBeginAuthenticatedSessionForAttribution();
void RecordSessionEndForAccount(const std::string& ownerPlayerId, DateTime endedUtc);
void HandleForegroundResumeForAccount(const std::string& ownerPlayerId);
void ResetForAccountChange();

// A milestone first reached without consent is settled, and never reported.
void ObserveSuppressedMilestoneOccurrence(std::string_view eventName, const EventBody& body);
void ClearPendingMilestonesForPrivacyOptOut();

// A screen refused to start something for lack of energy.
void ReportEnergyBlocked(std::string_view context, int requiredEnergy);

}  // namespace RetentionTelemetry
}  // namespace qv
