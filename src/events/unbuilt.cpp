#include "events/weekly_arena_event_manager.h"

namespace qv {

void WeeklyArenaEventManager::RecordAcceptedResult(const LadderAttackResult&, IBackendService&, PlayerProfile&) {}

}  // namespace qv
