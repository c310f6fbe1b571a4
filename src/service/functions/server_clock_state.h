// What the passing of time changes on a profile by itself: the weekly dungeons' week, the war orders that have come
// back and the weekly faction bonus, and the faction campaign's access once its story stage is cleared. Every function
// that shows or spends them brings them to the service's clock first.
#pragma once

#include "base/date_time.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::service {

// True when it changed the profile.
bool CatchUpOnServerClock(PlayerProfile& profile, DateTime now);

}  // namespace qv::service
