// The client's side of the weekly arena clash.
#pragma once

#include <string_view>

namespace qv {

class IBackendService;
struct LadderAttackResult;
struct PlayerProfile;

class WeeklyArenaEventManager {
public:
    // Moves the profile to this event. Nothing carries over from another week.
    static void EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId);
    static void RecordAcceptedResult(const LadderAttackResult& result, IBackendService& backend,
                                     PlayerProfile& profile);
};

}  // namespace qv
