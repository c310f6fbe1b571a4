/*
 * Works out how many gem refills a profile has bought on the current day, what the next one costs
 * and whether it may be bought, then carries out the purchase. Obstacle, Price and Buy share the
 * day count from RefillsToday, which rests on the stored stamp and counter. Buy checks nothing
 * itself, so Obstacle has to come back empty first.
 */
#include "economy/rules/energy_refill_rules.h"

#include <algorithm>

#include "base/date_time.h"
#include "base/math.h"
#include "core/profile/player_profile.h"

namespace qv::EnergyRefillRules {

// A stored day that is not over yet keeps its count, even with a clock set back; a later day
// starts from 0 without the profile being written.
int RefillsToday(const PlayerProfile& profile, DateTime now) {
    const bool counted = !profile.lastEnergyRefillUtc.empty() && !IsLaterDay(now.DayKey(), profile.lastEnergyRefillUtc);
    return counted ? std::max(0, profile.energyRefillsToday) : 0;
}

int Price(const PlayerProfile& profile, const Terms& terms, bool firstRefillFree, DateTime now) {
    if (firstRefillFree) return 0;
    const int prices[] = {terms.firstRefillCost, terms.secondRefillCost, terms.thirdPlusRefillCost};
    // With two or more bought, the index stays at 2, so the third and later refills share a price.
    return std::max(0, prices[std::min(RefillsToday(profile, now), 2)]);
}

std::string Obstacle(const PlayerProfile& profile, const Terms& terms, bool firstRefillFree, DateTime now) {
    if (profile.maxEnergy < 1) return "refill_unavailable";
    if (RefillsToday(profile, now) >= std::max(0, terms.maxRefillsPerDay)) return "daily_limit_reached";
    if (profile.gems < Price(profile, terms, firstRefillFree, now)) return "not_enough_gems";
    return {};
}

Refill Buy(PlayerProfile& profile, const Terms& terms, bool firstRefillFree, DateTime now) {
    const int bought = RefillsToday(profile, now);
    // Price reads the day count, so it is taken before the count goes up.
    Refill refill{.price = Price(profile, terms, firstRefillFree, now),
                  .energyBefore = profile.energy,
                  .amount = profile.maxEnergy,
                  .numberToday = bought + 1};
    profile.gems -= refill.price;
    // The cap does not apply here: 10 of 30 becomes 40 of 30.
    profile.energy = SaturatingAdd(profile.energy, profile.maxEnergy);
    refill.energyAfter = profile.energy;
    if (refill.price > 0) {
        profile.energyRefillsToday = bought + 1;
        // The count is the latest day's: a clock behind the last refill's leaves its day as it was.
        const std::optional<DateTime> last = DateTime::Parse(profile.lastEnergyRefillUtc);
        if (!last || *last < now) profile.lastEnergyRefillUtc = now.ToIso();
    }
    return refill;
}

}  // namespace qv::EnergyRefillRules
