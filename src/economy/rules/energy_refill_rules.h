// Energy refills bought with gems: their price, their daily count and what one adds. The day turns at 00:00 UTC. The
// first refill of the energy onboarding is free and counts towards no day. The device and the service sell alike.
#pragma once

#include <string>

#include "base/date_time.h"

namespace qv {

struct PlayerProfile;

namespace EnergyRefillRules {

inline constexpr int DefaultFirstRefillCost = 50;
inline constexpr int DefaultSecondRefillCost = 100;
inline constexpr int DefaultThirdPlusRefillCost = 200;
inline constexpr int DefaultMaxRefillsPerDay = 5;

// A negative value counts as 0.
struct Terms {
    int firstRefillCost = DefaultFirstRefillCost;
    int secondRefillCost = DefaultSecondRefillCost;
    int thirdPlusRefillCost = DefaultThirdPlusRefillCost;
    int maxRefillsPerDay = DefaultMaxRefillsPerDay;
};

struct Refill {
    int price = 0;
    int energyBefore = 0;
    int energyAfter = 0;
    int amount = 0;
    int numberToday = 0;  // this refill's number on its day
};

int RefillsToday(const PlayerProfile& profile, DateTime now);
// 0 while the onboarding's first refill is free.
int Price(const PlayerProfile& profile, const Terms& terms, bool firstRefillFree, DateTime now);
// Why no refill can be bought now ("refill_unavailable", "daily_limit_reached", "not_enough_gems"), or empty.
std::string Obstacle(const PlayerProfile& profile, const Terms& terms, bool firstRefillFree, DateTime now);
// Takes the price and adds a full bar on top of the energy there is. The caller has checked the obstacle first; a free
// refill leaves marking the onboarding's refill as used to the caller.
Refill Buy(PlayerProfile& profile, const Terms& terms, bool firstRefillFree, DateTime now);

}  // namespace EnergyRefillRules
}  // namespace qv
