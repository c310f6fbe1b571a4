// The claim outbox: a reward is journalled, applied to the profile at once, and settled with the server afterwards.
//
// Each account has its own outbox in the preference store. A claim is written there and read back before the profile
// changes; one drain then sends the entries oldest first, one at a time, each reward family at least 4 s after its
// previous dispatch, and backs off after a failure. A refusal undoes the reward. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/event.h"
#include "base/json.h"
#include "base/record.h"
#include "campaign/rules/chapter_star_reward.h"
#include "core/enums.h"
#include "core/records/battle_pass_records.h"
#include "core/records/referral_records.h"
#include "core/records/reward_records.h"
#include "core/records/shop_records.h"
#include "engine/async/task.h"

namespace qv {

class GameServices;
struct BattlePassData;
struct BattlePassTier;
struct BossDefinition;
struct ChapterData;
struct LimitedProgressEventClaimResult;
struct WeeklyArenaEventStatus;
struct WeeklyArenaProgressClaimResult;
struct LimitedProgressEventStatus;
struct PlayerProfile;

namespace ComebackRewardManager {
struct InstantClaimProjection;
}

namespace OptimisticClaimCoordinator {

inline constexpr const char* ScopedOutboxPrefsPrefix = "optimistic_claims_outbox_v2_";
inline constexpr const char* OutboxPrefsKey = "optimistic_claims_outbox_v1";
inline constexpr const char* LegacyOutboxOwnerPrefsKey = "optimistic_claims_outbox_owner_v1";
inline constexpr const char* ScopedRejectedPrefsPrefix = "optimistic_claims_rejected_v1_";
inline constexpr int MaxAttemptsBeforeIdle = 6;
inline constexpr int MaxAttemptsBeforeGiveUp = 24;
inline constexpr int LedgerDispatchSpacingMs = 4000;
inline constexpr int MaxRememberedRejections = 200;
inline constexpr int MaxPassesPerDrain = 64;

// One journalled claim. Which fields a family fills is its own affair; `kind` says which family it is.
struct ClaimEntry {
    std::string kind;
    std::string seasonId;
    int tier = 0;
    bool premium = false;
    std::string requestId;
    std::string id;
    int threshold = 0;
    int dungeonWeek = -1;
    std::string claimDay;
    int previousClaimedDay = 0;
    std::string rewardType;
    std::string rewardKey;
    int rewardAmount = 0;
    std::string eventKind;
    int targetMask = 0;
    std::string ownerPlayerId;
    int marketSeed = 0;
    std::string marketRotationUtc;
    std::vector<StarRewardGrant> frozenRewards;
    Json referralProjection;             // kept as written by the referral family
    Json weeklyArenaProgressProjection;  // kept as written by the weekly arena family
    // The reward is on the profile in memory and neither confirmed nor taken back. Never true for an entry just read
    // from the store: the profile of a new run comes from the server, without the projection.
    bool projectionApplied = false;
    int attempts = 0;
    QV_RECORD(kind, seasonId, tier, premium, requestId, id, threshold, dungeonWeek, claimDay, previousClaimedDay,
              rewardType, rewardKey, rewardAmount, eventKind, targetMask, ownerPlayerId, marketSeed, marketRotationUtc,
              frozenRewards, referralProjection, weeklyArenaProgressProjection, projectionApplied, attempts)
};

struct OutboxModel {
    std::vector<std::shared_ptr<ClaimEntry>> entries;
    QV_RECORD(entries)
};

struct RejectedModel {
    std::vector<std::string> ids;
    QV_RECORD(ids)
};

// Family claims. Star milestones are checked on the device and applied at once; offline they are simply granted.
ChapterStarRewardClaimResult ClaimChapterStarInstant(const ChapterData* chapter, PlayerProfile& profile, int threshold,
                                                     ContentDifficultyTier difficulty = ContentDifficultyTier::Tier1);
ChapterStarRewardClaimResult ClaimBossStarInstant(const BossDefinition* boss, PlayerProfile& profile, int threshold);
// The milestones that the trusted arena clash status shows as claimable, applied at once and settled later.
WeeklyArenaProgressClaimResult ClaimWeeklyArenaProgressInstant(const WeeklyArenaEventStatus& trustedStatus,
                                                               int64_t trustedStatusRevision);
LimitedProgressEventClaimResult ClaimLimitedProgressEventInstant(const LimitedProgressEventStatus& trustedStatus,
                                                                 int targetMask, int64_t trustedStatusRevision);
// A battle pass tier's reward: offline granted at once; online journalled, shown at once and settled later.
BattlePassClaimResult ClaimBattlePassInstant(const BattlePassTier* tier, bool premium, const BattlePassData* season);
// The ready comeback drop, from the service's trusted preview: journalled, shown at once and settled later.
bool ClaimComebackRewardInstant(PlayerProfile& profile,
                                const ComebackRewardManager::InstantClaimProjection& projection);
// Today's reward of a login track (the short one of 7 days, or that of 30), shown at once and settled later.
bool ClaimDailyRewardInstant(PlayerProfile& profile, bool shortTrack);
// Two reward lists are the same when they are equal as multisets of (type, id, amount).
bool LimitedProgressRewardMultisetMatches(const std::vector<StarRewardGrant>& expected,
                                          const std::vector<StarRewardGrant>& actual);

// Pending state.
bool HasPendingClaims();
// The gates below are false for no profile and for a profile that is not the current player.
bool HasPendingDailyMarketGiftClaim(const PlayerProfile* profile);
// The daily market's free gift, online: journalled, shown at once and settled later. Never absent; a refusal has a
// code.
DailyMarketResult ClaimDailyMarketGiftInstant(PlayerProfile& profile);
// "market_gift_" and the 64-bit FNV-1a of owner, rotation and seed, as 16 hex digits.
std::string DailyMarketGiftRequestId(std::string_view ownerId, std::string_view rotationUtc, int seed);
// Whether the outbox of the signed-in account sent this request; such a request never waits for the outbox.
bool OwnsRequestId(std::string_view requestId);
bool OwnsDailyRewardRequestId(std::string_view requestId);
// A projected claim still owes the server some energy: a battle must not start on it.
bool HasPendingEnergyCredit(const PlayerProfile* profile);
bool HasPendingDailyEnergyCredit(const PlayerProfile* profile);
// A referral milestone from the referral service's trusted board: journalled, shown at once and settled later. Only
// one referral claim is ever in the outbox.
ReferralClaimResult ClaimReferralInstant(PlayerProfile& profile, const std::string& ownerPlayerId,
                                         const ReferralInviteeStatus& invitee, const ReferralMilestoneStatus& status,
                                         const std::string& requestId);
bool HasPendingReferralClaims();
// The invitee reference and milestone id of each referral claim of that owner that is shown but not yet settled.
std::vector<std::pair<std::string, std::string>> GetPendingReferralClaims(std::string_view ownerId);
// A hero that an unsettled referral claim added to the profile, which the server does not know yet.
bool HasPendingReferralHeroProjection(const PlayerProfile* profile);
bool HasPendingReferralHeroProjection(const PlayerProfile* profile, const std::vector<std::string>& squadIds);
// A referral hero that the outbox has shown before the server made it, when the squad holds its provisional id.
bool TryGetPendingReferralHeroProjection(const PlayerProfile* profile, const std::vector<std::string>& squadIds,
                                         std::string& provisionalInstanceId, std::string& heroAssetId,
                                         std::string& rewardHeroId);
bool IsKnownRejected(std::string_view requestId);
// Whether a claim met a remembered refusal since the last call.
bool ConsumeRejectionRefresh();
// The milestones of that event whose claims are shown but not yet settled.
int GetPendingLimitedProgressEventMask(std::string_view ownerId, std::string_view eventId);
// The weekly arena progress milestones of that owner and event whose claims are shown but not yet settled.
int GetPendingWeeklyArenaProgressTargetMask(std::string_view ownerId, std::string_view eventId);
bool HasPendingWeeklyArenaProgressClaims();

// Starts sending unless that is under way. Nobody needs to wait for it.
Task<> DrainAsync();
// True when the outbox emptied in time.
Task<bool> WaitForSettlementAsync(int timeoutMs);
void ResetForAccountChange();

// At the end of every drain that finds the outbox empty.
Event<>& OutboxSettled();
Event<>& DailyMarketGiftStateChanged();

}  // namespace OptimisticClaimCoordinator
}  // namespace qv
