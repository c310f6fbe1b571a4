// The weekly and limited events, answered by the device's own boards.
#include "app/game_services.h"
#include "backend/offline/events/local_weekly_arena_event_stats.h"
#include "backend/offline/events/local_weekly_score_event_stats.h"
#include "backend/offline/local_limited_progress_event_state.h"
#include "backend/offline/local_mock_backend.h"

namespace qv {
namespace {

// Answers the weekly boss, relic and arena events and the limited progress event on the device.
// The weekly methods fetch the active player on each call, hand it to a static stats class and
// wrap the answer in a task; status, page and score calls lend a raw pointer, while claims pass
// the shared pointer. The limited event goes by _playerId, and its claim runs in a fixed order:
// claim on the profile, save the profile, commit. AskForRetry turns that claim into a retryable
// failure when the save or the commit fails.
LimitedProgressEventClaimResult AskForRetry(LimitedProgressEventClaimResult claim, std::string message) {
    // The claim came in by value, so the caller's copy keeps its outcome, and the fields not set
    // here go back as they were.
    claim.success = false;
    claim.claimed = false;
    claim.errorCode = "retryable";
    claim.errorMessage = std::move(message);
    return claim;
}

}  // namespace

Task<WeeklyBossEventStatus> LocalMockBackend::GetWeeklyBossEventStatus() {
    return FromResult(LocalWeeklyBossEventStats::GetStatus(GameServices::Player().get()));
}

Task<LadderPage> LocalMockBackend::GetWeeklyBossEventLeaderboard(std::string eventId, int startRank, int count) {
    return FromResult(LocalWeeklyBossEventStats::GetPage(eventId, startRank, count, GameServices::Player().get()));
}

Task<bool> LocalMockBackend::SubmitWeeklyBossEventScore(std::string eventId, int score) {
    return FromResult(LocalWeeklyBossEventStats::Submit(eventId, score, GameServices::Player().get()));
}

Task<WeeklyBossEventClaimResult> LocalMockBackend::ClaimWeeklyBossEventReward(std::string eventId) {
    return FromResult(LocalWeeklyBossEventStats::Claim(eventId, GameServices::Player()));
}

Task<WeeklyRelicEventStatus> LocalMockBackend::GetWeeklyRelicEventStatus() {
    return FromResult(LocalWeeklyRelicEventStats::GetStatus(GameServices::Player().get()));
}

Task<LadderPage> LocalMockBackend::GetWeeklyRelicEventLeaderboard(std::string eventId, int startRank, int count) {
    return FromResult(LocalWeeklyRelicEventStats::GetPage(eventId, startRank, count, GameServices::Player().get()));
}

Task<bool> LocalMockBackend::SubmitWeeklyRelicEventScore(std::string eventId, int score) {
    return FromResult(LocalWeeklyRelicEventStats::Submit(eventId, score, GameServices::Player().get()));
}

Task<WeeklyRelicEventClaimResult> LocalMockBackend::ClaimWeeklyRelicEventReward(std::string eventId) {
    return FromResult(LocalWeeklyRelicEventStats::Claim(eventId, GameServices::Player()));
}

Task<WeeklyArenaEventStatus> LocalMockBackend::GetWeeklyArenaEventStatus() {
    return FromResult(LocalWeeklyArenaEventStats::GetStatus(GameServices::Player().get()));
}

Task<LadderPage> LocalMockBackend::GetWeeklyArenaEventLeaderboard(std::string eventId, int startRank, int count) {
    return FromResult(LocalWeeklyArenaEventStats::GetPage(eventId, startRank, count, GameServices::Player().get()));
}

Task<WeeklyArenaEventClaimResult> LocalMockBackend::ClaimWeeklyArenaEventReward(std::string eventId) {
    return FromResult(LocalWeeklyArenaEventStats::Claim(eventId, GameServices::Player()));
}

Task<WeeklyArenaProgressClaimResult> LocalMockBackend::ClaimWeeklyArenaProgressRewards(std::string eventId) {
    return FromResult(LocalWeeklyArenaEventStats::ClaimProgress(eventId, GameServices::Player()));
}

Task<LimitedProgressEventStatus> LocalMockBackend::GetLimitedProgressEventStatus() {
    return FromResult(LocalLimitedProgressEventState::GetStatus(_playerId));
}

// The milestones count as claimed only once the profile that holds their rewards is on disk.
Task<LimitedProgressEventClaimResult> LocalMockBackend::ClaimLimitedProgressEventRewards(std::string eventId,
                                                                                         int targetMask,
                                                                                         std::string requestId) {
    using State = LocalLimitedProgressEventState;
    // This shared pointer lives in the coroutine's frame, so the same profile stays alive across
    // the wait for the save and serves both calls of Claim.
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const LimitedProgressEventClaimResult claim =
        State::Claim(_playerId, profile.get(), eventId, targetMask, requestId);
    // A refused claim has nothing to save, and without a profile there is nothing to save to, so
    // neither reaches the commit.
    if (!claim.success || !profile) co_return claim;
    // Saving comes before the commit: if the write fails, the milestones are still uncommitted and
    // the player can ask again.
    if (!co_await SavePlayerProfile(profile)) {
        co_return AskForRetry(claim, "Local event reward could not be saved. Please retry.");
    }
    // Only a repeat that is already claimed may stop here. One that is already processed but not
    // yet claimed goes on to the commit.
    if (claim.alreadyProcessed && claim.claimed) co_return claim;
    if (!State::CommitClaim(_playerId, eventId, targetMask, requestId)) {
        co_return AskForRetry(claim, "Local event reward is waiting to be finalized.");
    }
    // Asked again with the same arguments, so that the answer shows the state after the commit.
    LimitedProgressEventClaimResult committed = State::Claim(_playerId, profile.get(), eventId, targetMask, requestId);
    // The second call repeats the request id, so the flag is taken from the first call, which
    // knows whether this request was new.
    committed.alreadyProcessed = claim.alreadyProcessed;
    co_return committed;
}

}  // namespace qv
