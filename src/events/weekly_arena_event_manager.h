// The client's side of the weekly arena clash.
#pragma once

#include <string_view>

#include "core/records/weekly_event_records.h"

namespace qv {

template <class T>
class Task;
class IBackendService;
struct LadderAttackResult;
struct PlayerProfile;

class WeeklyArenaEventManager {
public:
    // Moves the profile to this event. Nothing carries over from another week.
    static void EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId);
    // The player's clash status; a failure is a record. The caller includes engine/async/task.h.
    static Task<WeeklyArenaEventStatus> GetStatus();
    static void RecordAcceptedResult(const LadderAttackResult& result, IBackendService& backend,
                                     PlayerProfile& profile);
};

}  // namespace qv
