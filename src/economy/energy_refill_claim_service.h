// Buys a batch of energy for gems: the checks, the confirmation, and then the purchase on the device or, journalled,
// on the server. The first refill of the energy onboarding is free.
#pragma once

#include <functional>

#include "base/event.h"
#include "economy/rules/energy_refill_rules.h"

namespace qv {

struct PlayerProfile;

namespace EnergyRefillClaimService {

inline constexpr int DefaultFirstRefillCost = EnergyRefillRules::DefaultFirstRefillCost;
inline constexpr int DefaultSecondRefillCost = EnergyRefillRules::DefaultSecondRefillCost;
inline constexpr int DefaultThirdPlusRefillCost = EnergyRefillRules::DefaultThirdPlusRefillCost;
inline constexpr int DefaultMaxRefillsPerDay = EnergyRefillRules::DefaultMaxRefillsPerDay;

using Terms = EnergyRefillRules::Terms;
using Completion = std::function<void(PlayerProfile&)>;

bool IsRequestInFlight();
bool CanRequestRefill();
bool CanClaimFreeRefill();

// True when a confirmation opened or a pending refill was resumed.
bool TryRequestRefill(Terms terms = {}, Completion onCompleted = {});
bool TryRequestFreeRefill(Completion onCompleted = {});

void ResetForAccountChange();
// Whether a request is now in flight.
Event<bool>& RequestStateChanged();

}  // namespace EnergyRefillClaimService
}  // namespace qv
