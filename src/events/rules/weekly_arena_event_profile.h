// The arena clash's fields of the profile: which event they count for, and the day of the bounties taken. The device
// and the service move them alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PlayerProfile;

namespace WeeklyArenaEventProfile {

// Moves the profile to this event when it is a later one than the profile's. Nothing carries over from another week;
// the last claimed event stays. False when the profile holds another event, a later one.
bool EnsureActiveEvent(PlayerProfile& profile, std::string_view eventId);

// Moves the opponents whose bounty was taken on `dayKey` on to `today` (emptied) when it is a later day; a clock behind
// the day stored (stepped back, or another service's that lags) keeps that day's, so no bounty is paid twice.
void EnterBountyDay(std::string& dayKey, std::vector<std::string>& takenIds, const std::string& today);

}  // namespace WeeklyArenaEventProfile
}  // namespace qv
