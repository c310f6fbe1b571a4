/*
 * Moves the missions of the call's profile by one event, using a catalogue loaded on first use and
 * then shared.
 */
#include "service/functions/mission_progress.h"

#include "core/profile/player_profile.h"
#include "progression/rules/mission_rules.h"
#include "service/functions/function.h"

namespace qv::service {

const MissionCatalogue& ServiceMissionCatalogue() {
    static const MissionCatalogue catalogue = MissionCatalogue::LoadFromAssets();
    return catalogue;
}

void RecordMissionProgress(FunctionCall& call, MissionEvent event, int amount) {
    if (event == MissionEvent::None || amount <= 0) return;
    // Must precede the count, or a later reset would wipe the new day's first progress.
    MissionRules::ResetDailyMissionsForDay(call.profile, ServiceMissionCatalogue(), call.now.DayKey());
    MissionRules::CountEvent(call.profile, ServiceMissionCatalogue(), event, amount);
}

}  // namespace qv::service
