/*
 * Claims faction star rewards from the backend, and turns a star claim's answer into profile
 * changes and a result for the caller. A claim passes the local checks, takes the single lease and
 * awaits the server; then account, lease and echo are checked again before ApplyServerResult
 * touches the profile. That second round is needed because the account or the lease can change
 * during the wait. When a successful claim merges no snapshot, a profile refresh is requested
 * instead.
 */
#include "campaign/remote_star_claim.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "base/time.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"
#include "economy/energy_manager.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv::ChapterStarRewardManager {
namespace {

using ClaimResult = ChapterStarRewardClaimResult;

// Faction requests carry it, and IsExactStarRewardResponse demands it of every answer that is not
// for a dungeon chapter.
constexpr int kNoDungeonWeek = -1;

// The account under which a remote claim runs.
struct RemoteClaimContext {
    // Captured on construction, so the context has to be made before the await and kept across it.
    // One made afterwards would describe the account of that later moment.
    AccountFence fence = AccountFence::Capture();

    bool IsCurrent() const {
        return fence.IsCurrent() && GameServices::IsOnline() && fence.backend->IsAuthenticated() &&
               !IsBlank(fence.playerId) && fence.OwnsProfile();
    }
};

// There is one for the whole game. A later claim takes over a lease that is stale or another account's.
class RemoteClaimLease {
public:
    // The new holder's token; nothing while the same account holds a young lease.
    std::optional<int64_t> TryBegin(const RemoteClaimContext& context) {
        // The generation counts as well as the id: the same player under another server generation
        // is treated as another account.
        const bool sameAccount =
            _playerId == context.fence.playerId && _accountGeneration == context.fence.serverGeneration;
        // After 19 seconds the same account is still refused, and from 20 on it takes the lease
        // over. Without the limit, a claim whose answer never came would block all later ones.
        if (_active && sameAccount && _age.ElapsedSeconds() < RemoteClaimLeaseSeconds) return std::nullopt;
        _active = true;
        _playerId = context.fence.playerId;
        _accountGeneration = context.fence.serverGeneration;
        _age.Restart();
        // A new number makes the former holder's token stale. If the holder of 4 is replaced by 5,
        // IsHeldBy(4) is false and End(4) leaves the new lease alone.
        return ++_token;
    }
    bool IsHeldBy(int64_t token) const { return _active && token == _token; }
    void End(int64_t token) {
        if (IsHeldBy(token)) _active = false;
    }

private:
    bool _active = false;
    int64_t _token = 0;
    std::string _playerId;
    int64_t _accountGeneration = 0;
    Stopwatch _age;
};

RemoteClaimLease& Lease() {
    static RemoteClaimLease lease;
    return lease;
}

ClaimResult RemoteClaimSupersededFailure() {
    return ClaimResult::TryAgain("claim_superseded", "Reward verification changed. Please try again.");
}

ClaimResult RemoteClaimInProgressFailure() {
    return ClaimResult::TryAgain("star_reward_in_progress", "Another star reward is being verified. Please try again.");
}

void RequestTrustedRefresh() {
    if (GameServices* services = GameServices::Instance()) services->RequestTrustedProfileRefreshAfterProgression();
}

// True when the server's snapshot was merged in.
bool AdoptServerState(PlayerProfile& profile, const StarRewardClaimResult& answer) {
    // The snapshot's own success counts here, not the answer's, so a refused claim can still bring
    // the profile up to date.
    if (const auto& snapshot = answer.trustedProfile; snapshot && snapshot->success) {
        // A deferred snapshot changes nothing, and the claimed lists are not taken over in its
        // place.
        if (OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(profile, *snapshot)) return false;
        profile.ApplyTrustedSnapshot(*snapshot);
        // Comes after the merge, so that whoever reacts finds the new values in the profile.
        EnergyManager::NotifyAuthoritativeChanged();
        return true;
    }
    if (!answer.success) return false;
    // A list that the answer leaves out reads as empty, and says nothing about what has been claimed.
    if (!answer.claimedChapterRewards.empty()) profile.claimedChapterStarRewards = answer.claimedChapterRewards;
    if (!answer.claimedBossRewards.empty()) profile.claimedBossStarRewards = answer.claimedBossRewards;
    return false;
}

}  // namespace

ClaimResult StarRewardResponseMismatchFailure() {
    RequestTrustedRefresh();
    return ClaimResult::TryAgain("response_mismatch", "Reward verification was interrupted. Please try again.");
}

// The shared pointer is held by value, which keeps the profile alive while the coroutine is
// suspended.
Task<ClaimResult> ClaimFactionRemotelyAsync(const ChapterData* chapter, std::shared_ptr<PlayerProfile> profile,
                                            int threshold) {
    const RemoteClaimContext context;
    // The caller's profile must be the very object that the fence captured, since the answer is
    // applied to it.
    if (!context.IsCurrent() || context.fence.profile != profile) co_return AccountContextChangedFailure();
    if (!Contains(GetMilestones(chapter), threshold)) co_return InvalidRequestFailure();
    const int number = chapter->chapterNumber;
    if (profile->IsChapterStarRewardClaimed(number, threshold)) co_return AlreadyClaimedFailure();
    if (CountEarnedStars(chapter, *profile) < threshold) co_return NotEnoughStarsFailure();

    // The id is built from chapter and threshold alone, so a retry sends the same one: chapter 21
    // at 15 stars is "star_faction_21_15_reward".
    const StarRewardClaimRequest request{.requestId = fmt::format("star_faction_{}_{}_reward", number, threshold),
                                         .kind = "chapter",
                                         .chapterNumber = number,
                                         .threshold = threshold,
                                         .dungeonWeek = kNoDungeonWeek};
    // Taken after the local checks, so that a claim they refuse never occupies the lease.
    const std::optional<int64_t> token = Lease().TryBegin(context);
    if (!token) co_return RemoteClaimInProgressFailure();
    // Runs on every way out, exceptions included. If the lease has been taken over meanwhile, it
    // does nothing.
    const ScopeExit release([&] { Lease().End(*token); });

    try {
        const StarRewardClaimResult answer = co_await context.fence.backend->ClaimStarReward(request);
        // The account is checked before anything else, because an answer fetched for one account
        // must not reach another's profile.
        if (!context.IsCurrent()) co_return AccountContextChangedFailure();
        if (!Lease().IsHeldBy(*token)) co_return RemoteClaimSupersededFailure();
        if (!IsExactStarRewardResponse(request, answer)) co_return StarRewardResponseMismatchFailure();
        co_return ApplyServerResult(*profile, answer, "faction_star_reward",
                                    fmt::format("faction_{}_stars_{}", number, threshold), context.fence.playerId);
    } catch (const std::exception& fault) {
        // An error that follows a change of account is reported as that change, not as a broken
        // connection.
        if (!context.IsCurrent()) co_return AccountContextChangedFailure();
        Log::Warning("[FactionReward] Claim failed: {}", fault.what());
        co_return ClaimResult::TryAgain("retryable", "Connection interrupted. Please try again.");
    }
}

bool IsExactStarRewardResponse(const StarRewardClaimRequest& request, const StarRewardClaimResult& response) {
    // A dungeon's answer must repeat the week of the request; any other must carry -1, whatever
    // week the request holds.
    const bool dungeon = request.kind == "chapter" && (request.chapterNumber == DungeonChapterNumber ||
                                                       request.chapterNumber == SunkenSunDungeonChapterNumber);
    return response.requestId == request.requestId && response.kind == request.kind &&
           response.chapterNumber == request.chapterNumber && response.bossId == request.bossId &&
           response.threshold == request.threshold &&
           response.dungeonWeek == (dungeon ? request.dungeonWeek : kNoDungeonWeek);
}

ClaimResult ApplyServerResult(PlayerProfile& profile, const StarRewardClaimResult& serverResult,
                              std::string_view source, std::string_view context, std::string_view requiredPlayerId) {
    const std::string& code = serverResult.errorCode;
    ClaimResult result{.success = serverResult.success,
                       .alreadyProcessed = serverResult.alreadyProcessed,
                       .retryable = code == "retryable" || code == "star_reward_in_progress",
                       .errorCode = code};
    const bool merged = AdoptServerState(profile, serverResult);
    if (!result.success) {
        result.message = OrElse(serverResult.errorMessage, "Could not claim reward. Please try again.");
        return result;
    }

    // Even a merged snapshot is followed by a refresh while the server reports its profile sync as
    // pending.
    if (!merged || serverResult.profileSyncPending) RequestTrustedRefresh();
    for (const StarRewardGrant& grant : serverResult.rewards) {
        // Empty or negative grants are neither reported nor tracked.
        if (grant.amount < 1) continue;
        result.rewards.push_back({ParseServerType(grant.type), grant.id,
                                  OrElse(grant.displayName, OrElse(grant.id, "Reward")), grant.amount});
        // A repeated claim still lists its rewards for the message, but they are not tracked a
        // second time.
        if (!result.alreadyProcessed) TrackGranted(profile, result.rewards.back(), source, context, requiredPlayerId);
    }
    result.message = RewardSummary(result.rewards);
    return result;
}

ChapterStarRewardType ParseServerType(std::string_view value) {
    using enum ChapterStarRewardType;
    // Gold is not in the list because the fall-through returns it. A type added to the enum must
    // be added here too, or it is read as gold. The comparison is exact.
    for (const ChapterStarRewardType type : {Gems, Item, HeroShards, Energy}) {
        if (value == ToString(type)) return type;
    }
    return Gold;
}

}  // namespace qv::ChapterStarRewardManager
