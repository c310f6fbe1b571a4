// The client's side of the weekly boss rush.
#pragma once

#include <string_view>

namespace qv {

struct PlayerProfile;

class WeeklyBossEventManager {
public:
    // Moves the profile to this event. Nothing carries over from another week.
    static void EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId);
    // Offline only: the boss points of a won battle or a sweep, while the boss rush runs.
    static void RecordBossPoints(PlayerProfile& profile, int bossPoints);
};

}  // namespace qv
