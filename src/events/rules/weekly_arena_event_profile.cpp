#include "events/rules/weekly_arena_event_profile.h"

#include "core/profile/player_profile.h"

namespace qv {

void WeeklyArenaEventProfile::EnsureActiveEvent(PlayerProfile& profile, std::string_view eventId) {
    if (eventId.empty() || profile.weeklyArenaEventId == eventId) return;
    profile.weeklyArenaEventId = eventId;
    profile.weeklyArenaEventScore = 0;
    profile.weeklyArenaEventScoringVersion = 1;
    profile.weeklyArenaEventCompletedBattles = 0;
    profile.weeklyArenaEventProgressClaimMask = 0;
}

}  // namespace qv
