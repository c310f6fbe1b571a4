/*
 * Prices the next energy refill by how many were already made in the current UTC day.
 */
#include "economy/energy_refill_rules.h"

#include <algorithm>

#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "tutorial/energy_onboarding.h"

namespace qv::EnergyRefillRules {

int RefillsToday(const PlayerProfile& profile) {
    const std::optional<DateTime> last = DateTime::Parse(profile.lastEnergyRefillUtc);
    // A count stored on another day, or beside an unreadable date, reads as 0.
    return last && last->Date() == Clock::UtcNow().Date() ? std::max(0, profile.energyRefillsToday) : 0;
}

int Price(const PlayerProfile& profile, const EnergyRefillClaimService::Terms& terms) {
    if (EnergyOnboarding::FirstRefillFree()) return 0;
    const int prices[] = {terms.firstRefillCost, terms.secondRefillCost, terms.thirdPlusRefillCost};
    // Five refills today still give index 2, the price for the third and later ones.
    return std::max(0, prices[std::min(RefillsToday(profile), 2)]);
}

}  // namespace qv::EnergyRefillRules
