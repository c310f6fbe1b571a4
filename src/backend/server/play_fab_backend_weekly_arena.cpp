// The weekly arena event on the server: its status mirrored into the profile, its leaderboard, the rank reward of an
// ended event and the participation milestones. Each call is bounded by the ladder limit, so that a lost answer
// cannot hold the claim outbox; an answer that comes later still updates the profile.
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/records/weekly_event_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"
#include "platform/device.h"

namespace qv {
namespace {

using request_frame::DirectCloudOutcome;

// A failed status has a message and no code, so the message is all that the caller can show or
// log.
WeeklyArenaEventStatus FailedStatus(std::string message) {
    WeeklyArenaEventStatus status;
    status.success = false;
    status.errorMessage = std::move(message);
    return status;
}

// The function's result as its record; the failure message otherwise.
template <class Record>
std::optional<Record> ReadRecord(const DirectCloudOutcome& outcome, const char* function, std::string& failure) {
    // Of the two outcomes, exactly one is set: a record, or a text in `failure`. The service error
    // is looked at first, since there is then no script answer to read.
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Warning("[PlayFab] {} failed: {}", function, outcome.error.errorMessage);
        failure = outcome.error.errorMessage;
        return std::nullopt;
    }
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    // A script error wins over a function result that came with it. If there is neither, the text
    // is "Empty server response".
    if (answer.HasScriptError() || !answer.HasFunctionResult()) {
        failure = request_frame::Or(answer.ScriptErrorMessage(), "Empty server response");
        return std::nullopt;
    }
    try {
        // The function result is first read as an object, then as the record. An object that does
        // not fit gives "Invalid server response"; an exception gives its own text.
        std::optional<Record> record = FromJson<Record>(PlayFabBackend::ReadCloudScriptObject(answer.FunctionResult()));
        if (!record) failure = "Invalid server response";
        // Having a record does not mean that the server agreed: the callers still have to test its
        // `success`.
        return record;
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] {} parse failed: {}", function, fault.what());
        failure = fault.what();
        return std::nullopt;
    }
}

// Copies a successful status into the profile. Negative numbers become 0, which matters most for
// the mask, where -1 would have all its bits set and mark each milestone as claimed.
void MirrorStatus(PlayerProfile& profile, const WeeklyArenaEventStatus& status, int pendingMask) {
    profile.weeklyArenaEventId = status.eventId;
    profile.weeklyArenaEventScore = std::max(0, status.score);
    profile.weeklyArenaEventScoringVersion = std::max(0, status.scoringVersion);
    profile.weeklyArenaEventCompletedBattles = std::max(0, status.completedBattles);
    // A claim still settling in the outbox stays claimed.
    profile.weeklyArenaEventProgressClaimMask = pendingMask | std::max(0, status.progressClaimedMask);
    // Set but not cleared here, so a status for an unclaimed event leaves the id of the last
    // claimed one in place.
    if (status.alreadyClaimed) profile.weeklyArenaEventLastClaimedId = status.eventId;
}

// Sends an explicit null in place of an empty text when no event id is known.
Json EventIdOrNull(const std::string& eventId) { return eventId.empty() ? Json(nullptr) : Json(eventId); }

}  // namespace

// Failure of a rank reward claim. It repeats the event id, so that the caller knows which claim
// failed, and sets no error code.
WeeklyArenaEventClaimResult PlayFabBackend::FailWeeklyArenaClaim(std::string eventId, std::string message) {
    WeeklyArenaEventClaimResult result;
    result.success = false;
    result.claimed = false;
    result.eventId = std::move(eventId);
    result.errorMessage = std::move(message);
    return result;
}

// Unlike the rank reward's failure, this one is marked retryable, and that holds for a changed
// account and a missing profile too. A refusal that the server itself sends is returned as its own
// record and does not pass through here.
WeeklyArenaProgressClaimResult PlayFabBackend::FailWeeklyArenaProgressClaim(std::string eventId, std::string message) {
    WeeklyArenaProgressClaimResult result;
    result.success = false;
    result.claimed = false;
    result.eventId = std::move(eventId);
    result.errorCode = "retryable";
    result.retryable = true;
    result.errorMessage = std::move(message);
    return result;
}

Task<WeeklyArenaEventStatus> PlayFabBackend::GetWeeklyArenaEventStatus() {
    // Player id and generation are captured together and passed along, so that the reader checks
    // against the account that asked and not the one current when the answer arrives.
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    if (!IsCurrentAccountOperation(owner, generation))
        return FromResult(FailedStatus("The player account changed before Arena status could load"));
    auto call = request_frame::CallCloudScript("GetWeeklyArenaEventStatus",
                                               Json::Object({{"appVersion", Device::AppVersion()}}), false);
    // The limit is put around the reader, not around the call alone. The failure for the time-out
    // is built in advance and handed over with it.
    return WithLadderTimeout(ReadWeeklyArenaStatus(std::move(call), owner, generation),
                             FailedStatus("Arena event request timed out. Please retry."), "GetWeeklyArenaEventStatus");
}

// Waits for the answer and mirrors it. The parameters are taken by value because this coroutine
// can go on after GetWeeklyArenaEventStatus has returned.
Task<WeeklyArenaEventStatus> PlayFabBackend::ReadWeeklyArenaStatus(Task<DirectCloudOutcome> call, std::string owner,
                                                                   int64_t generation) {
    const DirectCloudOutcome outcome = co_await call;
    // A late answer can arrive after a change of account, so this must stand before the profile is
    // touched.
    if (!IsCurrentAccountOperation(owner, generation))
        co_return FailedStatus("The player account changed while Arena status was loading");
    std::string failure;
    std::optional<WeeklyArenaEventStatus> status =
        ReadRecord<WeeklyArenaEventStatus>(outcome, "GetWeeklyArenaEventStatus", failure);
    // No readable record: the reason found by ReadRecord becomes the message.
    if (!status) co_return FailedStatus(failure);
    if (status->success) {
        // The profile is looked up now, not before the call, and may be missing. The status is
        // then returned without being mirrored.
        if (const auto profile = CurrentOwnedProfile(owner, generation)) {
            // Pending claims are asked for with the event id from the answer, so that claims for
            // another week are not mixed into this mask.
            MirrorStatus(*profile, *status,
                         OptimisticClaimCoordinator::GetPendingWeeklyArenaProgressTargetMask(owner, status->eventId));
        }
    }
    co_return *status;
}

Task<LadderPage> PlayFabBackend::GetWeeklyArenaEventLeaderboard(std::string eventId, int startRank, int count) {
    // An empty id stands for the event whose leaderboard is shown at the current UTC time.
    if (eventId.empty()) eventId = WeeklyArenaEventSchedule::LeaderboardWindow(Clock::UtcNow()).eventId;
    return GetEventLeaderboardPage("GetWeeklyArenaEventLeaderboard", std::move(eventId), startRank, count);
}

// Checks the account and finds the profile before it sends the claim, then leaves the answer to
// ReadWeeklyArenaClaim. Owner and generation are taken before the wait for upgrades, so a change
// of account during that wait stops the claim.
Task<WeeklyArenaEventClaimResult> PlayFabBackend::ClaimWeeklyArenaEventReward(std::string eventId) {
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    constexpr const char* kNotStarted = "The player account changed before the Arena reward claim started";
    if (!IsCurrentAccountOperation(owner, generation)) co_return FailWeeklyArenaClaim(eventId, kNotStarted);
    // The shared pointer goes on to the reader, which keeps the profile object alive until the
    // answer has been applied.
    const std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
    if (!profile) co_return FailWeeklyArenaClaim(eventId, "No player profile");
    // Uses the claimable window, where the leaderboard and the progress claim use the leaderboard
    // window: the rank reward belongs to an event that has ended.
    if (eventId.empty()) eventId = WeeklyArenaEventSchedule::ClaimableWindow(Clock::UtcNow()).eventId;
    if (!IsCurrentAccountOperation(owner, generation)) co_return FailWeeklyArenaClaim(eventId, kNotStarted);
    // If the schedule gives no id either, the server receives null.
    auto call = request_frame::CallCloudScript(
        "ClaimWeeklyArenaEventReward",
        Json::Object({{"eventId", EventIdOrNull(eventId)}, {"appVersion", Device::AppVersion()}}), true);
    co_return co_await WithLadderTimeout(ReadWeeklyArenaClaim(std::move(call), owner, generation, profile, eventId),
                                         FailWeeklyArenaClaim(eventId, "Arena reward claim timed out. Please retry."),
                                         "ClaimWeeklyArenaEventReward");
}

// Applies the answer to a rank reward claim. The order matters: account check, then the trusted
// profile, then the claimed id, which would otherwise be open to being overwritten by the profile.
Task<WeeklyArenaEventClaimResult> PlayFabBackend::ReadWeeklyArenaClaim(Task<DirectCloudOutcome> call, std::string owner,
                                                                       int64_t generation,
                                                                       std::shared_ptr<PlayerProfile> profile,
                                                                       std::string requestedId) {
    const DirectCloudOutcome outcome = co_await call;
    if (!IsCurrentAccountOperation(owner, generation)) {
        co_return FailWeeklyArenaClaim(requestedId,
                                       "The player account changed while the Arena reward was being claimed");
    }
    std::string failure;
    std::optional<WeeklyArenaEventClaimResult> claim =
        ReadRecord<WeeklyArenaEventClaimResult>(outcome, "ClaimWeeklyArenaEventReward", failure);
    if (!claim) co_return FailWeeklyArenaClaim(requestedId, failure);
    // A refusal goes back with the server's own message and leaves the profile alone.
    if (!claim->success) co_return *claim;
    if (claim->trustedProfile && claim->trustedProfile->success)
        ApplyTrustedProfile(*profile, *claim->trustedProfile, true);
    // The server's event id counts; the requested one stands in when the answer has none.
    const std::string claimedId = claim->eventId.empty() ? requestedId : claim->eventId;
    // The grant is tracked when the server both confirms the claim and sends the reward, so a
    // repeated claim without one is not counted again.
    if (claim->claimed && claim->reward) {
        profile->weeklyArenaEventLastClaimedId = claimedId;
        WeeklyArenaEventRewardTiers::TrackServerGrant(*profile, *claim->reward);
    } else if (claim->errorMessage == "Already claimed") {
        // Recognised by the exact text, so a change of wording on the server would stop this
        // branch from matching. It records the event as claimed but tracks no grant.
        profile->weeklyArenaEventLastClaimedId = claimedId;
    }
    co_return *claim;
}

// Follows the same path as the rank reward claim, with two differences: the wait for upgrades is
// skipped while progress claims are pending, and failures made here can be retried.
Task<WeeklyArenaProgressClaimResult> PlayFabBackend::ClaimWeeklyArenaProgressRewards(std::string eventId) {
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    // The outbox sends its own progress claims through here, and must not wait for itself.
    if (!OptimisticClaimCoordinator::HasPendingWeeklyArenaProgressClaims())
        co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    constexpr const char* kNotStarted = "The player account changed before the Arena progress claim started";
    // Needed even when the wait was skipped, because the code after it relies on the captured
    // account still being current.
    if (!IsCurrentAccountOperation(owner, generation)) co_return FailWeeklyArenaProgressClaim(eventId, kNotStarted);
    const std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
    if (!profile) co_return FailWeeklyArenaProgressClaim(eventId, "No player profile");
    // Milestones belong to the event of the leaderboard window, so an empty id is not filled from
    // the claimable window here.
    if (eventId.empty()) eventId = WeeklyArenaEventSchedule::LeaderboardWindow(Clock::UtcNow()).eventId;
    if (!IsCurrentAccountOperation(owner, generation)) co_return FailWeeklyArenaProgressClaim(eventId, kNotStarted);
    auto call = request_frame::CallCloudScript("ClaimWeeklyArenaProgressRewards",
                                               Json::Object({{"eventId", EventIdOrNull(eventId)}}), true);
    // A time-out gives a retryable failure, since the claim may still be under way on the server
    // and its answer can still be applied later.
    co_return co_await WithLadderTimeout(
        ReadWeeklyArenaProgressClaim(std::move(call), owner, generation, profile, eventId),
        FailWeeklyArenaProgressClaim(eventId, "Arena progress claim timed out. Please retry."),
        "ClaimWeeklyArenaProgressRewards");
}

// Applies the answer to a progress claim. The profile was looked up before the call and is shared
// with this coroutine, so it stays valid however late the answer comes.
Task<WeeklyArenaProgressClaimResult> PlayFabBackend::ReadWeeklyArenaProgressClaim(
    Task<DirectCloudOutcome> call, std::string owner, int64_t generation, std::shared_ptr<PlayerProfile> profile,
    std::string requestedId) {
    const DirectCloudOutcome outcome = co_await call;
    // Keeps a late answer from writing one account's milestones while another is active.
    if (!IsCurrentAccountOperation(owner, generation)) {
        co_return FailWeeklyArenaProgressClaim(requestedId,
                                               "The player account changed while Arena progress was being claimed");
    }
    std::string failure;
    std::optional<WeeklyArenaProgressClaimResult> claim =
        ReadRecord<WeeklyArenaProgressClaimResult>(outcome, "ClaimWeeklyArenaProgressRewards", failure);
    if (!claim) co_return FailWeeklyArenaProgressClaim(requestedId, failure);
    // The server's refusal keeps its own error code and retryable flag, which
    // FailWeeklyArenaProgressClaim would replace.
    if (!claim->success) co_return *claim;
    // The trusted profile goes first, so that the event fields written below come from the claim's
    // own answer.
    if (claim->trustedProfile && claim->trustedProfile->success)
        ApplyTrustedProfile(*profile, *claim->trustedProfile, true);
    profile->weeklyArenaEventId = claim->eventId.empty() ? requestedId : claim->eventId;
    profile->weeklyArenaEventCompletedBattles = std::max(0, claim->completedBattles);
    // The server's mask replaces the one in the profile, where MirrorStatus would add the pending
    // claims. With 3 in the profile and 7 in the answer, the profile ends at 7; a negative mask
    // becomes 0.
    profile->weeklyArenaEventProgressClaimMask = std::max(0, claim->progressClaimedMask);
    co_return *claim;
}

}  // namespace qv
