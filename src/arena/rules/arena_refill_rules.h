// Arena attacks bought with gems once the day's are used up: a few refills a UTC day, each dearer than the one before.
// The service sells them; the device shows the same terms.
#pragma once

#include <string>

#include "base/date_time.h"

namespace qv {

struct PlayerProfile;

namespace ArenaRefillRules {

inline constexpr int kFirstRefillCost = 100;
inline constexpr int kSecondRefillCost = 200;
inline constexpr int kThirdPlusRefillCost = 400;
inline constexpr int kMaxRefillsPerDay = 3;
inline constexpr int kAttemptsPerRefill = 5;

struct Refill {
    int price = 0;
    int attemptsBefore = 0;
    int attemptsAfter = 0;
    int numberToday = 0;  // this refill's number on its day
};

// The price of the next refill, by the refills bought today.
int Price(int refillsToday);
// Why no refill can be bought now ("attempts_remaining", "daily_limit_reached", "not_enough_gems"), or empty. The
// day's attacks and refills start again first when the UTC day has turned.
std::string Obstacle(PlayerProfile& profile, DateTime now);
// Takes the price and adds the attacks; the caller has checked the obstacle first.
Refill Buy(PlayerProfile& profile);

}  // namespace ArenaRefillRules
}  // namespace qv
