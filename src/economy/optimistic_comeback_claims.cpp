// The comeback family of the claim outbox: the supply drop's previewed drops are frozen, journalled, shown at once and
// settled with the service, which confirms them or has them taken back.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "economy/optimistic_claim_outbox.h"
#include "progression/comeback_reward_manager.h"
#include "progression/rules/comeback_supply_drop.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

// Turns a supply drop into a stored claim whose reward shows in the profile before the service has
// answered, then settles that claim. ClaimComebackRewardInstant freezes the drops, saves the
// entry, applies the projection and starts the drain, which later hands the entry to
// SettleComebackRewardAsync. Settle confirms the claim, keeps it for another attempt, or takes the
// projection back and asks for a trusted profile. Both halves meet in frozenRewards: the answer is
// compared with it and a rollback is worked out from it.
constexpr const char* kLogTag = "[OptimisticClaim] ";
constexpr const char* kUnverified = "Supply Drop could not be verified. Please try again.";

std::optional<std::vector<StarRewardGrant>> TryFreezeComebackRewards(const std::vector<ServerLootDrop>& drops) {
    // Comparing the list with itself tests whether DropsExactlyMatch accepts these drops at all.
    if (!ComebackRewardManager::DropsExactlyMatch(drops, drops)) return std::nullopt;
    std::vector<StarRewardGrant> grants;
    for (const ServerLootDrop& drop : drops) {
        const std::string type = drop.isGold ? "Gold" : drop.isGems ? "Gems" : "Item";
        // Just items carry an id; currencies are told apart by type. A gold drop of 500 becomes
        // type Gold with an empty id, and ComebackFrozenRewardsToDrops insists on that form.
        grants.push_back({.type = type,
                          .id = type == "Item" ? drop.key : std::string(),
                          .displayName = drop.key,
                          .amount = drop.amount});
    }
    if (grants.empty()) return std::nullopt;
    return grants;
}

// The way back from stored grants to drops. It is all or nothing: one grant with an amount below
// 1, an unknown type or an id where none belongs voids the whole list, so a rollback cannot take
// back just a part.
std::optional<std::vector<ServerLootDrop>> ComebackFrozenRewardsToDrops(const std::vector<StarRewardGrant>& grants) {
    if (grants.empty() || grants.size() > 16) return std::nullopt;
    std::vector<ServerLootDrop> drops;
    for (const StarRewardGrant& grant : grants) {
        if (grant.amount < 1) return std::nullopt;
        if (grant.type == "Gold" && grant.id.empty())
            drops.push_back({"Gold", grant.amount, true, false, false});
        else if (grant.type == "Gems" && grant.id.empty())
            drops.push_back({"Gems", grant.amount, false, true, false});
        else if (grant.type == "Item" && !grant.id.empty())
            drops.push_back({grant.id, grant.amount, false, false, false});
        else
            return std::nullopt;
    }
    if (!ComebackRewardManager::DropsExactlyMatch(drops, drops)) return std::nullopt;
    return drops;
}

// A request id alone does not make an entry reusable; the policy, preview version, marker and
// rewards must be those of the current offer too.
bool ComebackEntryMatches(const ClaimEntry& entry, const ComebackRewardManager::InstantClaimProjection& projection,
                          const std::vector<StarRewardGrant>& frozen) {
    return entry.kind == "comeback_reward" && entry.ownerPlayerId == projection.ownerPlayerId &&
           entry.requestId == projection.requestId && entry.id == projection.rewardPolicyId &&
           entry.tier == projection.rewardPreviewVersion && entry.eventKind == projection.marker &&
           entry.eventKind == "unclaimed_ready" && LimitedProgressRewardMultisetMatches(entry.frozenRewards, frozen);
}

}  // namespace

// True means that the reward is shown and its claim is in the outbox, not that the service has
// agreed. The entry is saved before the profile changes, so a reward on show has a claim behind it
// that survives a restart.
bool ClaimComebackRewardInstant(PlayerProfile& profile,
                                const ComebackRewardManager::InstantClaimProjection& projection) {
    GameServices* services = GameServices::Instance();
    if (!services || !services->Backend() || !IsServerBackend() || services->CurrentPlayer().get() != &profile)
        return false;
    const std::string owner = CurrentOwnerId();
    // The profile, the projection and the backend must name the same player, since the entry is
    // stored and settled under that id.
    if (owner.empty() || profile.playerId != owner || projection.ownerPlayerId != owner) return false;
    if (!ComebackRewardManager::IsTrustedInstantContextCurrent(profile, projection)) return false;
    const std::optional<std::vector<StarRewardGrant>> frozen = TryFreezeComebackRewards(projection.drops);
    if (!frozen) return false;
    // A request refused earlier would be shown and taken back again, so a fresh profile is
    // requested instead.
    if (IsKnownRejected(projection.requestId)) {
        State().rejectionNeedsRefresh = true;
        RequestTrustedRefresh();
        return false;
    }
    EnsureLoaded();
    const int generation = State().accountGeneration;
    std::shared_ptr<ClaimEntry> reused;
    for (const std::shared_ptr<ClaimEntry>& entry : State().outbox->entries) {
        if (!entry || entry->kind != "comeback_reward") continue;
        if (entry->requestId != projection.requestId) {
            // One supply drop claim at a time.
            (void)DrainAsync();
            return false;
        }
        // A repeated call for the same request goes on with the stored entry and adds no second
        // one.
        reused = entry;
    }
    bool created = false;
    if (!reused) {
        // The claim borrows general fields: tier holds the preview version, id the reward policy
        // and eventKind the marker. SettleComebackRewardAsync reads them back the same way.
        Append({.kind = "comeback_reward",
                .tier = projection.rewardPreviewVersion,
                .requestId = projection.requestId,
                .id = projection.rewardPolicyId,
                .eventKind = projection.marker,
                .ownerPlayerId = owner,
                .frozenRewards = CloneFrozenRewards(*frozen)});
        if (!SaveOutbox()) {
            // SaveOutbox leaves the entry in memory when it fails. It is removed and the list
            // saved again, so that a claim reported as failed is not sent later.
            RemoveEntries(projection.requestId);
            (void)SaveOutbox();
            return false;
        }
        created = true;
    }
    // Looked up again, so that a new and a reused entry go through the same checks below.
    const std::shared_ptr<ClaimEntry> entry = FindEntry(projection.requestId);
    // The account and the offer are tested again after the loading and saving above. On a mismatch
    // the entry stays, and the drain is started to settle it.
    if (generation != State().accountGeneration || CurrentOwnerId() != owner || !entry ||
        !ComebackEntryMatches(*entry, projection, *frozen) ||
        !ComebackRewardManager::IsTrustedInstantContextCurrent(profile, projection)) {
        (void)DrainAsync();
        return false;
    }
    // An entry loaded after a restart has the flag cleared and is applied to this run's profile;
    // one already applied is skipped, so a second call does not add the reward twice.
    if (!entry->projectionApplied) {
        if (!ComebackRewardManager::ApplyInstantProjection(profile, projection)) {
            // Just an entry made by this call is withdrawn. A reused one may already have been
            // sent, so its outcome is left to the drain.
            if (created) {
                RemoveEntries(projection.requestId);
                (void)SaveOutbox();
            }
            return false;
        }
        // Must come before the drain starts: settlement reads the flag to decide whether there is
        // a projection to take back.
        MarkProjectionApplied(projection.requestId);
    }
    (void)DrainAsync();
    return true;
}

namespace {

// Asks for more than the account test of the drain: the service root must be the same and a player
// with the owner's id must be loaded, because settlement goes on to work with that profile.
bool IsCurrent(GameServices* services, int generation, const std::string& owner) {
    return State().accountGeneration == generation && CurrentOwnerId() == owner &&
           services == GameServices::Instance() && services && services->CurrentPlayer() &&
           services->CurrentPlayer()->playerId == owner;
}

void TrackSettlement(const ClaimEntry& entry, std::string_view phase, bool committed, bool contract, bool quarantined) {
    // The drain raises attempts after a settlement has returned false, so the try in progress is
    // not yet counted; the first one has 0 there and is reported as 1.
    AnalyticsTracker::Track("optimistic_claim_settlement", {{"request_id", entry.requestId},
                                                            {"kind", "comeback_reward"},
                                                            {"reward_policy_id", entry.id},
                                                            {"reward_preview_version", entry.tier},
                                                            {"phase", std::string(phase)},
                                                            {"committed", committed},
                                                            {"reward_contract_match", contract},
                                                            {"quarantined", quarantined},
                                                            {"attempts", entry.attempts + 1}});
}

// Takes the frozen rewards back when this run has applied them and the profile still belongs to
// the owner. After a restart the flag is false, so nothing is subtracted that this profile was
// never given. The event reports a refresh as requested, so callers must follow up with
// RequestTrustedRefresh.
void RollBackComebackProjection(GameServices* services, ClaimEntry& entry, const std::string& owner,
                                std::string_view reason, const std::string& message) {
    bool mutated = false;
    // Read before the flag is cleared below, as RejectInstantProjection needs to know whether the
    // reward was on show.
    const bool notify = entry.projectionApplied;
    if (entry.projectionApplied && services && services->CurrentPlayer() && CurrentOwnerId() == owner &&
        services->CurrentPlayer()->playerId == owner) {
        if (const std::optional<std::vector<ServerLootDrop>> drops = ComebackFrozenRewardsToDrops(entry.frozenRewards))
            mutated = ComebackRewardManager::RollBackInstantProjection(*services->CurrentPlayer(), *drops);
    }
    // Cleared even if nothing could be taken back, so a second rollback cannot subtract the same
    // rewards again.
    entry.projectionApplied = false;
    ComebackRewardManager::RejectInstantProjection(owner, message, notify);
    AnalyticsTracker::Track("reward_projection_rollback", {{"request_id", entry.requestId},
                                                           {"kind", "comeback_reward"},
                                                           {"reason", std::string(reason)},
                                                           {"canonical_balance_mutated", mutated},
                                                           {"authoritative_refresh_requested", true}});
}

// Applied to the stored entry before it is sent. The policy id may have 1 to 80 characters, the
// preview version starts at 1, and the frozen rewards must convert back to drops, as without that
// there is no rollback.
bool ComebackJournalContractIsValid(const ClaimEntry& entry, const std::string& owner) {
    return entry.kind == "comeback_reward" && !owner.empty() && owner == entry.ownerPlayerId &&
           ComebackSupplyDrop::IsValidRequestId(entry.requestId) && !entry.id.empty() && entry.id.size() <= 80 &&
           entry.tier >= 1 && entry.eventKind == "unclaimed_ready" && ComebackFrozenRewardsToDrops(entry.frozenRewards);
}

bool FrozenMatches(const ClaimEntry& entry, const std::vector<ServerLootDrop>& drops) {
    const std::optional<std::vector<StarRewardGrant>> frozen = TryFreezeComebackRewards(drops);
    return frozen && LimitedProgressRewardMultisetMatches(entry.frozenRewards, *frozen);
}

// The success flag alone is not enough. The answer must describe a claimed drop with no time left,
// the same version and policy, a successful trusted profile, and frozen rewards that match both
// the preview and the granted drops.
bool ComebackSuccessContractMatches(const ClaimEntry& entry, const ComebackRewardResult& result) {
    if (!result.success || !result.claimed || result.armed || result.ready || result.remainingSeconds != 0)
        return false;
    if (result.rewardPreviewVersion != entry.tier || result.rewardPolicyId != entry.id) return false;
    if (!result.trustedProfile || !result.trustedProfile->success) return false;
    if (!FrozenMatches(entry, result.rewardPreviewDrops) || !FrozenMatches(entry, result.drops)) return false;
    const std::optional<std::vector<ServerLootDrop>> drops = ComebackFrozenRewardsToDrops(entry.frozenRewards);
    if (!drops) return false;
    // The conversion refuses an empty list, so there is a first drop. The answer's single reward
    // fields must describe it: with 500 gold frozen first they must read Gold, Gold and 500.
    const ServerLootDrop& first = drops->front();
    const std::string type = first.isGold ? "Gold" : first.isGems ? "Gems" : "Item";
    return result.rewardType == type && result.rewardKey == first.key && result.rewardAmount == first.amount;
}

// Refusals that end the claim on the first answer. Other codes are retried until the attempt
// limit.
bool IsTerminalComebackRewardError(std::string_view code) {
    return code == "invalid_request" || code == "request_mismatch" || code == "not_ready" ||
           code == "already_claimed" || code == "empty_reward";
}

// True removes the entry from the outbox, false leaves it for another attempt. A success is
// handled first, then an answer that belongs to another request, then a refusal.
bool Settle(GameServices* services, ClaimEntry& entry, const std::string& owner, const ComebackRewardRequest& request,
            const ComebackRewardResult& result) {
    // An empty id in the answer counts as a mismatch, even if the rest looks right.
    const bool identity = !result.requestId.empty() && result.requestId == request.requestId;
    if (result.success) {
        if (identity && ComebackSuccessContractMatches(entry, result)) {
            ComebackRewardManager::ConfirmInstantClaim(owner, result);
            // "committed" stands for a reward shown in this run and processed by the service for
            // the first time; a claim resumed after a restart or already processed earlier is
            // "recovered".
            TrackSettlement(entry, entry.projectionApplied && !result.alreadyProcessed ? "committed" : "recovered",
                            true, true, false);
            return true;
        }
        // The service has claimed the drop, but with other contents than were shown. Remembering
        // the id keeps the old preview from being shown again, and the trusted profile brings the
        // balances the service holds.
        RememberRejection(entry.requestId);
        State().rejectionNeedsRefresh = true;
        RollBackComebackProjection(services, entry, owner, "reward_contract_changed",
                                   "Supply Drop changed and is refreshing.");
        RequestTrustedRefresh();
        TrackSettlement(entry, "reward_mismatch", true, false, false);
        return true;
    }
    if (!identity) {
        // Attempts counts earlier failures of whatever sort. At 22 the entry is kept and the drain
        // raises it to 23, so the 24th try in a row without a matching answer ends the claim.
        const bool quarantine = entry.attempts >= 23;
        TrackSettlement(entry, "response_mismatch", false, false, quarantine);
        if (!quarantine) return false;
        RememberRejection(entry.requestId);
        State().rejectionNeedsRefresh = true;
        RollBackComebackProjection(services, entry, owner, "response_mismatch", kUnverified);
        RequestTrustedRefresh();
        return true;
    }
    const bool terminal = IsTerminalComebackRewardError(result.errorCode);
    if (terminal) {
        // The code is passed on so that RememberRejection can choose between the stored memo and
        // the one that lasts until the next trusted profile. Giving up after too many attempts
        // remembers nothing, so the same request may be claimed again.
        RememberRejection(entry.requestId, result.errorCode);
        State().rejectionNeedsRefresh = true;
    } else if (entry.attempts < MaxAttemptsBeforeGiveUp) {
        return false;
    }
    // The rollback event needs a reason even when the service sent no code; the log line and the
    // rejection event keep the code as received.
    const std::string code = result.errorCode.empty() ? "comeback_reward_rejected" : result.errorCode;
    RollBackComebackProjection(services, entry, owner, code, result.errorMessage);
    RequestTrustedRefresh();
    Log::Warning("{}Server rejected Comeback reward {}: {}{}", kLogTag, entry.requestId, result.errorCode,
                 terminal ? "" : fmt::format(" (gave up after {} attempts)", entry.attempts));
    AnalyticsTracker::Track("optimistic_claim_rejected", {{"request_id", entry.requestId},
                                                          {"kind", "comeback_reward"},
                                                          {"reward_policy_id", entry.id},
                                                          {"error_code", result.errorCode},
                                                          {"attempts", entry.attempts},
                                                          {"gave_up", !terminal}});
    TrackSettlement(entry, terminal ? "rejected" : "gave_up", false, false, !terminal);
    return true;
}

}  // namespace

Task<bool> SettleComebackRewardAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                     std::string ownerId) {
    if (!services || !services->Backend()) co_return false;
    // A broken entry would fail the same way on each attempt, so it is removed without being sent.
    // If its rewards are what is broken, the rollback cannot subtract them, and the refresh has to
    // correct the profile.
    if (!ComebackJournalContractIsValid(*entry, ownerId)) {
        RememberRejection(entry->requestId);
        State().rejectionNeedsRefresh = true;
        RollBackComebackProjection(services, *entry, ownerId, "journal_contract_invalid",
                                   "Supply Drop state was invalid. Please try again.");
        RequestTrustedRefresh();
        co_return true;
    }
    // Built from the stored entry alone, so a retry after a failure or a restart carries the same
    // request id and the service can recognise it.
    const ComebackRewardRequest request{.requestId = entry->requestId,
                                        .action = "claim",
                                        .rewardPreviewVersion = entry->tier,
                                        .rewardPolicyId = entry->id};
    // This copy keeps the backend alive while the request is under way, even if the service root
    // changes its own.
    const std::shared_ptr<IBackendService> backend = services->Backend();
    ComebackRewardResult result;
    try {
        result = co_await backend->RequestComebackReward(request);
    } catch (const std::exception& fault) {
        if (State().accountGeneration == generation && CurrentOwnerId() == ownerId)
            Log::Warning("{}Comeback settle threw (will retry): {}", kLogTag, fault.what());
        // Counts as a failed attempt: the service may or may not have handled the request, so the
        // projection stays and the same request is sent again.
        co_return false;
    }
    // The player may have changed during the request. Without this test Settle could take rewards
    // from, or confirm a claim on, the profile of whoever is signed in now.
    if (!IsCurrent(services, generation, ownerId)) co_return false;
    co_return Settle(services, *entry, ownerId, request, result);
}

}  // namespace qv::OptimisticClaimCoordinator
