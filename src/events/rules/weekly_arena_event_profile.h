// The arena clash's fields of the profile: which event they count for. The device and the service move them alike.
#pragma once

#include <string_view>

namespace qv {

struct PlayerProfile;

namespace WeeklyArenaEventProfile {

// Moves the profile to this event. Nothing carries over from another week; the last claimed event stays.
void EnsureActiveEvent(PlayerProfile& profile, std::string_view eventId);

}  // namespace WeeklyArenaEventProfile
}  // namespace qv
