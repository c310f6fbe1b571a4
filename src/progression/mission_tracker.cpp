#include "progression/mission_tracker.h"

#include "app/game_services.h"

namespace qv {

void MissionTracker::OnEvent(MissionEvent event, int amount) {
    Reported().Raise(event, amount);
    if (GameServices::IsOffline()) ApplyLocalEvent(event, amount);
}

Event<MissionEvent, int>& MissionTracker::Reported() {
    static Event<MissionEvent, int> event;
    return event;
}

}  // namespace qv
