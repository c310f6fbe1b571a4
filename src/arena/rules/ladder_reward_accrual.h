// The ladder's daily rewards as a profile keeps them: queued for each day a rank was held, then paid. The device and
// the service keep them alike; the caller saves.
#pragma once

#include "base/date_time.h"

namespace qv {

struct PendingLadderReward;
struct PlayerProfile;

class LadderRewardAccrual {
public:
    static constexpr int kMaxAccruedDays = 7;

    // Queues one reward, at the current rank, for each of the first seven days since the last visit.
    static void AccrueIfNeeded(PlayerProfile& profile, int currentRank, DateTime utcNow);
    // Adds the reward's gems and shards to the profile; marking it as granted is up to the caller.
    static void ApplyGrant(PlayerProfile& profile, const PendingLadderReward& reward);
};

}  // namespace qv
