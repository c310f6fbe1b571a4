/*
 * Moves a profile's arena fields on to a later event, and a bounty list on to a later day, but
 * never back; the same event or day leaves the stored values alone.
 */
#include "events/rules/weekly_arena_event_profile.h"

#include "base/date_time.h"
#include "core/profile/player_profile.h"
#include "events/rules/weekly_event_order.h"

namespace qv {

bool WeeklyArenaEventProfile::EnsureActiveEvent(PlayerProfile& profile, std::string_view eventId) {
    if (profile.weeklyArenaEventId == eventId) return true;
    if (!IsLaterWeeklyEvent(eventId, profile.weeklyArenaEventId)) return false;
    // The claim mask is cleared along with the id, or last week's bits would mark this week's
    // milestones as claimed.
    profile.weeklyArenaEventId = eventId;
    profile.weeklyArenaEventScore = 0;
    profile.weeklyArenaEventScoringVersion = 1;
    profile.weeklyArenaEventCompletedBattles = 0;
    profile.weeklyArenaEventProgressClaimMask = 0;
    return true;
}

void WeeklyArenaEventProfile::EnterBountyDay(std::string& dayKey, std::vector<std::string>& takenIds,
                                             const std::string& today) {
    if (!IsLaterDay(today, dayKey)) return;
    dayKey = today;
    takenIds.clear();
}

}  // namespace qv
