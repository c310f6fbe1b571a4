// The replays of each journalled flow, which the recovery's pass chooses by the entry's flow.
#pragma once

#include "economy/durable_economy_recovery.h"

namespace qv::DurableEconomyRecovery {

Task<bool> ReplayByFlowAsync(GameServices* services, DurablePendingEconomy::EntryRef entry, DateTime started);

}  // namespace qv::DurableEconomyRecovery
