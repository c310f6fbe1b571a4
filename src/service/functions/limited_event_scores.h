// The limited events on the service: the energy that the player's battles spend counts for the expedition, and the
// upgrades of heroes for the ascension, each while it runs.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::service {

struct FunctionCall;

// Once for each battle ticket, whatever the battle's outcome.
void CreditLimitedEvents(FunctionCall& call, std::string_view sourceId, int energySpent);
// After an upgrade bought for gold: the ascension's points for it, by the device's rates.
void CreditAscensionUpgrade(FunctionCall& call, std::string_view action, int64_t goldSpent, int levelsGained);
// After a purchase in the shop: an energy pack bought while the expedition runs widens its energy allowance.
void CreditEnergyPack(FunctionCall& call, std::string_view productId);

}  // namespace qv::service
