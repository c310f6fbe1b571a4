// The daily login reward tracks.
#pragma once

#include "engine/async/task.h"

namespace qv {

struct PlayerProfile;

namespace DailyRewardManager {

// The short track is the one of 7 days, the other that of 30.
bool HasUnclaimedToday(const PlayerProfile& profile, bool shortTrack);
Task<> CheckAndAdvanceAsync();

}  // namespace DailyRewardManager
}  // namespace qv
