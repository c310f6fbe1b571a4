#include "events/weekly_boss_event_manager.h"

#include "core/profile/player_profile.h"

namespace qv {

void WeeklyBossEventManager::EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId) {
    if (eventId.empty() || profile.weeklyBossEventId == eventId) return;
    profile.weeklyBossEventId = eventId;
    profile.weeklyBossEventScore = 0;
}

}  // namespace qv
