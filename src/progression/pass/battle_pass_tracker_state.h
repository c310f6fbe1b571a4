// What the two halves of the battle pass tracker share.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/records/battle_pass_records.h"
#include "progression/battle_pass_xp_tracker.h"

namespace qv {

class IBackendService;

namespace BattlePassXpTracker::detail {

struct PendingInstantClaimConfirmation {
    std::string ownerId;
    std::string seasonId;
    // Season and tier are borrowed pointers and must stay alive while the entry waits; the
    // projected result is shared and keeps itself alive.
    const BattlePassData* season = nullptr;
    const BattlePassTier* tier = nullptr;
    bool premium = false;
    std::shared_ptr<BattlePassClaimResult> projectedResult;
};

struct TrackerState {
    Authority authority;
    // The weak pointers don't keep the profile or the backend alive, so each must be locked and
    // tested before use.
    std::weak_ptr<PlayerProfile> authorityProfile;
    std::weak_ptr<IBackendService> authorityBackend;
    std::string authorityOwnerId;
    int authorityGeneration = 0;
    bool prewarmed = false;

    // The transparent comparator allows a search by string view without building a string.
    std::map<std::string, int, std::less<>> projectedClaimAuthorityGenerations;
    std::vector<PendingInstantClaimConfirmation> pendingInstantClaimConfirmations;
    bool instantClaimConfirmationPumpInFlight = false;
    int instantClaimConfirmationGeneration = 0;
    bool instantClaimSettlementHooksInstalled = false;
};

// Returns a reference, so both halves work on the same state and not on copies.
TrackerState& State();
void EnsureInstantClaimSettlementHooks();
void RemoveInstantClaimSettlementHooks();
void ResetClaimBookkeeping();

}  // namespace BattlePassXpTracker::detail
}  // namespace qv
