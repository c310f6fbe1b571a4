// The small steps that the telemetry services share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analytics/analytics_tracker.h"
#include "base/date_time.h"
#include "base/record.h"
#include "platform/stored_record.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::telemetry {

// Half to even. A negative value gives 0.
double RoundNonNegative(double value, int decimals);
// How long ago a stored time was, to one decimal of the unit; -1 when the text is no time.
double AgeOf(std::string_view storedUtc, int64_t ticksPerUnit);
// A text as it is, any other value as it would be written, and nothing for an absent one.
std::string TextOf(const Json& value);
// "session_index" and "day_index".
EventBody CalendarFields();

// The backend's player, or else the profile's; trimmed.
std::string CurrentPlayerId();
// The backend's player if the loaded profile is theirs, or else empty.
std::string ProfileOwnerId();
// The server backend's player, or else the service client's.
std::string DeliveryPlayerId();
bool IsClientSignedIn();
bool IsTitleSwitchOn(const std::string& key);
// Listed as cleared, or with stars.
bool HasClear(const PlayerProfile& profile, std::string_view stageId);

// Saves the store, and says whether that worked.
bool DeleteRecord(std::string_view key);

}  // namespace qv::telemetry
