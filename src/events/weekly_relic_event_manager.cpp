#include "events/weekly_relic_event_manager.h"

#include "core/profile/player_profile.h"
#include "events/weekly_relic_event_schedule.h"

namespace qv {

void WeeklyRelicEventManager::EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId) {
    if (eventId.empty() || profile.weeklyRelicEventId == eventId) return;
    profile.weeklyRelicEventId = eventId;
    profile.weeklyRelicEventScore = 0;
}

int WeeklyRelicEventManager::PointsForKill(std::string_view bossId, int bossStage, DateTime utcNow) {
    constexpr int kLastStage = 20;
    constexpr int kPointsPerStage = 10;
    const WeeklyEventWindow window = WeeklyRelicEventSchedule::Current(utcNow);
    if (!window.isActive || bossId != WeeklyRelicEventSchedule::BossIdForWindow(window)) return 0;
    return bossStage >= 1 && bossStage <= kLastStage ? bossStage * kPointsPerStage : 0;
}

}  // namespace qv
