// The limited expedition on the service: the energy that the player's battles spend, counted while it runs.
#pragma once

#include <string_view>

namespace qv::service {

struct FunctionCall;

// Once for each battle ticket, whatever the battle's outcome.
void CreditLimitedEvents(FunctionCall& call, std::string_view sourceId, int energySpent);

}  // namespace qv::service
