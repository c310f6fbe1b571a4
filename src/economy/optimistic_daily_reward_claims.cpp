// The daily login reward family of the claim outbox: today's reward of a track is journalled, shown at once and
// settled with the server, which confirms it or has it taken back.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "economy/optimistic_claim_outbox.h"
#include "progression/daily_reward_manager.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

constexpr const char* kLogTag = "[OptimisticClaim] ";

// The day is kept in the entry's tier and the track in its id. The request id is left out because
// the caller has already found the entry by it.
bool DailyProjectionMatchesEntry(const ClaimEntry& entry, const DailyRewardProjection& projection) {
    return entry.kind == "daily_reward" && entry.id == projection.track && entry.tier == projection.day &&
           entry.previousClaimedDay == projection.previousClaimedDay && entry.claimDay == projection.claimDay &&
           entry.rewardType == projection.rewardType && entry.rewardKey == projection.rewardKey &&
           entry.rewardAmount == projection.rewardAmount;
}

// Reverses the field mapping used when the claim is journalled, so the two must change together. A
// rollback thereby takes back the values that were shown, not those a later profile would give.
DailyRewardProjection ProjectionOf(const ClaimEntry& entry) {
    return {.requestId = entry.requestId,
            .track = entry.id,
            .claimDay = entry.claimDay,
            .day = entry.tier,
            .previousClaimedDay = entry.previousClaimedDay,
            .rewardType = entry.rewardType,
            .rewardKey = entry.rewardKey,
            .rewardAmount = entry.rewardAmount};
}

// Codes outside this list are retried until the attempt limit.
bool IsTerminalDailyRewardError(std::string_view code) {
    return code == "invalid_request" || code == "request_mismatch" || code == "claim_day_expired" ||
           code == "daily_rewards_first_day" || code == "already_claimed";
}

}  // namespace

// Returns true only when the reward has been put on the profile. The settled outcome arrives later
// through SettleDailyRewardAsync.
bool ClaimDailyRewardInstant(PlayerProfile& profile, bool shortTrack) {
    GameServices* services = GameServices::Instance();
    // The profile must be the live object of the current player, as the projection is written
    // straight into it.
    if (!services || !services->Backend() || !IsServerBackend() || services->CurrentPlayer().get() != &profile)
        return false;
    const std::string owner = CurrentOwnerId();
    if (owner.empty() || owner != profile.playerId) return false;
    DailyRewardProjection projection;
    if (!DailyRewardManager::TryBuildInstantProjection(profile, shortTrack, projection)) return false;
    if (IsKnownRejected(projection.requestId)) {
        State().rejectionNeedsRefresh = true;
        services->RequestTrustedProfileRefreshAfterProgression();
        return false;
    }
    EnsureLoaded();
    if (const std::shared_ptr<ClaimEntry> entry = FindEntry(projection.requestId)) {
        // The same claim was journalled with another day, reward or amount than the profile now
        // suggests. Neither version is shown; the refresh and the drain let the server settle
        // which one holds.
        if (!DailyProjectionMatchesEntry(*entry, projection)) {
            RequestTrustedRefresh();
            (void)DrainAsync();
            return false;
        }
        // The claim is already in the journal, so the reward is only shown again and no second
        // entry is added.
        if (!DailyRewardManager::ApplyInstantProjection(profile, projection)) return false;
        entry->projectionApplied = true;
        (void)DrainAsync();
        return true;
    }
    // Journalled before the profile is touched, so that a reward on display has an entry which can
    // confirm it or take it back.
    Append({.kind = "daily_reward",
            .tier = projection.day,
            .requestId = projection.requestId,
            .id = projection.track,
            .claimDay = projection.claimDay,
            .previousClaimedDay = projection.previousClaimedDay,
            .rewardType = projection.rewardType,
            .rewardKey = projection.rewardKey,
            .rewardAmount = projection.rewardAmount});
    // The order of the two conditions matters: the projection is tried only after the outbox has
    // been saved.
    if (SaveOutbox() && DailyRewardManager::ApplyInstantProjection(profile, projection)) {
        MarkProjectionApplied(projection.requestId);
        (void)DrainAsync();
        return true;
    }
    // Reached when either the save or the projection failed. The entry is withdrawn, so a reward
    // that was not shown is not claimed behind the player's back. The market gift differs here: it
    // keeps its entry when the projection fails.
    RemoveEntries(projection.requestId);
    (void)SaveOutbox();
    return false;
}

namespace {

// Run after the wait for the server. The handlers that follow use the current player without a
// null check and rely on this one.
bool IsCurrent(GameServices* services, int generation, const std::string& owner) {
    return State().accountGeneration == generation && CurrentOwnerId() == owner &&
           services == GameServices::Instance() && services && services->CurrentPlayer() &&
           services->CurrentPlayer()->playerId == owner;
}

// The claim marker is restored where the claim did not go through, as after a refusal or an answer
// to another request. It is left set where the server says that the day is claimed, so only the
// reward is withdrawn.
void RollBackDailyProjection(GameServices* services, ClaimEntry& entry, const std::string& owner,
                             bool restoreClaimMarker, std::string_view reason) {
    // An entry that was never shown has nothing to take back, and no rollback event is sent for
    // it.
    if (!services || !entry.projectionApplied || !services->CurrentPlayer()) return;
    PlayerProfile& profile = *services->CurrentPlayer();
    if (CurrentOwnerId() != owner || profile.playerId != owner) return;
    DailyRewardManager::RollBackInstantProjection(profile, ProjectionOf(entry), restoreClaimMarker);
    // Makes a second rollback of the same entry do nothing.
    entry.projectionApplied = false;
    AnalyticsTracker::Track("reward_projection_rollback", {{"request_id", entry.requestId},
                                                           {"kind", "daily_reward"},
                                                           {"reason", std::string(reason)},
                                                           {"canonical_balance_mutated", true}});
}

bool OnSuccess(GameServices* services, ClaimEntry& entry, const std::string& owner,
               const DailyRewardClaimRequest& request, const DailyRewardClaimResult& answer) {
    // The answer must repeat the id, track and claim day that were sent before its reward is
    // considered.
    const bool envelope =
        answer.requestId == request.requestId && answer.track == request.track && answer.claimDay == request.claimDay;
    if (!envelope) {
        // With 22 stored attempts the claim stays pending, with 23 it is closed and the reward
        // taken back.
        if (entry.attempts < 23) return false;
        RollBackDailyProjection(services, entry, owner, true, "response_mismatch");
        State().dailyRewardStateRefreshPending = true;
        RequestTrustedRefresh();
        Log::Warning("{}Daily reward response envelope mismatch; quarantining projection.", kLogTag);
        return true;
    }
    const bool contract = answer.claimedDay == entry.tier && answer.rewardType == entry.rewardType &&
                          answer.rewardKey == entry.rewardKey && answer.rewardAmount == entry.rewardAmount;
    // The server did claim the day but granted something else. The shown reward is removed, the
    // day stays claimed, and the refresh fetches the real balance. The code then goes on, so the
    // claim still counts as committed.
    if (!contract) {
        RollBackDailyProjection(services, entry, owner, false, "reward_contract_changed");
        RequestTrustedRefresh();
    }
    State().dailyRewardStateRefreshPending = true;
    // Reports the reward named by the server, not the journalled one, and skips a repeated answer
    // so that it is not counted twice.
    if (!answer.alreadyProcessed) DailyRewardManager::TrackServerReward(*services->CurrentPlayer(), answer);
    AnalyticsTracker::Track("optimistic_claim_settlement",
                            {{"request_id", entry.requestId},
                             {"kind", "daily_reward"},
                             {"track", entry.id},
                             {"phase", answer.alreadyProcessed ? "recovered" : "committed"},
                             {"committed", true},
                             {"already_processed", answer.alreadyProcessed},
                             {"reward_contract_match", contract},
                             {"attempts", entry.attempts + 1}});
    return true;
}

bool OnFailure(GameServices* services, ClaimEntry& entry, const std::string& owner,
               const DailyRewardClaimResult& answer) {
    const std::string& code = answer.errorCode;
    // Handled before the other final codes because the day really is claimed. The marker therefore
    // stays, the shown reward goes, and the id is not remembered as rejected.
    if (code == "already_claimed") {
        RollBackDailyProjection(services, entry, owner, false, "already_claimed");
        State().dailyRewardStateRefreshPending = true;
        RequestTrustedRefresh();
        return true;
    }
    const bool terminal = IsTerminalDailyRewardError(code);
    const bool gaveUp = !terminal && entry.attempts >= MaxAttemptsBeforeGiveUp;
    if (!terminal && !gaveUp) return false;
    // The day was not claimed, so the marker goes back to its earlier state together with the
    // reward.
    RollBackDailyProjection(services, entry, owner, true, code.empty() ? "daily_reward_rejected" : code);
    State().dailyRewardStateRefreshPending = true;
    if (terminal) {
        // This one code is final for the present attempt but not remembered, so the same request
        // id is not blocked when the player claims again.
        if (code != "daily_rewards_first_day") RememberRejection(entry.requestId, code);
        State().rejectionNeedsRefresh = true;
    }
    RequestTrustedRefresh();
    Log::Warning("{}Server rejected {}: {}{}", kLogTag, entry.requestId, code,
                 gaveUp ? fmt::format(" (gave up after {} attempts)", entry.attempts) : "");
    AnalyticsTracker::Track("optimistic_claim_rejected", {{"request_id", entry.requestId},
                                                          {"kind", "daily_reward"},
                                                          {"track", entry.id},
                                                          {"error_code", code},
                                                          {"attempts", entry.attempts},
                                                          {"gave_up", gaveUp}});
    return true;
}

}  // namespace

// True closes the entry, false leaves it for another attempt.
Task<bool> SettleDailyRewardAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                  std::string ownerId) {
    if (!services || !services->Backend()) co_return false;
    // Only the id, track and claim day are sent. The reward is the server's to name, and OnSuccess
    // compares it with the journalled one.
    const DailyRewardClaimRequest request{
        .requestId = entry->requestId, .track = entry->id, .claimDay = entry->claimDay};
    const std::shared_ptr<IBackendService> backend = services->Backend();
    DailyRewardClaimResult answer;
    try {
        answer = co_await backend->ClaimDailyReward(request);
    } catch (const std::exception& fault) {
        if (State().accountGeneration == generation && CurrentOwnerId() == ownerId)
            Log::Warning("{}Daily reward settle threw (will retry): {}", kLogTag, fault.what());
        // The server may have processed the claim before the fault. The retry uses the same id and
        // may be answered as already processed.
        co_return false;
    }
    // An answer that arrives after the account changed is ignored and the entry left unsettled.
    if (!IsCurrent(services, generation, ownerId)) co_return false;
    if (answer.success) co_return OnSuccess(services, *entry, ownerId, request, answer);
    co_return OnFailure(services, *entry, ownerId, answer);
}

}  // namespace qv::OptimisticClaimCoordinator
