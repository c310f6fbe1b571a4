// One player's participation in one offline arena clash: battles fought, milestones claimed, and the opponents whose
// bounty was paid today.
#pragma once

#include <string>
#include <vector>

#include "backend/offline/events/local_event_board.h"
#include "core/records/weekly_event_records.h"

namespace qv {

struct LocalArenaClashProgress {
    std::string eventId;
    std::string ownerPlayerId;
    int completedBattles = 0;
    int claimedMask = 0;
    std::string dailyKey;
    std::vector<std::string> dailyScoredOpponentIds;
    std::vector<AcceptedResultReceipt> acceptedResults;

    static std::string OwnerId(const PlayerProfile* profile);
    // Another account's progress counts as none, and another day's bounties are open again.
    static LocalArenaClashProgress Load(const std::string& eventId, const PlayerProfile* profile);
    // Loads it and brings it and the profile, which must be on this event, up to the further of the two.
    static LocalArenaClashProgress LoadAndSync(PlayerProfile& profile);
    void Save() const;

    std::vector<WeeklyArenaProgressMilestone> Milestones() const;
    // Grants every milestone that is earned and not yet claimed, and answers what they gave. Saves nothing.
    std::vector<ServerLootDrop> ClaimMilestones(PlayerProfile& profile);

    QV_RECORD(eventId, ownerPlayerId, completedBattles, claimedMask, dailyKey, dailyScoredOpponentIds, acceptedResults)
};

}  // namespace qv
