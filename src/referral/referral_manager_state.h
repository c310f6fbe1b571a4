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
    std::optional<ReferralProgramResult> _program;
    std::optional<ReferralOverviewResult> _overview;
    std::string _lastError;
    std::string _cachePlayerId;
    const IBackendService* _cacheBackend = nullptr;
    int64_t _cacheAccountGeneration = -1;
    bool _loading = false;
    std::optional<Task<bool>> _refreshTask;
    const IBackendService* _refreshBackend = nullptr;
    std::string _refreshPlayerId;
    int64_t _refreshAccountGeneration = -1;
    int _refreshSerial = 0;
    std::string _pendingBindCode;
    std::string _pendingBindRequestId;
    int _claimMutationVersion = 0;
    std::map<std::string, std::string> PendingClaimRequestIds;
    bool _instantSettlementRefreshPending = false;
};
State& S();

std::optional<OwnerContext> TryCapture();
bool IsCurrent(const OwnerContext& owner);
void InvalidateStaleCache();
void AdoptOwner(const OwnerContext& owner);
bool IsOfflineBackend(const OwnerContext& owner);

std::string SafeError(std::string_view errorCode, std::string_view errorMessage);
// The text for a program that is not open: coming soon while it is being prepared, else unavailable.
std::string ProgramUnavailableMessage(std::string_view status);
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
