// Buys a batch of energy for gems: the checks, the confirmation, and then the purchase on the device or, journalled,
// on the server. The first refill of the energy onboarding is free.
#pragma once

#include <functional>

#include "base/event.h"

namespace qv {

struct PlayerProfile;

namespace EnergyRefillClaimService {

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
