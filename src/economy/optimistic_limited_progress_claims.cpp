// The limited progress events' milestone claims: the frozen rewards are shown at once and settled against the
// server's answer, or taken back.
#include <limits>
#include <map>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/records/limited_event_records.h"
#include "economy/energy_manager.h"
#include "economy/optimistic_claim_outbox.h"
#include "events/limited_progress_event_manager.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

using Manager = LimitedProgressEventManager;

// Tags this family's entries in the shared outbox; the pending mask and the entry match both
// filter on it, so that another family's entry with the same id is not picked up.
constexpr const char* kKind = "limited_progress_event";
// One bit per milestone, so 7 goes with the 0x7F masks used below (bits 0 to 6). Changing one
// without the other would let a mask name milestones that the freeze loop does not visit.
constexpr int kMaxMilestones = 7;
// Compared with the entry's attempt count as it stood before the current answer: at 22 a
// mismatched answer is left for another try, at 23 it is rolled back and reported as attempt 24.
constexpr int kAttemptsBeforeQuarantine = 23;
// The limit for errors that are not terminal: with a stored count of 23 the claim is still
// retried, with 24 it is taken back.
constexpr int kAttemptsBeforeGivingUp = 24;

LimitedProgressEventClaimResult LimitedProgressFailure(const LimitedProgressEventStatus* status, int targetMask,
                                                       std::string code, std::string message, bool retryable) {
    LimitedProgressEventClaimResult result;
    if (status) {
        result.eventId = status->eventId;
        result.eventKind = status->eventKind;
    }
    result.targetMask = targetMask;
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    result.retryable = retryable;
    return result;
}

// Accepts a reward only if its type, id and amount already say exactly what the profile gains.
// Hero shard items and unknown types are refused, and one refused reward stops the whole claim
// from being shown early. An item also needs an id, because its count is stored under that id.
bool IsDeterministicLimitedProgressReward(const StarRewardGrant& reward) {
    if (reward.amount <= 0) return false;
    if (reward.type == "Gold" || reward.type == "Gem" || reward.type == "Gems" || reward.type == "Energy") return true;
    return reward.type == "Item" && !reward.id.empty() && !reward.id.starts_with("HeroShard:");
}

// Collects the rewards of the milestones chosen in the mask, in milestone order, or nothing at
// all. With three milestones, mask 0x05 takes indexes 0 and 2, while mask 0x09 fails because index
// 3 does not exist. There is no partial result, since the server settles the mask as one request.
std::optional<std::vector<StarRewardGrant>> TryFreezeLimitedProgressRewards(const LimitedProgressEventStatus& status,
                                                                            int targetMask) {
    const int count = static_cast<int>(status.milestones.size());
    if (count == 0 || count > kMaxMilestones) return std::nullopt;
    std::vector<StarRewardGrant> frozen;
    for (int index = 0; index < kMaxMilestones; ++index) {
        // The shift binds tighter than the and, so this tests bit number index: 0x05 shifted by 2
        // is 1, which selects milestone 2.
        if ((targetMask >> index & 1) == 0) continue;
        if (index >= count || status.milestones[index].rewards.empty()) return std::nullopt;
        for (const StarRewardGrant& reward : status.milestones[index].rewards) {
            if (!IsDeterministicLimitedProgressReward(reward)) return std::nullopt;
            frozen.push_back(reward);
        }
    }
    // Reached with nothing collected when the mask has none of its low seven bits set.
    if (frozen.empty()) return std::nullopt;
    return frozen;
}

// Adds the rewards to the profile, or takes them back when reverse is set. All totals and limits
// are worked out before the first write, so a false return leaves the profile as it was. Keep any
// new check above the writes, or a failure could leave half a reward behind.
bool TryApplyLimitedProgressRewards(PlayerProfile* profile, const std::vector<StarRewardGrant>& rewards, bool reverse) {
    if (!profile || rewards.empty()) return false;
    int64_t gold = 0, gems = 0, energy = 0;
    // Summed per item id, so that two grants of one item are held against the limit together and
    // not one by one.
    std::map<std::string, int64_t> items;
    constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    for (const StarRewardGrant& reward : rewards) {
        if (!IsDeterministicLimitedProgressReward(reward)) return false;
        // A reference to the running total that this reward belongs to; its address is compared
        // below to recognise energy.
        int64_t& total = reward.type == "Gold"                           ? gold
                         : reward.type == "Gem" || reward.type == "Gems" ? gems
                         : reward.type == "Energy"                       ? energy
                                                                         : items[reward.id];
        // The amount is known to be positive here, so the subtraction cannot overflow, whereas
        // adding first and testing afterwards could.
        if (total > kMax64 - reward.amount) return false;
        total += reward.amount;
        // Energy and item counts are written back as int, so their totals must fit 32 bits. Two
        // energy grants of 1,500,000,000 add up to 3,000,000,000, above 2,147,483,647, and are
        // refused. Gold and gems have just the 64-bit limit.
        if ((&total == &energy || reward.type == "Item") && total > kMax32) return false;
    }
    // Only adding needs room above the present balance. Taking back lowers the values and stops at
    // zero, so it skips these checks.
    if (!reverse) {
        if (profile->gold > kMax64 - gold || profile->gems > kMax64 - gems ||
            int64_t{profile->energy} + energy > kMax32)
            return false;
        for (const auto& [id, total] : items) {
            if (int64_t{profile->GetItemCount(id)} + total > kMax32) return false;
        }
    }
    // Taking back stops at zero because the player may have spent part of the reward meanwhile:
    // with 500 gold granted and 300 left, the result is 0, not -200.
    const auto change = [reverse](int64_t value, int64_t total) {
        return reverse ? std::max<int64_t>(0, value - total) : value + total;
    };
    profile->gold = change(profile->gold, gold);
    profile->gems = change(profile->gems, gems);
    profile->energy = static_cast<int>(change(profile->energy, energy));
    for (const auto& [id, total] : items)
        profile->SetItemCount(id, static_cast<int>(change(profile->GetItemCount(id), total)));
    // Sent after the write, so that whoever reacts to it reads the new energy value.
    if (energy > 0) EnergyManager::NotifyAuthoritativeChanged();
    return true;
}

// Tells whether a queued entry is the same claim as the one now asked for. The request id holds
// just the event id and the mask, so the event kind or the rewards can differ under an equal id,
// and they are compared here.
bool LimitedProgressEntryMatches(const ClaimEntry& entry, const std::string& eventId, const std::string& eventKind,
                                 int targetMask, const std::vector<StarRewardGrant>& frozen) {
    return entry.kind == kKind && entry.id == eventId && entry.eventKind == eventKind &&
           entry.targetMask == targetMask && LimitedProgressRewardMultisetMatches(entry.frozenRewards, frozen);
}

// Builds the answer that is returned before the server has replied: the caller's status with the
// chosen milestones moved from claimable to claimed.
LimitedProgressEventClaimResult BuildProjectedLimitedProgressResult(const LimitedProgressEventStatus& status,
                                                                    const ClaimEntry& entry) {
    LimitedProgressEventClaimResult result;
    // Copies just the status part of the result; the claim's own fields are filled in below.
    static_cast<LimitedProgressEventStatus&>(result) = status;
    result.errorCode.clear();
    result.errorMessage.clear();
    result.success = result.claimed = true;
    result.requestId = entry.requestId;
    result.targetMask = entry.targetMask;
    // With claimable 0x07, claimed 0x08 and target 0x05, claimable becomes 0x02 and claimed
    // becomes 0x0D.
    result.claimableMask = status.claimableMask & ~entry.targetMask;
    result.claimedMask = (status.claimedMask | entry.targetMask) & 0x7F;
    result.rewards = entry.frozenRewards;
    return result;
}

// Takes a shown reward back and reports it. The balance changes only if the entry is marked as
// applied and its owner is still the current player, but the manager is notified and the event
// tracked in either case. The refresh named in the tracked data is not requested here: each caller
// does that after this returns.
void RollBackLimitedProgressProjection(GameServices* services, ClaimEntry& entry, const std::string& ownerId,
                                       std::string_view reason, const std::string& message) {
    bool mutated = false;
    if (services) {
        const std::shared_ptr<PlayerProfile> profile = services->CurrentPlayer();
        if (entry.projectionApplied && profile && CurrentOwnerId() == ownerId && profile->playerId == ownerId) {
            mutated = TryApplyLimitedProgressRewards(profile.get(), entry.frozenRewards, true);
            // Cleared along with the deduction, so that a second rollback of this entry cannot
            // deduct the reward again.
            entry.projectionApplied = false;
        }
    }
    Manager::NotifyInstantProjectionRejected(ownerId, entry.id, entry.targetMask,
                                             OrElse(message, "Event reward could not be verified"));
    AnalyticsTracker::Track("reward_projection_rollback", {{"request_id", entry.requestId},
                                                           {"kind", kKind},
                                                           {"reason", reason},
                                                           {"canonical_balance_mutated", mutated},
                                                           {"authoritative_refresh_requested", true}});
}

// Checks that the answer belongs to this request before its success flag or error code is acted
// on. The rewards are compared separately, because a reward difference is handled at once while a
// wrong envelope is first retried.
bool LimitedProgressResponseEnvelopeMatches(const ClaimEntry& entry, const LimitedProgressEventClaimResult& answer) {
    return answer.requestId == entry.requestId && answer.eventId == entry.id && answer.eventKind == entry.eventKind &&
           answer.targetMask == entry.targetMask;
}

// Codes that end the claim on the first answer. Any other code counts as possibly passing and is
// retried up to the limit.
bool IsTerminalLimitedProgressError(const std::string& code) {
    static constexpr std::string_view kCodes[] = {"invalid_request", "request_mismatch", "event_inactive",
                                                  "reward_not_claimable", "schema_mismatch"};
    return std::ranges::find(kCodes, code) != std::end(kCodes);
}

}  // namespace

// Combines the masks of the event's queued claims, whether or not their rewards are shown yet:
// entries with 0x01 and 0x04 give 0x05. An owner who is not the current one gets 0, so one
// account's claims do not show up under another.
int GetPendingLimitedProgressEventMask(std::string_view ownerId, std::string_view eventId) {
    if (ownerId.empty() || eventId.empty() || CurrentOwnerId() != ownerId) return 0;
    EnsureLoaded();
    int mask = 0;
    if (!State().outbox) return 0;
    for (const std::shared_ptr<ClaimEntry>& entry : State().outbox->entries) {
        if (entry && entry->kind == kKind && entry->id == eventId) mask |= entry->targetMask;
    }
    return mask;
}

// Runs in a fixed order: check, freeze, journal, change the profile, mark the entry, then drain.
// Journalling comes before the profile change so that a reward is not shown without a saved record
// from which it can be settled or taken back.
LimitedProgressEventClaimResult ClaimLimitedProgressEventInstant(const LimitedProgressEventStatus& status,
                                                                 int targetMask, int64_t revision) {
    GameServices* services = GameServices::Instance();
    const std::shared_ptr<IBackendService> backend = services ? services->Backend() : nullptr;
    const std::shared_ptr<PlayerProfile> profile = services ? services->CurrentPlayer() : nullptr;
    const std::string playerId = backend ? backend->PlayerId() : "";
    // The last test requires the mask to be a subset of what is claimable: target 0x05 against
    // claimable 0x03 leaves 0x04 and is refused.
    if (!status.success || !IsServerBackend() || !profile || playerId.empty() || profile->playerId != playerId ||
        status.eventId.empty() || status.eventKind.empty() || !(status.isActive || status.isClaimWindow) ||
        targetMask < 1 || targetMask > 0x7F || (targetMask & ~status.claimableMask) != 0) {
        return LimitedProgressFailure(&status, targetMask, "reward_not_claimable", "Event reward is not claimable",
                                      false);
    }
    if (!Manager::IsTrustedClaimContextCurrent(playerId, status.eventId, revision)) {
        return LimitedProgressFailure(&status, targetMask, "status_stale", "Event status changed. Please retry.", true);
    }
    const std::optional<std::vector<StarRewardGrant>> frozen = TryFreezeLimitedProgressRewards(status, targetMask);
    if (!frozen)
        return LimitedProgressFailure(&status, targetMask, "reward_contract_invalid", "Event reward is unavailable",
                                      false);
    // The same event and mask give the same id, so a repeated tap finds the queued entry instead
    // of adding a second one. Event "spring" with mask 0x1F gives "lpe_spring_1F".
    const std::string requestId = fmt::format("lpe_{}_{:X}", status.eventId, targetMask);
    if (IsKnownRejected(requestId)) {
        State().rejectionNeedsRefresh = true;
        RequestTrustedRefresh();
        return LimitedProgressFailure(&status, targetMask, "claim_rejected", "Event reward state is refreshing", false);
    }
    EnsureLoaded();
    std::shared_ptr<ClaimEntry> entry = FindEntry(requestId);
    // Remembers whether this call created the entry. If the reward cannot be applied later, only
    // an entry made here is removed; an older one may already have been sent to the server.
    const bool appended = !entry;
    // The queued entry is kept as it is, not overwritten, because its frozen rewards are what its
    // own settlement is compared with.
    if (entry && !LimitedProgressEntryMatches(*entry, status.eventId, status.eventKind, targetMask, *frozen)) {
        RequestTrustedRefresh();
        DrainAsync();
        return LimitedProgressFailure(&status, targetMask, "request_mismatch", "Event reward state is refreshing",
                                      true);
    }
    if (!entry) {
        Enqueue(ClaimEntry{.kind = kKind,
                           .requestId = requestId,
                           .id = status.eventId,
                           .eventKind = status.eventKind,
                           .targetMask = targetMask,
                           .frozenRewards = *frozen});
        // If the journal cannot be written, the entry is dropped from memory and the outbox saved
        // again, so that the failed claim is not sent later. The profile is still untouched here.
        if (!SaveOutbox()) {
            RemoveEntries(requestId);
            SaveOutbox();
            return LimitedProgressFailure(&status, targetMask, "local_journal_unavailable",
                                          "Could not safely queue the reward. Please try again.", true);
        }
        entry = FindEntry(requestId);
    }
    // The claim context is checked a second time, just before the profile changes. On failure the
    // entry stays queued and unmarked, so a later rollback would deduct nothing for it.
    if (!entry || !Manager::IsTrustedClaimContextCurrent(playerId, status.eventId, revision)) {
        DrainAsync();
        return LimitedProgressFailure(&status, targetMask, "status_stale", "Event status changed. Please retry.", true);
    }
    // Stops a repeated call from paying the same reward twice. An entry that is queued but not yet
    // shown goes on to the next step.
    if (entry->projectionApplied) {
        return LimitedProgressFailure(&status, targetMask, "claim_in_progress", "Event reward is already being claimed",
                                      true);
    }
    if (!TryApplyLimitedProgressRewards(profile.get(), *frozen, false)) {
        if (appended) {
            RemoveEntries(requestId);
            SaveOutbox();
        }
        return LimitedProgressFailure(&status, targetMask, "projection_failed",
                                      "Event reward could not be shown safely", true);
    }
    // Must follow the successful change and precede the drain: settlement takes a reward back only
    // from a marked entry.
    MarkProjectionApplied(requestId);
    DrainAsync();
    return BuildProjectedLimitedProgressResult(status, *entry);
}

// Sends one queued claim and acts on the answer. True means that the claim is finished, confirmed
// or taken back; false means that it should be tried again. The entry and owner id are taken by
// value, so they stay alive while the coroutine is suspended.
Task<bool> SettleLimitedProgressEventAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                           std::string ownerId) {
    LimitedProgressEventClaimResult answer;
    try {
        // Every attempt sends the entry's own request id, which lets the server answer a repeat as
        // already processed.
        answer = co_await services->Backend()->ClaimLimitedProgressEventRewards(entry->id, entry->targetMask,
                                                                                entry->requestId);
    } catch (const std::exception& fault) {
        if (State().accountGeneration == generation && CurrentOwnerId() == ownerId) {
            Log::Warning("[OptimisticClaim] Limited Event settle threw (will retry): {}", fault.what());
        }
        co_return false;
    }
    // Read after the await, since the player may have switched accounts while the request was
    // running. If anything differs, the answer is dropped without touching the profile or the
    // entry.
    const std::shared_ptr<PlayerProfile> profile = services->CurrentPlayer();
    if (State().accountGeneration != generation || CurrentOwnerId() != ownerId ||
        GameServices::Instance() != services || !profile || profile->playerId != ownerId) {
        co_return false;
    }
    const int attempts = entry->attempts;
    if (!LimitedProgressResponseEnvelopeMatches(*entry, answer)) {
        AnalyticsTracker::Track("optimistic_claim_settlement", {{"request_id", entry->requestId},
                                                                {"kind", kKind},
                                                                {"event_id", entry->id},
                                                                {"phase", "response_mismatch"},
                                                                {"committed", false},
                                                                {"quarantined", attempts >= kAttemptsBeforeQuarantine},
                                                                {"attempts", attempts + 1}});
        if (attempts < kAttemptsBeforeQuarantine) co_return false;
        RememberRejection(entry->requestId, answer.success ? std::string_view() : answer.errorCode);
        State().rejectionNeedsRefresh = true;
        RollBackLimitedProgressProjection(services, *entry, ownerId, "response_mismatch",
                                          "Event reward response could not be verified");
        RequestTrustedRefresh();
        co_return true;
    }
    // The frozen rewards match the answer, so this branch adds nothing to the balance itself and
    // just passes the confirmed status on.
    if (answer.success && answer.claimed &&
        LimitedProgressRewardMultisetMatches(entry->frozenRewards, answer.rewards)) {
        Manager::ApplyConfirmedClaimStatus(ownerId, answer);
        // A repeat of a claim that the server had already processed is not counted as a new one;
        // the settlement event below is tracked either way, as recovered.
        if (!answer.alreadyProcessed) {
            AnalyticsTracker::Track("limited_progress_event_claimed", {{"event_id", entry->id},
                                                                       {"event_kind", entry->eventKind},
                                                                       {"claim_mask", entry->targetMask},
                                                                       {"already_processed", false}});
        }
        AnalyticsTracker::Track("optimistic_claim_settlement",
                                {{"request_id", entry->requestId},
                                 {"kind", kKind},
                                 {"event_id", entry->id},
                                 {"phase", answer.alreadyProcessed ? "recovered" : "committed"},
                                 {"committed", true},
                                 {"already_processed", answer.alreadyProcessed},
                                 {"reward_contract_match", true},
                                 {"attempts", attempts + 1}});
        co_return true;
    }
    // The server reports success but without the claimed flag or with other rewards. The shown
    // rewards are taken back on the first such answer, with no retries, and the refresh is asked
    // for the real state.
    if (answer.success) {
        RememberRejection(entry->requestId);
        State().rejectionNeedsRefresh = true;
        RollBackLimitedProgressProjection(services, *entry, ownerId, "reward_contract_changed",
                                          "Event rewards changed while the claim was settling");
        RequestTrustedRefresh();
        AnalyticsTracker::Track("optimistic_claim_settlement", {{"request_id", entry->requestId},
                                                                {"kind", kKind},
                                                                {"event_id", entry->id},
                                                                {"phase", "reward_mismatch"},
                                                                {"committed", true},
                                                                {"reward_contract_match", false},
                                                                {"attempts", attempts + 1}});
        co_return true;
    }
    const bool terminal = IsTerminalLimitedProgressError(answer.errorCode);
    if (!terminal && attempts < kAttemptsBeforeGivingUp) co_return false;
    // Just a definite refusal is remembered. Giving up after too many tries does not mark the
    // request id as rejected.
    if (terminal) RememberRejection(entry->requestId);
    const std::string code = OrElse(answer.errorCode, "limited_event_rejected");
    RollBackLimitedProgressProjection(services, *entry, ownerId, code, answer.errorMessage);
    RequestTrustedRefresh();
    Log::Warning("[OptimisticClaim] Server rejected {}: {}{}", entry->requestId, code,
                 terminal ? "" : fmt::format(" (gave up after {} attempts)", attempts));
    AnalyticsTracker::Track("optimistic_claim_rejected", {{"request_id", entry->requestId},
                                                          {"kind", kKind},
                                                          {"event_id", entry->id},
                                                          {"error_code", code},
                                                          {"attempts", attempts},
                                                          {"gave_up", !terminal}});
    co_return true;
}

}  // namespace qv::OptimisticClaimCoordinator
