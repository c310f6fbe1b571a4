// The one owner of the device's referral state: the program and the paged board of invited friends of the signed-in
// account, binding to a friend's code and claiming milestones. Every answer is fenced by the account it was asked
// for; an answer for another account, or fetched before a claim changed the board, is dropped.
#pragma once

#include <optional>
#include <string>

#include "base/event.h"
#include "core/records/referral_records.h"
#include "engine/async/task.h"

namespace qv {

struct PlayerProfile;
struct ReferralClaimProjection;

namespace ReferralManager {

Event<>& Changed();
// Owner player id, invitee reference, milestone id and the player's text, when the server refused a shown claim.
Event<std::string, std::string, std::string, std::string>& InstantClaimProjectionRejected();

const ReferralProgramResult* Program();
const ReferralOverviewResult* Overview();
std::string LastError();
bool IsLoading();
bool IsLoaded();
bool HasClaimableReward();

// True when the program and the first page of friends are loaded.
Task<bool> RefreshAsync(bool force);
// True when a further page of friends was merged in.
Task<bool> LoadMoreAsync();
Task<ReferralBindResult> BindAsync(std::string referralCode);
Task<ReferralClaimResult> ClaimAsync(std::string inviteeReference, std::string milestoneId);

// For the claim outbox.
bool TryGetTrustedClaimSnapshot(const std::string& inviteeReference, const std::string& milestoneId,
                                PlayerProfile*& profile, std::string& ownerPlayerId,
                                std::optional<ReferralInviteeStatus>& inviteeSnapshot,
                                std::optional<ReferralMilestoneStatus>& milestoneSnapshot);
bool IsCurrentClaimOwner(const std::string& ownerPlayerId, const PlayerProfile* profile);
void MarkInstantClaimProjected(const std::string& ownerPlayerId, const std::string& inviteeReference,
                               const std::string& milestoneId);
void OnInstantClaimSettled(const std::string& ownerPlayerId, const ReferralClaimProjection* projection,
                           const ReferralClaimResult* result, bool serverClaimed, bool projectionRetained,
                           const std::string& rejectionCode);
// The claim outbox has emptied: the milestones may have changed on the server.
void RefreshAfterInstantClaimsSettled(const std::string& ownerPlayerId);

// The final-reward cap of the cached records, at least 1.
int FinalRewardClaimCap();
bool IsFinalRewardCapReached();
// Forgets everything, for tests that start over within one process.
void ResetForTests();

}  // namespace ReferralManager

}  // namespace qv
