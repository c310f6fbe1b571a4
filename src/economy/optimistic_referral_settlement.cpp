// How the claim outbox settles a referral claim with the server: an exact confirmation keeps what was shown, anything
// else takes it back, tells the referral service and asks for the server's profile.
#include <array>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_outbox.h"
#include "referral/referral_manager.h"
#include "referral/rules/referral_instant_claim_projection.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

// Sends one journalled referral claim to the server and settles the answer. The coroutine at the
// end decodes the stored projection, checks that it belongs to the entry and its owner, awaits the
// backend, and goes on if the same account is still signed in. The answer must pass an envelope
// check before its success flag chooses between the granted and the refused path. Taking a claim
// back runs through one shared helper, which rolls back the profile, tells the manager and
// requests a refresh. True means the claim is settled; false leaves it for another attempt.
constexpr const char* kKind = "referral_milestone";
constexpr const char* kLogTag = "[OptimisticClaim] ";
// Compared with a strict greater-than, so an entry with 22 attempts is still retried and one with
// 23 is quarantined.
constexpr int kMismatchesBeforeQuarantine = 22;

using Projection = ReferralInstantClaimProjection;

// Codes are matched whole and case-sensitively. An empty or unlisted code is not terminal, so
// SettleRefused retries it until the attempts run out.
bool IsTerminalReferralError(std::string_view code) {
    static constexpr std::array<std::string_view, 11> kTerminal{"invalid_request",
                                                                "milestone_not_found",
                                                                "binding_mismatch",
                                                                "rewarded_invitee_cap_reached",
                                                                "disabled",
                                                                "milestone_not_reached",
                                                                "config_pending",
                                                                "request_mismatch",
                                                                "call_budget_contract_invalid",
                                                                "invitee_not_found",
                                                                "final_reward_cap_reached"};
    return std::ranges::find(kTerminal, code) != kTerminal.end();
}

// Everything a settlement needs: the entry, its projection as stored, and who it is for.
struct Settling {
    GameServices* services;
    // A reference into the shared entry, whose shared_ptr SettleReferralAsync keeps in its
    // coroutine frame across the await.
    ClaimEntry& entry;
    // A decoded copy: changes reach the entry when they are written back as JSON. Empty when the
    // entry holds no JSON object, which JournalIsValid refuses before the settle paths dereference
    // it.
    std::optional<ReferralClaimProjection> projection;
    std::string owner;
};

void TrackReferralSettlement(const Settling& s, std::string_view phase, bool committed, bool contract,
                             bool quarantined) {
    AnalyticsTracker::Track("optimistic_claim_settlement",
                            {{"request_id", s.entry.requestId},
                             {"kind", kKind},
                             {"milestone_id", s.projection ? s.projection->milestoneId : std::string()},
                             {"phase", std::string(phase)},
                             {"committed", committed},
                             {"reward_contract_match", contract},
                             {"quarantined", quarantined},
                             {"attempts", s.entry.attempts + 1}});
}

void RollBackReferralProjection(Settling& s, std::string_view reason) {
    GameServices* services = s.services;
    // Another player's profile must not pay for this claim, so balances are touched when the
    // current owner id, the loaded profile and s.owner agree. The null checks matter because an
    // invalid journal can arrive here without services or projection.
    const bool guarded = s.entry.projectionApplied && s.projection && services && services->CurrentPlayer() &&
                         CurrentOwnerId() == s.owner && services->CurrentPlayer()->playerId == s.owner;
    if (guarded) {
        const bool exact = Projection::RollBack(services->CurrentPlayer().get(), &*s.projection);
        // RollBack works on the decoded copy, so the copy has to be stored back in the entry.
        s.entry.referralProjection = ToJson(*s.projection);
        AnalyticsTracker::Track("reward_projection_rollback", {{"request_id", s.entry.requestId},
                                                               {"kind", kKind},
                                                               {"reason", std::string(reason)},
                                                               {"canonical_balance_mutated", exact},
                                                               {"authoritative_refresh_requested", true}});
    }
    // Cleared even when the guard failed, so a later pass does not treat the entry as shown.
    s.entry.projectionApplied = false;
}

void Tell(const Settling& s, const ReferralClaimResult* result, bool claimed, bool retained, const std::string& code) {
    ReferralManager::OnInstantClaimSettled(s.owner, s.projection ? &*s.projection : nullptr, result, claimed, retained,
                                           code);
}

// Rolled back, remembered when `remember`, the manager told, the server's profile asked for.
void Undo(Settling& s, std::string_view reason, const ReferralClaimResult* result, bool claimed,
          const std::string& code, bool remember) {
    if (remember) {
        RememberRejection(s.entry.requestId);
        State().rejectionNeedsRefresh = true;
    }
    // Runs before the manager is told, so that any rollback is already done when it hears
    // `retained` as false.
    RollBackReferralProjection(s, reason);
    Tell(s, result, claimed, false, code);
    RequestTrustedRefresh();
}

bool SettleAlreadyClaimed(Settling& s, const ReferralClaimResult& result) {
    // The server already holds this claim, so the shown copy is withdrawn and the refresh brings
    // the server's balances. The request id is not remembered as rejected.
    Undo(s, "already_claimed", &result, true, {}, false);
    TrackReferralSettlement(s, "recovered", true, true, false);
    return true;
}

bool SettleGranted(Settling& s, const ReferralClaimResult& result) {
    // The rewards are compared before alreadyClaimed is looked at, so a repeated answer with other
    // rewards also ends as a mismatch. The projection may be dereferenced because JournalIsValid
    // ran first.
    if (!Projection::ExactResponseMatches(&*s.projection, &result)) {
        // Read before Undo, whose rollback clears projectionApplied. When nothing was shown, the
        // manager gets an empty code, with `claimed` still true.
        const bool wasShown = s.entry.projectionApplied && s.projection->applied;
        Undo(s, "reward_contract_changed", &result, true, wasShown ? "reward_contract_changed" : "", true);
        TrackReferralSettlement(s, "reward_mismatch", true, false, false);
        return true;
    }
    if (result.alreadyClaimed) return SettleAlreadyClaimed(s, result);
    // Both flags must hold for the shown reward to stay. With either one false the grant is
    // reported as "recovered" and no confirmation is tracked.
    const bool retained = s.entry.projectionApplied && s.projection->applied;
    if (retained) Projection::TrackConfirmed(s.services->CurrentPlayer().get(), &*s.projection, &result);
    Tell(s, &result, true, retained, {});
    TrackReferralSettlement(s, retained ? "committed" : "recovered", true, true, false);
    return true;
}

bool SettleRefused(Settling& s, const ReferralClaimResult& result) {
    if (result.errorCode == "already_claimed") return SettleAlreadyClaimed(s, result);
    const bool terminal = IsTerminalReferralError(result.errorCode);
    // A passing error returns false until the attempts reach the limit, and the projection stays
    // in place meanwhile. A terminal code skips the wait.
    if (!terminal && s.entry.attempts < MaxAttemptsBeforeGiveUp) return false;
    // The fallback gives the rollback and the manager a non-empty reason; the log and analytics
    // keep the server's raw code.
    const std::string code = result.errorCode.empty() ? "referral_claim_rejected" : result.errorCode;
    // The last argument is `terminal`, so giving up after too many attempts does not mark the
    // request id as rejected.
    Undo(s, code, &result, false, code, terminal);
    Log::Warning("{}Server rejected {}: {}{}", kLogTag, s.entry.requestId, result.errorCode,
                 terminal ? "" : fmt::format(" (gave up after {} attempts)", s.entry.attempts));
    AnalyticsTracker::Track("optimistic_claim_rejected", {{"request_id", s.entry.requestId},
                                                          {"kind", kKind},
                                                          {"milestone_id", s.projection->milestoneId},
                                                          {"error_code", result.errorCode},
                                                          {"attempts", s.entry.attempts},
                                                          {"gave_up", !terminal}});
    TrackReferralSettlement(s, terminal ? "rejected" : "gave_up", false, false, !terminal);
    return true;
}

bool Settle(Settling& s, const ReferralClaimResult& result) {
    // An answer that does not fit the journalled request cannot settle it, so its success flag is
    // not read.
    if (!Projection::ExactEnvelopeMatches(&*s.projection, &result)) {
        const bool quarantine = s.entry.attempts > kMismatchesBeforeQuarantine;
        TrackReferralSettlement(s, "response_mismatch", false, false, quarantine);
        if (!quarantine) return false;
        Undo(s, "response_mismatch", &result, false, "invalid_response", true);
        return true;
    }
    return result.success ? SettleGranted(s, result) : SettleRefused(s, result);
}

bool IsCurrent(GameServices* services, int generation, const std::string& owner) {
    // `services` is compared with the live instance before it is dereferenced; short-circuiting
    // keeps a stale pointer from being followed.
    return State().accountGeneration == generation && CurrentOwnerId() == owner &&
           services == GameServices::Instance() && services && services->CurrentPlayer() &&
           services->CurrentPlayer()->playerId == owner;
}

bool JournalIsValid(const Settling& s) {
    // The pointer form of dynamic_cast gives null for a backend without referral support, which
    // keeps the reference cast in SettleReferralAsync from throwing std::bad_cast.
    return s.services && s.services->Backend() && dynamic_cast<IReferralBackend*>(s.services->Backend().get()) &&
           s.projection && !s.projection->requestId.empty() && s.projection->requestId == s.entry.requestId &&
           s.owner == s.projection->ownerPlayerId;
}

}  // namespace

Task<bool> SettleReferralAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                               std::string ownerId) {
    std::optional<ReferralClaimProjection> projection;
    if (entry->referralProjection.IsObject()) projection = FromJson<ReferralClaimProjection>(entry->referralProjection);
    Settling s{services, *entry, std::move(projection), ownerId};
    // Checked before any request goes out. A journal that contradicts its entry would not improve
    // by retrying, so it is settled at once.
    if (!JournalIsValid(s)) {
        Undo(s, "journal_contract_invalid", nullptr, false, "journal_contract_invalid", true);
        TrackReferralSettlement(s, "journal_invalid", false, false, true);
        co_return true;
    }
    // Built from the journalled values, so each attempt repeats the same request id.
    const ReferralClaimRequest request{.inviteeReference = s.projection->inviteeReference,
                                       .milestoneId = s.projection->milestoneId,
                                       .requestId = s.projection->requestId};
    // The local shared_ptr keeps the backend alive while the coroutine is suspended.
    const std::shared_ptr<IBackendService> backend = services->Backend();
    ReferralClaimResult result;
    try {
        result = co_await dynamic_cast<IReferralBackend&>(*backend).ClaimReferralMilestoneAsync(request);
    } catch (const std::exception& fault) {
        if (State().accountGeneration == generation && CurrentOwnerId() == ownerId)
            Log::Warning("{}Referral settle threw (will retry): {}", kLogTag, fault.what());
        co_return false;
    }
    // The account may have changed during the await. Returning false leaves the entry as it is
    // instead of settling it against another profile.
    if (!IsCurrent(services, generation, ownerId)) co_return false;
    co_return Settle(s, result);
}

}  // namespace qv::OptimisticClaimCoordinator
