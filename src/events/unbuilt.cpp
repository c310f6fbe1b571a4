#include "events/weekly_arena_event_manager.h"
#include "events/weekly_relic_event_manager.h"

namespace qv {

void WeeklyArenaEventManager::RecordAcceptedResult(const LadderAttackResult&, IBackendService&, PlayerProfile&) {}
void WeeklyRelicEventManager::RecordRelicPoints(PlayerProfile&, const std::string&, int, int) {}

}  // namespace qv
