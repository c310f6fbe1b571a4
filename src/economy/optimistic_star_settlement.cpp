// Settling a star milestone claim with the server: confirmed with the promised rewards, or taken back.
#include <algorithm>
#include <map>
#include <optional>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/remote_star_claim.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "economy/optimistic_claim_outbox.h"
#include "economy/rules/star_claim_rules.h"
#include "platform/prefs.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

// Sends a journalled star claim to the server and brings the local profile into line with the
// answer. The coroutine at the end builds the request from the entry, awaits the backend, checks
// that the account is unchanged, and hands a matching answer to the success or the failure path.
// Both paths withdraw a shown reward through the same rollback. The entry's projectionApplied flag
// links showing and withdrawing, so that one presentation is added once and taken back once. True
// means the claim is settled; false leaves it for another attempt.
constexpr const char* kLogTag = "[OptimisticClaim] ";
// After a mismatched answer, up to 22 attempts keep the entry waiting; from 23 on it is
// quarantined.
constexpr int kLastPatientAttempt = 22;

StarRewardClaimRequest BuildRequest(const ClaimEntry& entry) {
    // A boss claim sends chapter 0 and the boss id, the others send their chapter and an empty
    // boss id. The week goes out for star_chapter alone, where -1 marks a chapter without one.
    const bool boss = entry.kind == "star_boss";
    return {.requestId = entry.requestId,
            .kind = boss                                ? "boss"
                    : entry.kind == "star_hard_chapter" ? "hard_chapter"
                                                        : "chapter",
            .chapterNumber = boss ? 0 : entry.tier,
            .bossId = boss ? entry.id : std::string(),
            .threshold = entry.threshold,
            .dungeonWeek = entry.kind == "star_chapter" ? entry.dungeonWeek : -1};
}

struct Origin {
    std::string source;
    std::string context;
};

Origin OriginOf(const ClaimEntry& entry) {
    const int chapter = entry.tier;
    const int threshold = entry.threshold;
    if (entry.kind == "star_boss") return {"boss_star_reward", fmt::format("boss_{}_stars_{}", entry.id, threshold)};
    if (entry.kind == "star_hard_chapter")
        return {"hard_campaign_star_reward", fmt::format("hard_chapter_{}_stars_{}", chapter, threshold)};
    // The week is tested before the faction, so a chapter with week 0 or higher is labelled as a
    // dungeon. Chapter 3, week 12, threshold 20 gives the context dungeon_3_week_12_stars_20; with
    // week -1 and no faction it gives chapter_3_stars_20.
    if (entry.dungeonWeek >= 0) {
        return {"dungeon_star_reward",
                fmt::format("dungeon_{}_week_{}_stars_{}", chapter, entry.dungeonWeek, threshold)};
    }
    if (ChapterStarRewardManager::IsFactionCampaignChapter(chapter))
        return {"faction_star_reward", fmt::format("faction_{}_stars_{}", chapter, threshold)};
    return {"chapter_star_reward", fmt::format("chapter_{}_stars_{}", chapter, threshold)};
}

// These keys must equal the ones that the profile stores, since rollback erases by exact match and
// reapplying searches for them. Hard chapter keys are kept in the same profile list as ordinary
// chapter keys.
std::string ClaimKeyOf(const ClaimEntry& entry) {
    if (entry.kind == "star_boss") return PlayerProfile::GetBossStarRewardKey(entry.id, entry.threshold);
    if (entry.kind == "star_hard_chapter") {
        return CampaignDifficultyProgression::GetChapterRewardClaimKey(ContentDifficultyTier::Tier2, entry.tier,
                                                                       entry.threshold);
    }
    return PlayerProfile::GetChapterStarRewardKey(entry.tier, entry.threshold);
}

bool IsCurrent(GameServices* services, int generation, const std::string& owner) {
    // Needed after an await, when the account or the services may have been replaced. The live
    // instance is compared first, so a stale `services` pointer is not dereferenced.
    return State().accountGeneration == generation && CurrentOwnerId() == owner &&
           services == GameServices::Instance() && services && services->CurrentPlayer() &&
           services->CurrentPlayer()->playerId == owner;
}

// Declared early because OnFailure calls it ahead of its definition.
bool Reject(GameServices* services, ClaimEntry& entry, const std::string& owner, const std::string& code, bool gaveUp);

}  // namespace

namespace {

struct GrantTotals {
    int64_t gold = 0, gems = 0, energy = 0;
    // Grants with the same id are folded together: two Item grants of 2 and 3 for one id become a
    // single change of 5.
    std::map<std::string, int64_t> items, shards;
};

// Nothing when one grant cannot be read: a promise is granted or taken back whole or not at all.
std::optional<GrantTotals> SumGrants(const std::vector<StarRewardGrant>& rewards) {
    // An empty list counts as unreadable, not as a grant of nothing, so callers neither add nor
    // reverse it.
    if (rewards.empty()) return std::nullopt;
    GrantTotals totals;
    for (const StarRewardGrant& grant : rewards) {
        const bool keyed = grant.type == "Item" || grant.type == "HeroShards";
        // Zero and negative amounts are refused; with `sign` -1 a negative amount would raise the
        // balance.
        if (grant.amount < 1 || (keyed && grant.id.empty())) return std::nullopt;
        // An unknown type discards the totals gathered so far. The profile is still untouched at
        // that point, since AddTotals runs after the whole list has been read.
        if (grant.type == "Gold")
            totals.gold += grant.amount;
        else if (grant.type == "Gems")
            totals.gems += grant.amount;
        else if (grant.type == "Energy")
            totals.energy += grant.amount;
        else if (grant.type == "Item")
            totals.items[grant.id] += grant.amount;
        else if (grant.type == "HeroShards")
            totals.shards[grant.id] += grant.amount;
        else
            return std::nullopt;
    }
    return totals;
}

// Adds the totals once, or takes them away (`sign` -1), no balance falling below 0.
void AddTotals(PlayerProfile& profile, const GrantTotals& totals, int sign) {
    // Spending since the claim can leave less than was granted: reversing 50 from a balance of 30
    // gives 0, not -20. The sum is done in 64 bits before it is clamped.
    const auto moved = [sign](int64_t balance, int64_t amount) {
        return std::max<int64_t>(0, balance + sign * amount);
    };
    profile.gold = moved(profile.gold, totals.gold);
    profile.gems = moved(profile.gems, totals.gems);
    profile.energy = static_cast<int>(moved(profile.energy, totals.energy));
    for (const auto& [id, amount] : totals.items)
        profile.SetItemCount(id, static_cast<int>(moved(profile.GetItemCount(id), amount)));
    for (const auto& [id, amount] : totals.shards)
        profile.SetShardCount(id, static_cast<int>(moved(profile.GetShardCount(id), amount)));
    // Energy was written straight into the profile above, so the manager has to be told of it. A
    // list without energy sends no notice.
    if (totals.energy > 0) EnergyManager::NotifyAuthoritativeChanged();
}

}  // namespace

bool TryReverseStarRewards(PlayerProfile& profile, const std::vector<StarRewardGrant>& rewards) {
    const std::optional<GrantTotals> totals = SumGrants(rewards);
    // False means that the list could not be read and no balance was changed.
    if (!totals) return false;
    AddTotals(profile, *totals, -1);
    return true;
}

// A claim loaded from the store was shown before the game stopped, but the profile that the server sent since does
// not hold it: it is shown again until the server settles it, unless the server's profile shows it claimed already.
void ReapplyStarPresentation(GameServices* services, ClaimEntry& entry, const std::string& owner) {
    // The projectionApplied test keeps a second call from adding the same rewards again.
    if (!services || entry.projectionApplied || !services->CurrentPlayer()) return;
    PlayerProfile& profile = *services->CurrentPlayer();
    // Another account may have signed in while the entry waited; its profile must not receive
    // these rewards.
    if (CurrentOwnerId() != owner || profile.playerId != owner) return;
    auto& claimed = entry.kind == "star_boss" ? profile.claimedBossStarRewards : profile.claimedChapterStarRewards;
    const std::string key = ClaimKeyOf(entry);
    // The flag stays false here, so a later rollback does not subtract rewards that this function
    // did not add.
    if (std::ranges::find(claimed, key) != claimed.end()) return;
    // Read in full before the first change: an unreadable list leaves the balances, the claimed
    // key and the flag as they were.
    const std::optional<GrantTotals> totals = SumGrants(entry.frozenRewards);
    if (!totals) return;
    AddTotals(profile, *totals, +1);
    // Balances, claimed key and flag change together, because rollback relies on the flag to undo
    // the other two.
    claimed.push_back(key);
    entry.projectionApplied = true;
}

// Takes the claim back from the profile of its owner; only a projection that this run applied is taken back.
void RollBackStarPresentation(GameServices* services, ClaimEntry& entry, const std::string& owner,
                              std::string_view reason) {
    if (!services || !entry.projectionApplied || !services->CurrentPlayer()) return;
    PlayerProfile& profile = *services->CurrentPlayer();
    if (CurrentOwnerId() != owner || profile.playerId != owner) return;
    auto& claimed = entry.kind == "star_boss" ? profile.claimedBossStarRewards : profile.claimedChapterStarRewards;
    // The claimed mark goes even when the rewards cannot be reversed; `mutated` then reports
    // false, and the callers in this file go on to request the server's profile.
    std::erase(claimed, ClaimKeyOf(entry));
    const bool mutated = TryReverseStarRewards(profile, entry.frozenRewards);
    // Cleared so that a second call returns at the first check instead of subtracting again.
    entry.projectionApplied = false;
    AnalyticsTracker::Track("reward_projection_rollback", {{"request_id", entry.requestId},
                                                           {"kind", entry.kind},
                                                           {"reason", std::string(reason)},
                                                           {"canonical_balance_mutated", mutated},
                                                           {"authoritative_refresh_requested", true}});
}

namespace {

bool OnEnvelopeMismatch(GameServices* services, ClaimEntry& entry, const std::string& owner) {
    const bool quarantine = entry.attempts > kLastPatientAttempt;
    Log::Warning("{}Star response envelope mismatch; {}", kLogTag,
                 quarantine ? "quarantining projection." : "retaining outbox.");
    AnalyticsTracker::Track("optimistic_claim_settlement", {{"request_id", entry.requestId},
                                                            {"kind", entry.kind},
                                                            {"phase", "response_mismatch"},
                                                            {"committed", false},
                                                            {"quarantined", quarantine},
                                                            {"attempts", entry.attempts + 1}});
    // Until quarantine the shown reward stays, because an answer that does not fit the request
    // does not tell whether this claim went through.
    if (!quarantine) return false;
    RollBackStarPresentation(services, entry, owner, "response_mismatch");
    RequestTrustedRefresh();
    return true;
}

bool OnSuccess(GameServices* services, ClaimEntry& entry, const std::string& owner,
               const StarRewardClaimResult& answer) {
    // The server has accepted the claim either way; this decides whether the rewards shown on the
    // device may stay.
    const bool contract = StarClaimRules::RewardMultisetMatches(entry.frozenRewards, answer.rewards);
    if (!contract) {
        RememberRejection(entry.requestId);
        State().rejectionNeedsRefresh = true;
        // Has to come before ApplyServerResult, or the profile would still hold the promised
        // rewards while the server's differing answer is applied.
        RollBackStarPresentation(services, entry, owner, "reward_contract_changed");
        RequestTrustedRefresh();
    }
    const Origin origin = OriginOf(entry);
    // CurrentPlayer() is dereferenced without a check because IsCurrent has just passed, with no
    // await in between. The answer is applied whether or not the rewards matched.
    const ChapterStarRewardClaimResult applied = ChapterStarRewardManager::ApplyServerResult(
        *services->CurrentPlayer(), answer, origin.source, origin.context, owner);
    const bool firstTome = entry.kind == "star_chapter" && entry.tier == 1 && entry.threshold == 20;
    // Matching rewards are required, so a reward that was just withdrawn does not set the tutorial
    // flag. An "already_claimed" answer sets it even when applying reports no success.
    if (firstTome && contract && (applied.success || answer.errorCode == "already_claimed")) {
        Prefs::SetInt("tut_pending_skilltome", 1);
        Prefs::Save();
    }
    AnalyticsTracker::Track("optimistic_claim_settlement",
                            {{"request_id", entry.requestId},
                             {"kind", entry.kind},
                             {"phase", answer.alreadyProcessed ? "recovered" : "committed"},
                             {"committed", true},
                             {"already_processed", answer.alreadyProcessed},
                             {"reward_contract_match", contract},
                             {"attempts", entry.attempts + 1}});
    return true;
}

bool OnFailure(GameServices* services, ClaimEntry& entry, const std::string& owner,
               const StarRewardClaimResult& answer) {
    const std::string& code = answer.errorCode;
    // Tested first, so that this code leads to a rollback and a refresh without the request id
    // being remembered as rejected.
    if (code == "already_claimed") {
        RollBackStarPresentation(services, entry, owner, "already_claimed");
        RequestTrustedRefresh();
        return true;
    }
    if (StarClaimRules::IsTerminalStarError(code)) {
        // A terminal refusal is remembered together with its code; giving up after too many
        // attempts, below, is not.
        RememberRejection(entry.requestId, code);
        State().rejectionNeedsRefresh = true;
        return Reject(services, entry, owner, code, false);
    }
    // Any other code, an empty one included, is retried until the attempts reach the limit, and
    // the reward stays shown meanwhile.
    if (entry.attempts >= MaxAttemptsBeforeGiveUp) return Reject(services, entry, owner, code, true);
    return false;
}

bool Reject(GameServices* services, ClaimEntry& entry, const std::string& owner, const std::string& code, bool gaveUp) {
    // An empty code gets a fallback reason for the rollback event; the log and the rejection event
    // keep it empty.
    RollBackStarPresentation(services, entry, owner, code.empty() ? "star_reward_rejected" : code);
    RequestTrustedRefresh();
    Log::Warning("{}Server rejected {}: {}{}", kLogTag, entry.requestId, code,
                 gaveUp ? fmt::format(" (gave up after {} attempts)", entry.attempts) : "");
    AnalyticsTracker::Track(
        "optimistic_claim_rejected",
        {{"request_id", entry.requestId}, {"error_code", code}, {"attempts", entry.attempts}, {"gave_up", gaveUp}});
    return true;
}

}  // namespace

Task<bool> SettleStarAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                           std::string ownerId) {
    // Without a backend nothing can be asked, so the entry is kept and its shown reward is left
    // alone.
    if (!services || !services->Backend()) co_return false;
    const StarRewardClaimRequest request = BuildRequest(*entry);
    // Held locally so that the backend outlives the suspension even if the services let go of it.
    const std::shared_ptr<IBackendService> backend = services->Backend();
    StarRewardClaimResult answer;
    try {
        answer = co_await backend->ClaimStarReward(request);
    } catch (const std::exception& fault) {
        if (State().accountGeneration == generation && CurrentOwnerId() == ownerId)
            Log::Warning("{}Star settle threw (will retry): {}", kLogTag, fault.what());
        // The request may have reached the server before the failure, so nothing is rolled back
        // and the next attempt uses the same request id.
        co_return false;
    }
    // Everything below changes the profile or the entry, so the account is checked first, right
    // after the await.
    if (!IsCurrent(services, generation, ownerId)) co_return false;
    // The answer has to fit the request before its success flag or error code is acted on.
    if (!ChapterStarRewardManager::IsExactStarRewardResponse(request, answer))
        co_return OnEnvelopeMismatch(services, *entry, ownerId);
    // alreadyProcessed takes the success path even when success is false: the server handled this
    // request earlier, for instance when the first answer was lost on the way.
    if (answer.success || answer.alreadyProcessed) co_return OnSuccess(services, *entry, ownerId, answer);
    co_return OnFailure(services, *entry, ownerId, answer);
}

}  // namespace qv::OptimisticClaimCoordinator
