// The offline bookkeeping of the ladder's daily rewards. The caller saves the profile.
#pragma once

namespace qv {

struct PendingLadderReward;
struct PlayerProfile;

class LadderDailyRewards {
public:
    // Queues one reward, at the current rank, for each of the first seven days since the last visit.
    static void AccrueIfNeeded(PlayerProfile& profile, int currentRank);
    // Marking the reward as granted is up to the caller.
    static void Grant(PlayerProfile& profile, const PendingLadderReward& reward);
};

}  // namespace qv
