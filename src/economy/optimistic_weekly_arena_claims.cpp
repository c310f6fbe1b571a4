// The arena clash's participation milestones as instant claims: frozen from the trusted status, shown at once, and
// confirmed exactly by the server's answer or taken back.
#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "economy/optimistic_claim_outbox.h"
#include "events/rules/weekly_arena_progress_projection.h"
#include "events/weekly_arena_event_manager.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

namespace Projection = WeeklyArenaProgressInstantClaimProjection;
using Manager = WeeklyArenaEventManager;

// Claims arena progress rewards optimistically: the rewards are frozen into a projection,
// journaled in the outbox, put on the profile, and later settled against the server's answer.
// ClaimWeeklyArenaProgressInstant does the first half and ends by starting the drain;
// SettleWeeklyArenaProgressAsync does the second for one journaled entry, answering true when the
// entry is finished and false when it must be tried again. Both halves share the outbox entry,
// whose projectionApplied flag tells whether there is anything on the profile to take back.
// Journaling must come before showing, and each half checks that the account is still the same
// before it touches the profile.
constexpr const char* kKind = "weekly_arena_progress";
constexpr const char* kUnverified = "Arena progress reward could not be verified.";
// Compared with the attempts already counted before the current one. An entry with 22 is tried
// again; one with 23 is given up, and the log then speaks of 24 attempts.
constexpr int kAttemptsBeforeGivingUp = 23;

WeeklyArenaProgressClaimResult WeeklyArenaProgressFailure(const std::string& eventId, std::string code,
                                                          std::string message, bool retryable) {
    WeeklyArenaProgressClaimResult result;
    result.eventId = eventId;
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    result.retryable = retryable;
    return result;
}

// Empty when the entry carries no projection or its JSON does not yield one. Callers treat both as
// a journal that cannot be verified.
std::optional<WeeklyArenaProgressProjection> ProjectionOf(const ClaimEntry& entry) {
    return entry.weeklyArenaProgressProjection.HasValue()
               ? FromJson<WeeklyArenaProgressProjection>(entry.weeklyArenaProgressProjection)
               : std::nullopt;
}

// Looks for an arena claim of whatever event or owner, so one waiting claim holds back every
// other. Null slots in the outbox are skipped.
std::shared_ptr<ClaimEntry> FirstArenaEntry() {
    EnsureLoaded();
    if (!State().outbox) return nullptr;
    for (const std::shared_ptr<ClaimEntry>& entry : State().outbox->entries) {
        if (entry && entry->kind == kKind) return entry;
    }
    return nullptr;
}

// Rewards without energy leave the energy display alone.
void NotifyEnergy(const WeeklyArenaProgressProjection& projection) {
    if (Projection::ContainsEnergy(projection)) EnergyManager::NotifyAuthoritativeChanged();
}

void TrackWeeklyArenaProgressSettlement(const ClaimEntry* entry,
                                        const std::optional<WeeklyArenaProgressProjection>& projection,
                                        std::string_view phase, bool committed, bool contractMatch, bool quarantined) {
    AnalyticsTracker::Track("optimistic_claim_settlement",
                            {{"request_id", entry ? entry->requestId : ""},
                             {"kind", kKind},
                             {"event_id", projection ? projection->eventId : ""},
                             {"target_mask", projection ? projection->targetClaimedMask : 0},
                             {"phase", phase},
                             {"committed", committed},
                             {"reward_contract_match", contractMatch},
                             {"quarantined", quarantined},
                             {"attempts", entry ? entry->attempts + 1 : 0}});
}

void TrackConfirmed(const PlayerProfile& profile, const WeeklyArenaProgressProjection& projection) {
    // Income is recorded only if the profile still holds what was projected; otherwise the
    // balances sent along would not include these rewards.
    if (!Projection::ProfileOwnsProjection(profile, projection)) return;
    constexpr const char* kSource = "weekly_arena_progress";
    // Names just the milestones that this claim added. With prior mask 0x3 and target mask 0xF,
    // 0xF & ~0x3 is 0xC, and the context reads "mask_C".
    const std::string context = fmt::format("mask_{:X}", projection.targetClaimedMask & ~projection.priorClaimedMask);
    for (const StarRewardGrant& reward : projection.rewards) {
        // Empty or negative rewards are left out of the analytics altogether.
        if (reward.amount <= 0) continue;
        if (reward.type == "Gold") AnalyticsTracker::TrackCurrencyEarned("gold", reward.amount, kSource, profile.gold);
        if (reward.type == "Gems") AnalyticsTracker::TrackCurrencyEarned("gems", reward.amount, kSource, profile.gems);
        if (reward.type == "Energy") {
            AnalyticsTracker::TrackCurrencyEarned("energy", reward.amount, kSource, profile.energy);
        }
        if (reward.type == "Item") AnalyticsTracker::TrackItemEarned(reward.id, reward.amount, kSource);
        AnalyticsTracker::TrackRewardClaimed(kSource, reward.type, reward.id, reward.amount, context);
    }
}

// Takes the rewards off only when this entry had put them on and its owner is still the current
// player. In any other case the flag is just cleared, so another player's balances are not
// touched. The flag ends up false either way, which keeps a second call from subtracting the same
// rewards again.
void RollBackWeeklyArenaProgressProjection(GameServices* services, ClaimEntry* entry, const std::string& ownerId,
                                           std::string_view reason, const std::string& message) {
    bool mutated = false;
    const std::optional<WeeklyArenaProgressProjection> projection = entry ? ProjectionOf(*entry) : std::nullopt;
    const std::shared_ptr<PlayerProfile> profile = services ? services->CurrentPlayer() : nullptr;
    if (entry && entry->projectionApplied && projection && profile && CurrentOwnerId() == ownerId &&
        profile->playerId == ownerId) {
        mutated = Projection::RollBack(*profile, *projection);
        if (mutated) NotifyEnergy(*projection);
        entry->projectionApplied = false;
        // Sent even if RollBack reports no change, because screens may still show the milestone as
        // claimed.
        Manager::NotifyInstantProgressProjectionRejected(ownerId, projection->eventId, projection->targetClaimedMask,
                                                         message);
    } else if (entry) {
        entry->projectionApplied = false;
    }
    AnalyticsTracker::Track("reward_projection_rollback", {{"request_id", entry ? entry->requestId : ""},
                                                           {"kind", kKind},
                                                           {"reason", reason},
                                                           {"canonical_balance_mutated", mutated},
                                                           {"authoritative_refresh_requested", true}});
}

// Final refusals are known by their code or, failing that, by a phrase in the message. The message
// is lowercased first, so "Progression rewards are not available yet" matches too.
bool IsTerminalWeeklyArenaProgressError(const WeeklyArenaProgressClaimResult& answer) {
    static constexpr std::string_view kCodes[] = {"invalid_request", "invalid_event",        "request_mismatch",
                                                  "event_inactive",  "reward_not_claimable", "progress_not_enabled"};
    if (std::ranges::find(kCodes, answer.errorCode) != std::end(kCodes)) return true;
    return !answer.errorMessage.empty() &&
           ToLower(answer.errorMessage).find("progression rewards are not available") != std::string::npos;
}

// Whom a claim is made for: the service root, its backend and player as the claim began.
struct ClaimContext {
    // The backend and the profile are held by shared pointer and stay alive for the claim, while
    // the service root is a plain pointer that Unmoved compares with the current one. A non-empty
    // playerId implies that both the root and the backend were found.
    GameServices* services = nullptr;
    std::shared_ptr<IBackendService> backend;
    std::shared_ptr<PlayerProfile> profile;
    std::string playerId;

    // Whether the server's status at this revision is still the one that this player's claim may be made from.
    bool Trusts(const std::string& eventId, int64_t revision) const {
        return IsServerBackend() && profile && !playerId.empty() && profile->playerId == playerId &&
               Manager::IsTrustedProgressContextCurrent(playerId, eventId, revision);
    }

    // Whether, with the claim journaled, the account, the status and the projection it gives are still those of the
    // claim's beginning.
    bool Unmoved(int generation, const WeeklyArenaProgressProjection& projection, int64_t revision) const {
        // Only to be called once Trusts has passed, since it uses services and profile without a
        // null check. The order of the conditions matters: the snapshot call fills `again`, from
        // which TryCreate then rebuilds the projection. Equal identities and revision are not
        // enough; the rebuilt rewards must also match the journaled contract.
        const std::string& eventId = projection.eventId;
        WeeklyArenaEventStatus again;
        int64_t againRevision = 0;
        WeeklyArenaProgressProjection rebuilt;
        std::string rebuiltCode;
        return State().accountGeneration == generation && GameServices::Instance() == services &&
               services->Backend() == backend && services->CurrentPlayer() == profile && CurrentOwnerId() == playerId &&
               FindEntry(projection.requestId) &&
               Manager::TryGetTrustedProgressSnapshot(eventId, again, againRevision) && againRevision == revision &&
               Manager::IsTrustedProgressContextCurrent(playerId, eventId, revision) &&
               Projection::TryCreate(profile.get(), playerId, again, rebuilt, rebuiltCode) &&
               Projection::ContractsMatch(rebuilt, projection);
    }
};

// Each step tolerates a missing predecessor, so without a service root the result is an empty
// context, which Trusts refuses.
ClaimContext CaptureClaimContext() {
    ClaimContext context;
    context.services = GameServices::Instance();
    context.backend = context.services ? context.services->Backend() : nullptr;
    context.profile = context.services ? context.services->CurrentPlayer() : nullptr;
    context.playerId = context.backend ? context.backend->PlayerId() : "";
    return context;
}

// One arena claim is journaled at a time: the one waiting answers again for the same contract, and any other waits.
WeeklyArenaProgressClaimResult AnswerWhilePending(const std::shared_ptr<ClaimEntry>& pending,
                                                  const WeeklyArenaProgressProjection& projection) {
    // A repeated tap gets the same success again, without granting twice, but only if the waiting
    // claim was really shown. One that was journaled and never projected answers "reward_syncing",
    // as does a claim with other rewards.
    const std::optional<WeeklyArenaProgressProjection> held = ProjectionOf(*pending);
    DrainAsync();
    if (pending->projectionApplied && held && Projection::ContractsMatch(*held, projection)) {
        return Projection::BuildImmediateResult(&*held);
    }
    return WeeklyArenaProgressFailure(projection.eventId, "reward_syncing",
                                      "Arena progress is syncing. Please wait a moment.", true);
}

// Journals the claim before anything is shown; false, with the journal as it was, when it cannot be saved.
bool JournalClaim(const WeeklyArenaProgressProjection& projection, const std::string& playerId) {
    // The request id, event and target mask stand both in the entry and inside its projection.
    // JournalHolds later compares the two, so they must be written from the same projection.
    Enqueue(ClaimEntry{.kind = kKind,
                       .requestId = projection.requestId,
                       .id = projection.eventId,
                       .targetMask = projection.targetClaimedMask,
                       .ownerPlayerId = playerId,
                       .weeklyArenaProgressProjection = ToJson(projection)});
    if (SaveOutbox()) return true;
    // An unsaved claim left in memory would block the next one as pending and could still be sent.
    // The second save brings the stored outbox in line with the removal.
    RemoveEntries(projection.requestId);
    SaveOutbox();
    return false;
}

// Grants the journaled claim on the device at once; the server's answer confirms it later or takes it back.
WeeklyArenaProgressClaimResult ShowProjectedClaim(PlayerProfile& profile,
                                                  const WeeklyArenaProgressProjection& projection) {
    // Nothing was granted if this fails, so the entry is withdrawn as well, and the player can
    // start over with a new claim.
    if (!Projection::Apply(profile, projection)) {
        RemoveEntries(projection.requestId);
        SaveOutbox();
        return WeeklyArenaProgressFailure(projection.eventId, "projection_failed",
                                          "Arena progress reward could not be shown safely.", true);
    }
    NotifyEnergy(projection);
    // Without this mark a later refusal would find nothing to undo and leave the rewards on the
    // profile. It is set before the drain, so that settlement sees the claim as shown.
    MarkProjectionApplied(projection.requestId);
    AnalyticsTracker::Track("optimistic_claim_projected", {{"request_id", projection.requestId},
                                                           {"kind", kKind},
                                                           {"event_id", projection.eventId},
                                                           {"prior_mask", projection.priorClaimedMask},
                                                           {"target_mask", projection.targetClaimedMask},
                                                           {"completed_battles", projection.completedBattles}});
    DrainAsync();
    return Projection::BuildImmediateResult(&projection);
}

// Whether the journaled entry is this owner's arena claim and agrees with the projection it holds.
bool JournalHolds(const IBackendService* backend, const ClaimEntry* entry,
                  const std::optional<WeeklyArenaProgressProjection>& projection, const std::string& ownerId) {
    // The null checks stand first because the rest reads through them. After a true answer,
    // settlement may use the entry, the backend and the projection without testing them again.
    return backend && entry && entry->kind == kKind && entry->ownerPlayerId == ownerId && projection &&
           entry->requestId == projection->requestId && entry->id == projection->eventId &&
           entry->targetMask == projection->targetClaimedMask && Projection::IsValidJournal(*projection, ownerId);
}

// An entry that the journal cannot vouch for is refused for good, and whatever it showed is taken back.
void RejectInvalidJournal(GameServices* services, ClaimEntry* entry,
                          const std::optional<WeeklyArenaProgressProjection>& projection, const std::string& ownerId) {
    if (entry) {
        // Remembering the id makes ClaimWeeklyArenaProgressInstant turn the same request away. The
        // refresh flag is set with it, since the local rewards are no longer reliable.
        RememberRejection(entry->requestId);
        State().rejectionNeedsRefresh = true;
    }
    RollBackWeeklyArenaProgressProjection(services, entry, ownerId, "journal_contract_invalid", kUnverified);
    if (services) RequestTrustedRefresh();
    TrackWeeklyArenaProgressSettlement(entry, projection, "journal_invalid", false, false, true);
}

// A refusal of this event that is final, or any failure once the attempts run out, takes the claim back; else it is
// tried again (false).
bool SettleArenaRefusal(GameServices* services, ClaimEntry& entry,
                        const std::optional<WeeklyArenaProgressProjection>& projection, const std::string& ownerId,
                        const WeeklyArenaProgressClaimResult& answer) {
    // An answer that names no event, or another one, cannot be final for this claim, whatever its
    // error code says.
    const bool thisEvent = !answer.eventId.empty() && answer.eventId == projection->eventId;
    std::string reason;
    bool gaveUp = false;
    // Takes effect on the first attempt already. All three conditions are needed: a known code
    // that the server marks as retryable still goes to the retry branch.
    if (thisEvent && !answer.retryable && IsTerminalWeeklyArenaProgressError(answer)) {
        reason = OrElse(answer.errorCode, "arena_progress_rejected");
        RememberRejection(entry.requestId);
    } else if (entry.attempts < kAttemptsBeforeGivingUp) {
        TrackWeeklyArenaProgressSettlement(&entry, projection, thisEvent ? "retryable" : "response_mismatch", false,
                                           false, false);
        return false;
    } else {
        gaveUp = true;
        reason = thisEvent ? "retry_exhausted" : "response_mismatch";
        // A mismatched answer bars the request id for good. Plain exhaustion does not, so running
        // out of attempts alone will not make a later claim count as rejected.
        if (!thisEvent) RememberRejection(entry.requestId);
    }
    // The player sees the server's own message if there is one, and the general text otherwise.
    RollBackWeeklyArenaProgressProjection(services, &entry, ownerId, reason, OrElse(answer.errorMessage, kUnverified));
    RequestTrustedRefresh();
    Log::Warning("[OptimisticClaim] Arena progress claim {} did not settle: {}{}", entry.requestId, reason,
                 gaveUp ? fmt::format(" (gave up after {} attempts)", entry.attempts + 1) : "");
    AnalyticsTracker::Track("optimistic_claim_rejected", {{"request_id", entry.requestId},
                                                          {"kind", kKind},
                                                          {"event_id", projection->eventId},
                                                          {"error_code", reason},
                                                          {"attempts", entry.attempts + 1},
                                                          {"gave_up", gaveUp}});
    TrackWeeklyArenaProgressSettlement(&entry, projection, gaveUp ? "gave_up" : "rejected", false, false, gaveUp);
    return true;
}

// The server's answer to a journaled claim: confirmed exactly, held already, changed, or refused; false to retry.
bool SettleArenaAnswer(GameServices* services, ClaimEntry& entry,
                       const std::optional<WeeklyArenaProgressProjection>& projection, const std::string& ownerId,
                       const WeeklyArenaProgressClaimResult& answer, const PlayerProfile& profile) {
    // Tested first, so that a claim confirmed exactly as shown keeps its rewards without a
    // rollback or a refresh. The branches below all start from the view that the local projection
    // may be wrong.
    if (Projection::ExactClaimResponseMatches(*projection, answer)) {
        Manager::ApplyConfirmedProgressClaim(ownerId, answer);
        // Income is counted once: not for an answer the server had already processed, nor for a
        // claim never shown on this device. Those are reported as "recovered".
        const bool committed = entry.projectionApplied && !answer.alreadyProcessed;
        if (committed) TrackConfirmed(profile, *projection);
        TrackWeeklyArenaProgressSettlement(&entry, projection, committed ? "committed" : "recovered", true, true,
                                           false);
        return true;
    }
    // The server's balances already contain these rewards, so the local copy is taken off and the
    // refresh brings the true totals. Keeping both would count them twice. The claim still ends
    // well, hence the empty message.
    if (Projection::CanonicalAlreadyContainsTarget(*projection, answer)) {
        RollBackWeeklyArenaProgressProjection(services, &entry, ownerId, "already_canonical", "");
        RequestTrustedRefresh();
        TrackWeeklyArenaProgressSettlement(&entry, projection, "recovered", true, true, false);
        return true;
    }
    // The server granted something, but not what was shown. Retrying could not repair that, so the
    // projection is undone, the id is barred and the refresh delivers what was really granted.
    if (answer.success) {
        RememberRejection(entry.requestId);
        State().rejectionNeedsRefresh = true;
        RollBackWeeklyArenaProgressProjection(services, &entry, ownerId, "response_contract_changed",
                                              "Arena progress changed. Rewards are being refreshed.");
        RequestTrustedRefresh();
        TrackWeeklyArenaProgressSettlement(&entry, projection, "response_mismatch", true, false, false);
        return true;
    }
    return SettleArenaRefusal(services, entry, projection, ownerId, answer);
}

}  // namespace

// Counts a waiting claim even if it has not been shown or belongs to another event.
bool HasPendingWeeklyArenaProgressClaims() { return FirstArenaEntry() != nullptr; }

// Joins the masks of all waiting claims for this owner and event: 0x3 and 0x4 give 0x7. Anyone but
// the current owner gets 0, so milestones waiting for one account do not show as claimed in
// another.
int GetPendingWeeklyArenaProgressTargetMask(std::string_view ownerId, std::string_view eventId) {
    if (ownerId.empty() || eventId.empty() || CurrentOwnerId() != ownerId) return 0;
    EnsureLoaded();
    int mask = 0;
    for (const std::shared_ptr<ClaimEntry>& entry :
         State().outbox ? State().outbox->entries : std::vector<std::shared_ptr<ClaimEntry>>{}) {
        if (!entry || entry->kind != kKind || entry->ownerPlayerId != ownerId || entry->id != eventId) continue;
        mask |= entry->targetMask;
    }
    return mask;
}

// The steps run from checks without side effects to the journal and then to the profile. Each
// failure before the journal leaves nothing to undo, and `retryable` tells the caller whether
// another try makes sense.
WeeklyArenaProgressClaimResult ClaimWeeklyArenaProgressInstant(const WeeklyArenaEventStatus& status, int64_t revision) {
    const ClaimContext context = CaptureClaimContext();
    const std::string& eventId = status.eventId;
    if (!context.Trusts(eventId, revision)) {
        return WeeklyArenaProgressFailure(eventId, "status_stale",
                                          "Arena progress changed. Please refresh and try again.", true);
    }
    WeeklyArenaProgressProjection projection;
    std::string code;
    if (!Projection::TryCreate(context.profile.get(), context.playerId, status, projection, code)) {
        // Only a stale status can be cured by trying again; any other reason lies in the status or
        // the rewards themselves.
        return WeeklyArenaProgressFailure(eventId, code, kUnverified, code == "status_stale");
    }
    // A request that was refused for good is not projected again. The refresh is asked for
    // instead, so that the screen stops offering it.
    if (IsKnownRejected(projection.requestId)) {
        State().rejectionNeedsRefresh = true;
        RequestTrustedRefresh();
        return WeeklyArenaProgressFailure(eventId, "claim_rejected", "Arena progress is refreshing. Please try again.",
                                          false);
    }
    EnsureLoaded();
    // Read after loading and before journaling, so that Unmoved notices an account change that
    // happens in between.
    const int generation = State().accountGeneration;
    if (const std::shared_ptr<ClaimEntry> pending = FirstArenaEntry()) return AnswerWhilePending(pending, projection);
    if (!JournalClaim(projection, context.playerId)) {
        return WeeklyArenaProgressFailure(eventId, "local_journal_unavailable",
                                          "Could not safely queue the Arena reward. Please try again.", true);
    }
    if (!context.Unmoved(generation, projection, revision)) {
        // The entry stays in the journal on purpose: the claim is still sent, but nothing is shown
        // beforehand. When it is confirmed, settlement finds projectionApplied false and reports
        // it as "recovered".
        DrainAsync();
        return WeeklyArenaProgressFailure(eventId, "status_stale",
                                          "Arena progress changed. Your reward will sync safely.", true);
    }
    return ShowProjectedClaim(*context.profile, projection);
}

// The entry and the owner id are taken by value because the coroutine outlives its caller's
// arguments while it waits for the server. `generation` is the account generation that the answer
// must still find in place.
Task<bool> SettleWeeklyArenaProgressAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                          std::string ownerId) {
    const std::shared_ptr<IBackendService> backend = services ? services->Backend() : nullptr;
    const std::optional<WeeklyArenaProgressProjection> projection = entry ? ProjectionOf(*entry) : std::nullopt;
    if (!JournalHolds(backend.get(), entry.get(), projection, ownerId)) {
        RejectInvalidJournal(services, entry.get(), projection, ownerId);
        // True although nothing was sent: an unverifiable entry would fail the same way on every
        // attempt.
        co_return true;
    }
    WeeklyArenaProgressClaimResult answer;
    try {
        answer = co_await backend->ClaimWeeklyArenaProgressRewards(projection->eventId);
    } catch (const std::exception& fault) {
        // An exception does not tell whether the server granted the claim, so the projection stays
        // and the entry is tried again. The warning is left out once the account has changed, when
        // the failure no longer concerns the current player.
        if (State().accountGeneration == generation && CurrentOwnerId() == ownerId) {
            Log::Warning("[OptimisticClaim] Arena progress settle threw (will retry): {}", fault.what());
        }
        co_return false;
    }
    const std::shared_ptr<PlayerProfile> profile = services->CurrentPlayer();
    // Everything may have changed during the wait. An answer for a former account, backend or
    // profile is dropped before it reaches the balances, and false leaves the entry unsettled.
    if (State().accountGeneration != generation || CurrentOwnerId() != ownerId ||
        GameServices::Instance() != services || services->Backend() != backend || !profile ||
        profile->playerId != ownerId) {
        co_return false;
    }
    co_return SettleArenaAnswer(services, *entry, projection, ownerId, answer, *profile);
}

}  // namespace qv::OptimisticClaimCoordinator
