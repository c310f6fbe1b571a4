/*
 * Prices a refill, names what prevents it and applies it to the profile. Obstacle must pass before
 * Buy, which repeats none of its checks and would take the gems below zero.
 */
#include "arena/rules/arena_refill_rules.h"

#include <algorithm>

#include "arena/rules/pvp_rules.h"
#include "base/math.h"
#include "core/profile/player_profile.h"

namespace qv::ArenaRefillRules {

int Price(int refillsToday) {
    if (refillsToday <= 0) return kFirstRefillCost;
    return refillsToday == 1 ? kSecondRefillCost : kThirdPlusRefillCost;
}

std::string Obstacle(PlayerProfile& profile, DateTime now) {
    // The reset comes first because the checks below read the counts it renews.
    PvPRules::ResetDailyAttacksIfNewDay(profile, now);
    if (profile.pvpDailyAttacks > 0) return "attempts_remaining";
    const int bought = std::max(0, profile.arenaRefillsToday);
    if (bought >= kMaxRefillsPerDay) return "daily_limit_reached";
    if (profile.gems < Price(bought)) return "not_enough_gems";
    return {};
}

Refill Buy(PlayerProfile& profile) {
    const int bought = std::max(0, profile.arenaRefillsToday);
    // The second refill of a day costs 200 and turns 0 attacks into 5.
    Refill refill{.price = Price(bought), .attemptsBefore = profile.pvpDailyAttacks, .numberToday = bought + 1};
    profile.gems -= refill.price;
    profile.pvpDailyAttacks = SaturatingAdd(std::max(0, profile.pvpDailyAttacks), kAttemptsPerRefill);
    profile.arenaRefillsToday = refill.numberToday;
    refill.attemptsAfter = profile.pvpDailyAttacks;
    return refill;
}

}  // namespace qv::ArenaRefillRules
