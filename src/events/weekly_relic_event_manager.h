// The client's side of the weekly relic hunt.
#pragma once

#include <string>
#include <string_view>

#include "base/date_time.h"

namespace qv {

struct PlayerProfile;

class WeeklyRelicEventManager {
public:
    // Moves the profile to this event. Nothing carries over from another week.
    static void EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId);
    // Only the week's boss scores, and only while the hunt runs.
    static int PointsForKill(std::string_view bossId, int bossStage, DateTime utcNow);
    // Offline only: the hunt's points for that many won battles of a relic boss stage.
    static void RecordRelicPoints(PlayerProfile& profile, const std::string& bossId, int bossStage, int battlesRun);
};

}  // namespace qv
