/*
 * Carries out a talent upgrade, either on the device or through the server with a journal that
 * survives interruptions. Prepare checks a tap and looks for a parked request, and RunAsync then
 * performs the order and reports its outcome to analytics. Online, a parked request is finished in
 * place of the tapped upgrade; otherwise a new one is journalled and sent. Replies pass through
 * one settling step, which updates the profile, closes or keeps the journal entry and tells the
 * player.
 */
#include "heroes/talent_upgrade.h"

#include "analytics/analytics_tracker.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/faction_feature_gate.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "core/records/upgrade_records.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/trusted_upgrade_state_applier.h"
#include "ui/common/toast.h"

namespace qv::TalentUpgrade {
namespace {

namespace Journal = DurablePendingEconomy;
// How a run ended, as analytics name it.
using Outcome = std::string;

// Also the lowest version accepted from the journal, so raising it makes older parked requests
// count as unreadable.
constexpr int kSchemaVersion = 4;
constexpr const char* kRequestAction = "talent_upgrade";
// Serves as error code and as quarantine reason. Prepare compares against it to ignore entries
// that were set aside.
constexpr const char* kInvalidPayload = "journal_payload_invalid";
constexpr const char* kRecovered = "Previous talent upgrade recovered.";
constexpr const char* kMismatch = "Talent response did not match this hero. Please refresh.";

void AnnounceUpgrade(HeroTalentTree tree, int node) {
    const HeroTalentNodeDefinition* definition = HeroTalentSystem::GetDefinition(tree, node);
    Toast::Show(fmt::format("{} upgraded.", definition ? definition->name : "Talent"));
}

// Records the outcome and, when the profile may lag behind the server, also asks for a refresh.
void Resolve(const std::string& requestId, const Journal::Outcome& outcome) {
    Journal::Resolve(TalentEconomyFlow, requestId, outcome);
    if (outcome.profileSyncPending) GameServices::Instance()->RequestTrustedProfileRefreshAfterProgression();
}

Task<Outcome> UpgradeOnDevice(Order order) {
    const auto verdict = HeroTalentSystem::TrySpendLocal(*order.account.profile, *order.hero, order.tree, order.node);
    if (!verdict) {
        Toast::Show(verdict.reason);
        co_return "failed";
    }
    co_await order.account.backend->SavePlayerProfile(order.account.profile);
    AnnounceUpgrade(order.tree, order.node);
    co_return "success";
}

// The order of checks matters: first that the reply belongs to this request, then whether it
// succeeded, then whether it can be applied. Only after the profile has taken the change is the
// entry marked committed.
Outcome Settle(const Order& order, const TrustedUpgradeRequest& request, const TrustedUpgradeResult& result) {
    // An empty response has no envelope to compare, so it skips this check and is handled as a
    // failure below.
    if (result.errorCode != "empty_response" && !TrustedUpgradeStateApplier::MatchesResponseEnvelope(request, result)) {
        Resolve(request.requestId, {.profileSyncPending = true,
                                    .errorCode = "response_mismatch",
                                    .errorMessage = "Talent response did not match the pending request"});
        Toast::Show(kMismatch);
        return "response_mismatch";
    }
    if (!result.success) {
        const bool unanswered = result.errorCode == "empty_response";
        Resolve(request.requestId,
                {.profileSyncPending = result.errorCode == "target_reached",
                 .errorCode = result.errorCode,
                 .errorMessage = unanswered ? "Talent upgrade returned an empty response." : result.errorMessage});
        // A refused replay gets the undone notice instead of this toast. For a fresh order the
        // first test is already true, so the toast is shown.
        if (!order.parked || !TellIfReplayRefused(request, result)) {
            Toast::Show(OrElse(unanswered ? "" : result.errorMessage,
                               "Talent upgrade is still being confirmed. Tap again to resume."));
        }
        // "rejected" means the server certainly changed nothing; anything else may still take
        // effect and is reported as pending.
        return Journal::IsDefinitiveNoChange(result.errorCode, result.errorMessage) ? "rejected" : "pending";
    }
    // The server accepted the upgrade but the profile could not take it, so the entry is not
    // recorded as a plain success.
    if (!TrustedUpgradeStateApplier::Apply(*order.account.profile, result)) {
        Resolve(request.requestId,
                Journal::UnappliedOutcome(result.alreadyProcessed,
                                          "Talent response requires canonical profile reconciliation"));
        Toast::Show(kMismatch);
        return "apply_pending";
    }
    Resolve(request.requestId, {.committed = true,
                                .alreadyProcessed = result.alreadyProcessed,
                                .errorCode = result.errorCode,
                                .errorMessage = result.errorMessage});
    // The name comes from the request, not the order, because a parked request may concern another
    // talent than the one tapped. A fresh upgrade whose hero is off screen ends without a toast.
    if (order.isHeroOnScreen && order.isHeroOnScreen(request.heroId)) {
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): both kinds of request carry a valid tree
        AnnounceUpgrade(*HeroTalentSystem::TryParseTree(request.talentTree), request.talentNode);
    } else if (order.parked) {
        Toast::Show(kRecovered);
    }
    return "success";
}

// Order and request are taken by value because the callers' locals are gone once this coroutine
// suspends.
Task<Outcome> Send(Order order, TrustedUpgradeRequest request) {
    Journal::MarkActive(TalentEconomyFlow, request.requestId);
    const TrustedUpgradeResult result = co_await order.account.backend->RequestTrustedUpgrade(request);
    // After an account change the reply is not settled: the profile is untouched and the journal
    // entry is left unresolved.
    co_return order.account.IsCurrent() ? Settle(order, request, result) : "failed";
}

Task<Outcome> SendNew(const Order& order) {
    // The request names the rank to reach, not a step: from rank 2 the target is 3. A replay can
    // therefore be compared with the current rank.
    const TrustedUpgradeRequest request{
        .schemaVersion = kSchemaVersion,
        .requestId = Guid::New(),
        .action = kRequestAction,
        .heroId = order.hero->name,
        .talentTree = HeroTalentSystem::TreeKey(order.tree),
        .talentNode = order.node,
        .targetLevel = HeroTalentSystem::GetRank(*order.account.profile, order.hero->name, order.tree, order.node) + 1};
    // Must come before sending, so that an interruption at any later point leaves a record to
    // resume from.
    Journal::Put(TalentEconomyFlow, TalentEconomyAction,
                 fmt::format("{}|{}|{}", request.heroId, request.talentTree, request.talentNode), request.requestId,
                 ToJsonText(request));
    return Send(order, request);
}

// Both are for a parked request, and a tree is found only in a request that could be read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
// It can never be sent, so once the server's profile is in it must stop standing in the way of new upgrades.
Task<Outcome> SetAsideUnreadable(Order order) {
    // Calls the journal directly, as the refresh is awaited just below and need not be requested
    // as well.
    Journal::Resolve(TalentEconomyFlow, order.parked->requestId,
                     {.profileSyncPending = true,
                      .errorCode = kInvalidPayload,
                      .errorMessage = "Pending talent request payload is invalid"});
    Toast::Show("A previous talent upgrade needs a profile refresh.");
    const bool refreshed = co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);
    // Set aside only once fresh data is in for the same account. Otherwise the entry stays, and a
    // later tap can try this again.
    if (refreshed && order.account.IsCurrent()) Journal::Quarantine(*order.parked, kInvalidPayload, kInvalidPayload);
    co_return "failed";
}

Task<Outcome> FinishParked(const Order& order) {
    const auto request = FromJsonText<TrustedUpgradeRequest>(order.parked->payload);
    const auto tree = request ? IsValidDurableTalentRequest(*order.parked, *request) : std::nullopt;
    if (!tree) return SetAsideUnreadable(order);
    // If the profile already shows rank 3 and the parked target is 3, the upgrade has gone through
    // and is closed without sending.
    if (HeroTalentSystem::GetRank(*order.account.profile, request->heroId, *tree, request->talentNode) >=
        request->targetLevel) {
        Resolve(request->requestId, {.committed = true, .alreadyProcessed = true});
        Toast::Show(kRecovered);
        return FromResult(Outcome("already_applied"));
    }
    Toast::Show("Finishing your previous talent upgrade first.");
    return Send(order, *request);
}
// NOLINTEND(bugprone-unchecked-optional-access)

Task<Outcome> Start(const Order& order) {
    // Checked first, since the device path uses no journal.
    if (order.account.backend->IsOffline()) return UpgradeOnDevice(order);
    return order.parked ? FinishParked(order) : SendNew(order);
}

// "Diza's Iron Bark Rank 2", as the undone notice names it.
std::string SubjectOf(const TrustedUpgradeRequest& request) {
    const HeroData* hero = HeroDatabase::GetById(request.heroId);
    const std::optional<HeroTalentTree> tree = HeroTalentSystem::TryParseTree(request.talentTree);
    const HeroTalentNodeDefinition* node = tree ? HeroTalentSystem::GetDefinition(*tree, request.talentNode) : nullptr;
    return fmt::format("{}'s {} Rank {}", hero ? hero->heroName : request.heroId, node ? node->name : "talent",
                       request.targetLevel);
}

}  // namespace

// Returns true only if it showed the notice, so the caller knows whether to speak itself.
// "target_reached" is excluded because the rank is held and nothing was undone.
bool TellIfReplayRefused(const TrustedUpgradeRequest& request, const TrustedUpgradeResult& result) {
    if (result.success || result.errorCode == "target_reached" ||
        !Journal::IsDefinitiveNoChange(result.errorCode, result.errorMessage))
        return false;
    OptimisticUpgradeCoordinator::TellUpgradeUndone(SubjectOf(request), result.errorMessage);
    return true;
}

// The order keeps the hero's address, so the hero must outlive the run. An unavailable feature is
// refused silently, other refusals with a toast.
std::optional<Order> Prepare(const HeroData& hero, HeroTalentTree tree, int node) {
    if (!FactionFeatureGate::IsAvailable()) return std::nullopt;
    Order order{AccountFence::Capture(), &hero, tree, node};
    if (!order.account.backend || !order.account.profile) {
        Toast::Show("Talent service is not ready.");
        return std::nullopt;
    }
    if (!order.account.backend->IsOffline()) order.parked = Journal::GetPending(TalentEconomyFlow, TalentEconomyAction);
    if (order.parked && order.parked->quarantineReason == kInvalidPayload) order.parked.reset();
    const auto verdict = HeroTalentSystem::CanUpgrade(*order.account.profile, hero, tree, node);
    // A parked request passes even when the tapped talent cannot be upgraded, because the run will
    // finish the parked one instead.
    if (order.parked || verdict) return order;
    Toast::Show(verdict.reason);
    return std::nullopt;
}

// Exceptions end here and the outcome stays "pending", since the server may have acted before the
// fault. Analytics name the tapped talent, even when a parked request for another was finished.
Task<> RunAsync(Order order) {
    Outcome outcome = "pending";
    try {
        outcome = co_await Start(order);
    } catch (const std::exception& fault) {
        Log::Warning("[FactionTalents] Upgrade failed: {}", fault.what());
        Toast::Show("Talent upgrade interrupted. Tap again to resume safely.");
    }
    AnalyticsTracker::Track("faction_talent_upgrade", {{"hero", order.hero->name},
                                                       {"tree", HeroTalentSystem::TreeKey(order.tree)},
                                                       {"node", order.node},
                                                       {"outcome", outcome}});
}

// Gives the tree only if the payload matches its journal entry and its fields are in range;
// callers take an empty result as unreadable.
std::optional<HeroTalentTree> IsValidDurableTalentRequest(const Journal::Entry& entry,
                                                          const TrustedUpgradeRequest& request) {
    const bool belongs =
        entry.flow == TalentEconomyFlow && entry.action == TalentEconomyAction && entry.requestId == request.requestId;
    // Node indexes start at 0 and target ranks at 1, so a target of 0 is refused while node 0 is
    // valid.
    const bool wellFormed = request.schemaVersion >= kSchemaVersion && request.action == kRequestAction &&
                            !request.heroId.empty() && request.talentNode >= 0 &&
                            request.talentNode < HeroTalentSystem::NodeCountPerTree && request.requestedLevels == 1 &&
                            request.targetLevel >= 1 && request.targetLevel <= HeroTalentSystem::MaxRank;
    return belongs && wellFormed ? HeroTalentSystem::TryParseTree(request.talentTree) : std::nullopt;
}

}  // namespace qv::TalentUpgrade
