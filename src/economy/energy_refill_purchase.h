// Carries out an energy refill that the player has agreed to. For EnergyRefillClaimService.
#pragma once

#include <optional>

#include "economy/energy_refill_claim_service.h"
#include "engine/async/task.h"

namespace qv::EnergyRefillPurchase {

struct Order {
    EnergyRefillClaimService::Terms terms;
    bool freeOnly = false;
    EnergyRefillClaimService::Completion onCompleted;
    std::optional<int> approvedPrice;  // absent when a journalled request is resumed
};

void CompleteOffline(PlayerProfile& profile, const Order& order);
// Sends the journal's request again if there is one, else a new one.
Task<> CompleteOnServer(Order order);

bool HasPendingRequest();
bool IsPendingRequestFree();
bool IsInFlight();
// The answer that is on its way will no longer end the flight of a later request.
void AbandonFlight();

}  // namespace qv::EnergyRefillPurchase
