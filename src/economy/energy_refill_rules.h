// The price and the daily count of energy refills. The day turns at 00:00 UTC.
#pragma once

#include "economy/energy_refill_claim_service.h"

namespace qv::EnergyRefillRules {

int RefillsToday(const PlayerProfile& profile);
// 0 while the onboarding's first refill is free.
int Price(const PlayerProfile& profile, const EnergyRefillClaimService::Terms& terms);

}  // namespace qv::EnergyRefillRules
