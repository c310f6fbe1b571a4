// The supply drop for a player who returns after some days.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/event.h"
#include "core/records/reward_records.h"
#include "engine/async/task.h"

namespace qv {

struct ComebackRewardResult;
struct PlayerProfile;

namespace ComebackRewardManager {

// An instant claim of the ready drop, built from the service's trusted preview for the claim outbox.
struct InstantClaimProjection {
    std::string ownerPlayerId;
    std::string requestId;
    int rewardPreviewVersion = 0;
    std::string rewardPolicyId;
    int64_t trustedStateRevision = 0;
    std::string marker = "unclaimed_ready";
    std::vector<ServerLootDrop> drops;
};

void BindAccount(const std::string& playerId);
// The supply drop of the bound account: armed once earned, ready when its wait is over, claimed once.
bool IsArmed();
bool IsReady();
bool IsClaimed();
// Whole seconds until the armed drop is ready, counted on the real-time clock; 0 when not armed or ready.
int RemainingSeconds();
std::string RemainingText();
// Starts a state request when one is due; never waits.
void EnsureArmed();
// After every change of what the chip shows.
Event<>& StateChanged();
// True when the supply drop is claimed now; it shows its own toasts.
Task<bool> ClaimAsync();
void RefreshAfterConnectivity();
// The claim outbox has emptied: the comeback reward's state may have changed on the server.
void RefreshAfterInstantClaimsSettled(const std::string& ownerPlayerId);
// The instant claim, as the claim outbox asks for it.
std::optional<InstantClaimProjection> TryBuildInstantProjection(PlayerProfile& profile);
bool IsTrustedInstantContextCurrent(const PlayerProfile& profile, const InstantClaimProjection& projection);
bool ApplyInstantProjection(PlayerProfile& profile, const InstantClaimProjection& projection);
// The same deterministic drops in any order.
bool DropsExactlyMatch(const std::vector<ServerLootDrop>& expected, const std::vector<ServerLootDrop>& actual);
void ConfirmInstantClaim(const std::string& ownerPlayerId, const ComebackRewardResult& result);
void RejectInstantProjection(const std::string& ownerPlayerId, const std::string& message, bool notifyPlayer);
bool RollBackInstantProjection(PlayerProfile& profile, const std::vector<ServerLootDrop>& frozenDrops);
// Adds the drops, or takes them back (never below 0); false, changing nothing, when they cannot be added.
bool TryApplyDeterministicDrops(PlayerProfile& profile, const std::vector<ServerLootDrop>& drops, bool reverse);
// The bound account's owner hash, after following a sign-in; empty while unbound.
std::string BoundOwnerHash();
// The ready time last reported by the service, in UTC ticks; 0 when none is stored.
int64_t LoadReadyTicks();

// Whether the promise of a supply drop brings the player back: each phase once per account, kept until delivered.
enum ReturnGapPhase : int {
    None = 0,
    ArmedEligible = 1,
    PromiseShown = 2,
    Ready = 4,
    TrueOpen = 8,
    Claimed = 16,
    NextBattle = 32,
    QuickRecoveryRelaunch = 64,
};
constexpr int PromiseMaturityMinSeconds = 2'700;
constexpr int PromiseMaturityMaxSeconds = 7'200;
constexpr int QualifyingReturnGapMinSeconds = 1'800;
constexpr int MaxReturnGapTelemetryOwners = 32;
constexpr int MaxClearedStagesToArm = 30;

void InstallReturnGapListener();
void TryTrackReturnGapEligibility(int remainingSeconds);
void ReportReturnGapPromiseShown(int remainingSeconds, const std::string& surface);
void ReportReturnGapReadyIfNeeded();
void ReportReturnGapClaimedIfNeeded(const std::string& claimSource);
void RetryPendingReturnGapEvents();
void ReportOrganicOpen(const std::string& trigger);
void ReportTrueOpenFromPush(const std::string& pushKind, int notificationId, bool warmOpen);
void ResetForAccountChange();
// Forgets the return-gap telemetry of every account on the device.
void ClearReturnGapTelemetryForPrivacyOptOut();

}  // namespace ComebackRewardManager
}  // namespace qv
