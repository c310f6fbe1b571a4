// What the referral service's files share: its state, the captured owner of an operation and the helpers that both the
// reading and the claiming half use. Nobody else includes this.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/records/referral_records.h"
#include "engine/async/task.h"

namespace qv {

class GameServices;
class IBackendService;
class IReferralBackend;
struct PlayerProfile;

namespace ReferralManager::Detail {

// Who an operation works for.
struct OwnerContext {
    GameServices* services = nullptr;
    std::shared_ptr<IBackendService> gameBackend;
    IReferralBackend* referralBackend = nullptr;
    std::shared_ptr<PlayerProfile> profile;
    std::string playerId;
    int64_t accountGeneration = -1;
};

struct State {
    std::optional<ReferralProgramResult> program;
    std::optional<ReferralOverviewResult> overview;
    std::string lastError;
    std::string cachePlayerId;
    const IBackendService* cacheBackendAddress = nullptr;
    int64_t cacheAccountGeneration = -1;
    bool loading = false;
    std::optional<Task<bool>> refreshTask;
    const IBackendService* refreshBackend = nullptr;
    std::string refreshPlayerId;
    int64_t refreshAccountGeneration = -1;
    int refreshSerial = 0;
    std::string pendingBindCode;
    std::string pendingBindRequestId;
    int claimMutationVersion = 0;
    std::map<std::string, std::string> pendingClaimRequestIds;
    bool instantSettlementRefreshPending = false;
};
State& S();

std::optional<OwnerContext> TryCapture();
bool IsCurrent(const OwnerContext& owner);
void InvalidateStaleCache();
void AdoptOwner(const OwnerContext& owner);
bool IsOfflineBackend(const OwnerContext& owner);

std::string SafeError(std::string_view errorCode, std::string_view errorMessage);
std::string Text(std::string_view key);
void NotifyChanged();
void NotifyInstantClaimProjectionRejected(const std::string& owner, const std::string& reference,
                                          const std::string& milestone, const std::string& message);
void MarkClaimed(const std::string& inviteeReference, const std::string& milestoneId);
bool IsFinalMilestone(const ReferralMilestoneStatus* status);

std::string NewRequestId(std::string_view operation);
std::string ClaimRequestKey(std::string_view ownerPlayerId, std::string_view inviteeReference,
                            std::string_view milestoneId);

}  // namespace ReferralManager::Detail
}  // namespace qv
