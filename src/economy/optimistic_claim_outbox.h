// What the claim outbox's core shares with its reward families: the loaded outbox, its storage, the memory of refused
// request ids and the flags that a settlement leaves for the end of the drain.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "economy/optimistic_claim_coordinator.h"

namespace qv::OptimisticClaimCoordinator {

struct CoordinatorState {
    std::optional<OutboxModel> outbox;
    std::optional<std::string> loadedOwnerId;
    int accountGeneration = 0;
    bool draining = false;
    bool dailyRewardStateRefreshPending = false;
    bool dailyMarketGiftStateRefreshPending = false;
    std::set<std::string> rejectedRequestIds;
    std::vector<std::string> rejectedOrder;
    // Refusals that the next trusted profile may lift; never stored.
    std::set<std::string> passingRejectedIds;
    std::optional<std::string> loadedRejectedOwnerId;
    bool rejectionNeedsRefresh = false;
};
CoordinatorState& State();

// The player id of the service root's backend; empty without one.
std::string CurrentOwnerId();
bool IsServerBackend();
void EnsureLoaded();
// True only when the text read back from the store is the text written.
bool SaveOutbox();
void Enqueue(const ClaimEntry& entry);
// Journals the entry without starting the drain, for a family that applies its projection before anything is sent.
void Append(const ClaimEntry& entry);
std::shared_ptr<ClaimEntry> FindEntry(std::string_view requestId);
void RemoveEntries(std::string_view requestId);
void MarkProjectionApplied(std::string_view requestId);

void EnsureRejectionsLoaded();
// A refusal that only lasts until the state moves on is kept in memory until the next trusted profile; a failure
// that the device made itself is never remembered.
void RememberRejection(std::string_view requestId, std::string_view errorCode = {});

// Forgets when each family last dispatched.
void ResetDispatchLedgers();

std::vector<StarRewardGrant> CloneFrozenRewards(const std::vector<StarRewardGrant>& rewards);
void RequestTrustedRefresh();
void NotifyDailyMarketGiftStateChanged();

// Entries loaded from the store are shown again on the profile of this run, as far as it does not hold them already.
void ReapplyStoredProjections(GameServices* services, const std::string& ownerId);
void ReapplyStarPresentation(GameServices* services, ClaimEntry& entry, const std::string& ownerId);

// Family settlements: true when the entry is finished and leaves the outbox.
Task<bool> SettleStarAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                           std::string ownerId);
Task<bool> SettleDailyRewardAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                  std::string ownerId);
Task<bool> SettleDailyMarketGiftAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                      std::string ownerId);
Task<bool> SettleComebackRewardAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                     std::string ownerId);
Task<bool> SettleBattlePassAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                 std::string ownerId);
Task<bool> SettleLimitedProgressEventAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                           std::string ownerId);
Task<bool> SettleWeeklyArenaProgressAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                          std::string ownerId);
Task<bool> SettleReferralAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                               std::string ownerId);

}  // namespace qv::OptimisticClaimCoordinator
