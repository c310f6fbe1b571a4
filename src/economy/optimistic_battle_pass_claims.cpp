// The battle pass family of the claim outbox: a tier's frozen reward is journalled, shown at once and settled with the
// server, which confirms it or has it taken back.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_outbox.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/rules/battle_pass_rules.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

constexpr const char* kLogTag = "[OptimisticClaim] ";
// The last attempts value at which an answer that doesn't fit its request is still retried: an
// entry at 22 stays in the outbox, one at 23 is ended.
constexpr int kLastPatientAttempt = 22;

// Accepts a null tier, which gives tier number 0, so the claim can refuse before it has checked
// its arguments.
BattlePassClaimResult Fail(const BattlePassTier* tier, bool premium, std::string code, std::string message) {
    BattlePassClaimResult result;
    result.tierNumber = tier ? tier->tierNumber : 0;
    result.premium = premium;
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

// The reward counts as well as the tier: an entry frozen at 100 of an item doesn't match the same
// tier once its season data grants 150.
bool BattlePassEntryMatches(const ClaimEntry& entry, const BattlePassData& season, const BattlePassTier& tier,
                            bool premium, const BattlePassReward& reward) {
    return entry.kind == "battle_pass" && entry.seasonId == season.seasonId && entry.tier == tier.tierNumber &&
           entry.premium == premium && entry.rewardType == ToString(reward.rewardType) &&
           entry.rewardKey == reward.rewardItemKey && entry.rewardAmount == reward.rewardAmount;
}

// Copies the reward into the entry, so settling and rolling back work from what was shown to the
// player even if the season data changes in the meantime.
void Freeze(ClaimEntry& entry, const BattlePassReward& reward) {
    entry.rewardType = ToString(reward.rewardType);
    entry.rewardKey = reward.rewardItemKey;
    entry.rewardAmount = reward.rewardAmount;
}

// Journals the claim before the profile changes. Empty when it went well; `created` says whether this call added it.
std::optional<BattlePassClaimResult> Journal(const BattlePassData& season, const BattlePassTier& tier, bool premium,
                                             const BattlePassReward& reward, const std::string& requestId,
                                             bool& created) {
    // Cleared first, so that every early return leaves it false and the caller withdraws only an
    // entry that this call added.
    created = false;
    if (IsKnownRejected(requestId)) return Fail(&tier, premium, "tier_locked", "Battle Pass tier is not unlocked");
    EnsureLoaded();
    const std::string unsafe = "Could not safely queue the reward. Please try again.";
    if (const std::shared_ptr<ClaimEntry> entry = FindEntry(requestId)) {
        // An entry with no reward type, a zero amount and no projection has no reward frozen yet.
        // Any one of the three is enough to bind it to what it holds.
        const bool contract = !entry->rewardType.empty() || entry->rewardAmount != 0 || entry->projectionApplied;
        if (contract && !BattlePassEntryMatches(*entry, season, tier, premium, reward)) {
            // The entry was frozen with other terms, so nothing is granted on the new ones. The
            // drain gives the older claim its chance to settle while the profile is refreshed.
            RequestTrustedRefresh();
            (void)DrainAsync();
            return Fail(&tier, premium, "request_mismatch", "Reward state is refreshing. Please try again.");
        }
        // A bare entry takes the reward as it is now, and must be saved with it before the profile
        // may change.
        if (!contract) {
            Freeze(*entry, reward);
            if (!SaveOutbox()) return Fail(&tier, premium, "local_journal_unavailable", unsafe);
        }
        return std::nullopt;
    }
    ClaimEntry entry{.kind = "battle_pass",
                     .seasonId = season.seasonId,
                     .tier = tier.tierNumber,
                     .premium = premium,
                     .requestId = requestId};
    Freeze(entry, reward);
    Append(entry);
    if (!SaveOutbox()) {
        // The claim is refused, so its entry must go too; left in memory, it could be sent for a
        // reward that the player never saw.
        RemoveEntries(requestId);
        (void)SaveOutbox();
        return Fail(&tier, premium, "local_journal_unavailable", unsafe);
    }
    created = true;
    return std::nullopt;
}

// Built from the local profile after the claim, without waiting for the server: success here means
// that the reward is shown, not that it is confirmed.
BattlePassClaimResult Success(const PlayerProfile& profile, const BattlePassData& season, const BattlePassTier& tier,
                              bool premium, const BattlePassReward& reward, const std::string& requestId) {
    BattlePassClaimResult result;
    result.success = true;
    result.requestId = requestId;
    result.seasonId = season.seasonId;
    result.xp = profile.battlePassXp;
    result.premiumOwned = profile.battlePassPremium;
    result.claimedFreeTiers = profile.claimedFreeTiers;
    result.claimedPremiumTiers = profile.claimedPremiumTiers;
    result.premium = premium;
    result.tierNumber = tier.tierNumber;
    result.rewardType = ToString(reward.rewardType);
    result.rewardKey = reward.rewardItemKey;
    result.rewardAmount = reward.rewardAmount;
    return result;
}

}  // namespace

// The order matters: check the arguments and the tier, journal, change the profile, mark the
// projection, then drain. Offline, the gate, the journal and the settlement are skipped and the
// local claim is final.
BattlePassClaimResult ClaimBattlePassInstant(const BattlePassTier* tier, bool premium, const BattlePassData* season) {
    GameServices* services = GameServices::Instance();
    const std::shared_ptr<PlayerProfile> profile = services ? services->CurrentPlayer() : nullptr;
    if (!tier || !season || !services || !services->Backend() || !profile)
        return Fail(tier, premium, "reward_unavailable", "Battle Pass reward unavailable");
    const BattlePassReward* reward = tier->RewardOf(premium);
    if (!reward || !reward->IsValid())
        return Fail(tier, premium, "reward_unavailable", "Battle Pass reward unavailable");
    const bool server = IsServerBackend();
    if (server) {
        const BattlePassXpTracker::Gate gate = BattlePassXpTracker::CheckInteract(season);
        if (!gate) return Fail(tier, premium, gate.errorCode, gate.errorMessage);
    }
    // Only these three obstacles refuse here. Any other non-empty answer goes on to the local
    // claim, which can still fail.
    const std::string obstacle = BattlePassRules::ClaimObstacle(*profile, *tier, premium);
    if (obstacle == "tier_locked" || obstacle == "premium_required" || obstacle == "already_claimed")
        return Fail(tier, premium, obstacle, BattlePassRules::MessageOf(obstacle));
    // Built from season, tier and track alone, so a second tap on the same reward finds the first
    // entry instead of adding another.
    const std::string requestId =
        BattlePassRules::BuildBattlePassRequestId(season->seasonId, tier->tierNumber, premium);
    bool created = false;
    if (server) {
        if (std::optional<BattlePassClaimResult> refused =
                Journal(*season, *tier, premium, *reward, requestId, created))
            return *refused;
    }
    if (!BattlePassXpTracker::ClaimLocalInstant(*tier, premium, *profile)) {
        // An entry that was already in the outbox stays, since it belongs to an earlier claim that
        // may have been sent.
        if (created) {
            RemoveEntries(requestId);
            (void)SaveOutbox();
        }
        return Fail(tier, premium, "claim_failed", "Could not claim reward. Please try again.");
    }
    if (server) {
        // Must come before the drain: a rollback does nothing to an entry that isn't marked, so a
        // refusal would leave the reward on the profile.
        MarkProjectionApplied(requestId);
        (void)DrainAsync();
    }
    return Success(*profile, *season, *tier, premium, *reward, requestId);
}

namespace {

// Checked after the server call, during which the player may have changed account or the services
// may have been replaced. The loaded profile must belong to the owner too, not just the session.
bool IsCurrent(GameServices* services, int generation, const std::string& owner) {
    return State().accountGeneration == generation && CurrentOwnerId() == owner &&
           services == GameServices::Instance() && services && services->CurrentPlayer() &&
           services->CurrentPlayer()->playerId == owner;
}

// Refusals that end the claim at the first answer. Codes not listed are retried until the attempts
// run out, except already_claimed, which Settle handles before it asks here.
bool IsTerminalClaimError(std::string_view code) {
    return code == "invalid_request" || code == "request_mismatch" || code == "season_ended" || code == "tier_locked" ||
           code == "premium_required";
}

// Undoes the reward on the owner's profile only, and at most once, because the mark is cleared at
// the end. Each caller requests a trusted refresh right afterwards, which is why the event reports
// one.
void RollBackBattlePassProjection(GameServices* services, ClaimEntry& entry, const std::string& owner,
                                  std::string_view reason) {
    if (!services || !entry.projectionApplied || !services->CurrentPlayer()) return;
    PlayerProfile& profile = *services->CurrentPlayer();
    if (CurrentOwnerId() != owner || profile.playerId != owner) return;
    const bool mutated = BattlePassRules::TakeBack(profile, entry.rewardType, entry.rewardKey, entry.rewardAmount);
    // The tier leaves the claimed list of its own track even when TakeBack changed no balance, so
    // the profile stops showing it as claimed.
    std::erase(entry.premium ? profile.claimedPremiumTiers : profile.claimedFreeTiers, entry.tier);
    entry.projectionApplied = false;
    AnalyticsTracker::Track("reward_projection_rollback", {{"request_id", entry.requestId},
                                                           {"kind", "battle_pass"},
                                                           {"reason", std::string(reason)},
                                                           {"canonical_balance_mutated", mutated},
                                                           {"authoritative_refresh_requested", true}});
}

// Always returns true, as the entry is finished with. It doesn't remember the refusal itself:
// Settle does that for terminal codes, while a claim given up after too many attempts isn't
// remembered.
bool Reject(GameServices* services, ClaimEntry& entry, const std::string& owner, const std::string& code, bool gaveUp) {
    RollBackBattlePassProjection(services, entry, owner, code.empty() ? "battle_pass_rejected" : code);
    RequestTrustedRefresh();
    Log::Warning("{}Server rejected {}: {}{}", kLogTag, entry.requestId, code,
                 gaveUp ? fmt::format(" (gave up after {} attempts)", entry.attempts) : "");
    AnalyticsTracker::Track(
        "optimistic_claim_rejected",
        {{"request_id", entry.requestId}, {"error_code", code}, {"attempts", entry.attempts}, {"gave_up", gaveUp}});
    return true;
}

// Returns true when the entry is done with, whether confirmed or refused, and false when it should
// be tried again. The envelope is checked before anything else in the answer is believed,
// including its success flag.
bool Settle(GameServices* services, ClaimEntry& entry, const std::string& owner, const BattlePassClaimRequest& request,
            const BattlePassClaimResult& answer) {
    // An answer must name the same request, season, tier and track. Empty ids never match, so a
    // blank answer can't settle a claim.
    const bool envelope = !answer.requestId.empty() && answer.requestId == request.requestId &&
                          !answer.seasonId.empty() && answer.seasonId == request.seasonId &&
                          answer.tierNumber == request.tierNumber && answer.premium == request.premium;
    if (!envelope) {
        if (entry.attempts <= kLastPatientAttempt) return false;
        // A failure that the client made up (a time-out, no answer) carries no season: it proves nothing.
        RememberRejection(entry.requestId, answer.success ? std::string_view() : answer.errorCode);
        State().rejectionNeedsRefresh = true;
        RollBackBattlePassProjection(services, entry, owner, "response_mismatch");
        RequestTrustedRefresh();
        return true;
    }
    if (answer.success) {
        // The server must have granted exactly what was frozen. If 500 was shown and the answer
        // says 400, the 500 is taken back and the refresh brings in what the server holds.
        const bool contract = !answer.rewardType.empty() && answer.rewardType == entry.rewardType &&
                              answer.rewardKey == entry.rewardKey && answer.rewardAmount > 0 &&
                              answer.rewardAmount == entry.rewardAmount;
        if (!contract) {
            RememberRejection(entry.requestId);
            State().rejectionNeedsRefresh = true;
            RollBackBattlePassProjection(services, entry, owner, "reward_contract_changed");
            RequestTrustedRefresh();
        }
        // Reported as committed even when the rewards differ, because the server did accept the
        // claim; the mismatch has its own field. The entry is done either way.
        AnalyticsTracker::Track("optimistic_claim_settlement",
                                {{"request_id", entry.requestId},
                                 {"kind", "battle_pass"},
                                 {"phase", answer.alreadyProcessed ? "recovered" : "committed"},
                                 {"committed", true},
                                 {"reward_contract_match", contract},
                                 {"attempts", entry.attempts + 1}});
        return true;
    }
    // The server counts this tier as claimed, so sending it again is pointless. The projection
    // comes off and the refreshed profile supplies the real state; no rejection is remembered.
    if (answer.errorCode == "already_claimed") {
        RollBackBattlePassProjection(services, entry, owner, "already_claimed");
        RequestTrustedRefresh();
        return true;
    }
    if (IsTerminalClaimError(answer.errorCode)) {
        RememberRejection(entry.requestId, answer.errorCode);
        State().rejectionNeedsRefresh = true;
        return Reject(services, entry, owner, answer.errorCode, false);
    }
    // Any other error is treated as passing: at 23 attempts the entry is kept, at 24 it is rolled
    // back and dropped.
    if (entry.attempts >= MaxAttemptsBeforeGiveUp) return Reject(services, entry, owner, answer.errorCode, true);
    return false;
}

}  // namespace

// The entry and the owner id are held by value, so both outlive the suspension even if the outbox
// is changed meanwhile.
Task<bool> SettleBattlePassAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                 std::string ownerId) {
    if (!services || !services->Backend()) co_return false;
    const BattlePassClaimRequest request{.requestId = entry->requestId,
                                         .seasonId = entry->seasonId,
                                         .tierNumber = entry->tier,
                                         .premium = entry->premium};
    const std::shared_ptr<IBackendService> backend = services->Backend();
    BattlePassClaimResult answer;
    try {
        answer = co_await backend->ClaimBattlePassReward(request);
    } catch (const std::exception& fault) {
        // No answer proves nothing about the claim, so the reward stays shown and the entry is
        // kept. The log line is left out once the account has changed.
        if (State().accountGeneration == generation && CurrentOwnerId() == ownerId)
            Log::Warning("{}Settle threw (will retry): {}", kLogTag, fault.what());
        co_return false;
    }
    // An answer that arrives for an earlier account is dropped before it can touch the entry or
    // the profile now loaded.
    if (!IsCurrent(services, generation, ownerId)) co_return false;
    co_return Settle(services, *entry, ownerId, request, answer);
}

}  // namespace qv::OptimisticClaimCoordinator
