// The claim outbox: a reward is journalled, applied to the profile at once, and settled with the server afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "campaign/chapter_star_reward.h"
#include "core/enums.h"
#include "engine/async/task.h"

namespace qv {

struct BossDefinition;
struct ChapterData;
struct LimitedProgressEventClaimResult;
struct LimitedProgressEventStatus;
struct PlayerProfile;

namespace OptimisticClaimCoordinator {

ChapterStarRewardClaimResult ClaimChapterStarInstant(const ChapterData* chapter, PlayerProfile& profile, int threshold,
                                                     ContentDifficultyTier difficulty = ContentDifficultyTier::Tier1);
ChapterStarRewardClaimResult ClaimBossStarInstant(const BossDefinition* boss, PlayerProfile& profile, int threshold);
LimitedProgressEventClaimResult ClaimLimitedProgressEventInstant(const LimitedProgressEventStatus& trustedStatus,
                                                                 int targetMask, int64_t trustedStatusRevision);

bool HasPendingClaims();
// Whether the outbox is itself sending the request of that id, so that the request must not wait for the outbox.
bool OwnsRequestId(std::string_view requestId);
bool HasPendingEnergyCredit(const PlayerProfile* profile);
bool HasPendingDailyMarketGiftClaim(const PlayerProfile* profile);
bool HasPendingReferralClaims();
// A referral hero that the outbox has shown before the server made it, when the squad holds its provisional id.
bool TryGetPendingReferralHeroProjection(const PlayerProfile* profile, const std::vector<std::string>& squadIds,
                                         std::string& provisionalInstanceId, std::string& heroAssetId,
                                         std::string& rewardHeroId);
// The milestones of that event whose claims are shown but not yet settled.
int GetPendingLimitedProgressEventMask(std::string_view ownerId, std::string_view eventId);

// Starts sending unless that is under way.
Task<> DrainAsync();
// True when the outbox emptied in time.
Task<bool> WaitForSettlementAsync(int timeoutMs);
void ResetForAccountChange();

// At the end of every drain that finds the outbox empty.
Event<>& OutboxSettled();

}  // namespace OptimisticClaimCoordinator
}  // namespace qv
