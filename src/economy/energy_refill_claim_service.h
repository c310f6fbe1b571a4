// Buys energy refills.
#pragma once

namespace qv {

namespace EnergyRefillClaimService {

void ResetForAccountChange();

}  // namespace EnergyRefillClaimService
}  // namespace qv
