// Small things that the service root's components share.
#pragma once

#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {

enum class NotifyPlayer { No, Yes };

// The profile shows something that the server has not confirmed yet.
inline bool HasOptimisticWorkPending() {
    return OptimisticUpgradeCoordinator::HasPending() || OptimisticClaimCoordinator::HasPendingClaims();
}

}  // namespace qv
