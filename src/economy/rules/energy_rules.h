// Energy on the profile: a point comes back every six minutes up to the cap, from the time stamp that the profile
// keeps. The device and the service count it alike.
#pragma once

#include "base/date_time.h"

namespace qv {

struct PlayerProfile;

namespace EnergyRules {

inline constexpr int kRegenIntervalSeconds = 360;

// The price of a normal campaign stage, by its gameplay chapter number.
int StageCost(int chapter);

// Adds the points that have come back since the stamp; true when any did. A full bar only restarts the clock.
bool Regenerate(PlayerProfile& profile, DateTime now);
// Regenerates, then takes the amount; false, with nothing taken, when there is not enough.
bool TrySpend(PlayerProfile& profile, int amount, DateTime now);
// Fills up to the cap and restarts the clock.
void Refill(PlayerProfile& profile, DateTime now);

}  // namespace EnergyRules
}  // namespace qv
