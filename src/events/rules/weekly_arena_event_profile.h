// The arena clash's fields of the profile: which event they count for. The device and the service move them alike.
#pragma once

#include <string_view>

namespace qv {

struct PlayerProfile;

namespace WeeklyArenaEventProfile {

// Moves the profile to this event when it is a later one than the profile's. Nothing carries over from another week;
// the last claimed event stays. False when the profile holds another event, a later one.
bool EnsureActiveEvent(PlayerProfile& profile, std::string_view eventId);

}  // namespace WeeklyArenaEventProfile
}  // namespace qv
