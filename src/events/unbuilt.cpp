#include "events/limited_progress_event_popup.h"
#include "events/rewards/weekly_arena_event_rewards_popup.h"
#include "engine/async/task.h"
#include "events/weekly_arena_event_manager.h"

namespace qv {

void WeeklyArenaEventManager::RecordAcceptedResult(const LadderAttackResult&, IBackendService&, PlayerProfile&) {}
Task<WeeklyArenaEventStatus> WeeklyArenaEventManager::GetStatus() { return FromResult(WeeklyArenaEventStatus{}); }

bool LimitedProgressEventPopup::IsOpen() { return false; }
void LimitedProgressEventPopup::Show(const std::optional<LimitedProgressEventStatus>&) {}
void WeeklyArenaEventRewardsPopup::Show() {}

}  // namespace qv
