#include "events/weekly_arena_event_manager.h"
#include "events/weekly_boss_event_manager.h"
#include "events/weekly_relic_event_manager.h"

namespace qv {

void WeeklyArenaEventManager::RecordAcceptedResult(const LadderAttackResult&, IBackendService&, PlayerProfile&) {}
void WeeklyBossEventManager::RecordBossPoints(PlayerProfile&, int) {}
void WeeklyRelicEventManager::RecordRelicPoints(PlayerProfile&, const std::string&, int, int) {}

}  // namespace qv
