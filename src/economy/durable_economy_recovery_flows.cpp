// Each flow's replay: the payload read back as its request, sent again unchanged, and the answer checked against it.
#include "economy/durable_economy_recovery_flows.h"

#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "core/records/battle_records.h"
#include "core/records/roulette_records.h"
#include "core/records/shop_records.h"
#include "core/records/summon_records.h"
#include "core/records/upgrade_records.h"
#include "economy/energy_manager.h"
#include "economy/trusted_upgrade_state_applier.h"
#include "guild/service/guild_manager.h"
#include "heroes/talent_upgrade.h"
#include "summon/recovered_pulls.h"
#include "summon/roulette_manager.h"
#include "tutorial/energy_onboarding.h"

namespace qv::DurableEconomyRecovery {
namespace {

namespace Journal = DurablePendingEconomy;
using Journal::EntryRef;

constexpr const char* kLogTag = "[EconomyRecovery] ";
constexpr const char* kOrreryContract = "orrery_ignaris_v1";

template <class Result>
std::string MessageOf(const Result& result) {
    return result.errorMessage;
}
// The market result keeps its text under another name. A plain function is preferred to the
// template, so the shared replay code can call MessageOf for any result.
std::string MessageOf(const DailyMarketResult& result) { return result.message; }

// How one flow is replayed. Every check may be absent.
template <class Request, class Result>
struct Flow {
    // The backend method that carries the request, called by ReplayAsync on the backend of the
    // moment.
    Task<Result> (IBackendService::*send)(Request);
    // Asked before sending; a refusal quarantines the entry as corrupt without a call to the
    // server.
    bool (*isValidRequest)(const Request&) = nullptr;
    // Asked of successful answers alone, after the request id has been compared. It tells whether
    // the answer is about the same goods and price.
    bool (*matches)(const Request&, const Result&) = nullptr;
    // Records a success that passed the checks. Without one, CommitPlainly does it.
    bool (*commit)(GameServices*, const Journal::Entry&, const Result&, DateTime) = nullptr;
    // Whether a refusal that names another request is taken for an answer to another request.
    bool refusalsNameTheRequest = true;
};

// Nothing for a payload that holds no request; a payload that is not a request at all throws, and so is retried.
template <class Request>
std::optional<Request> ReadPayload(const std::string& payload) {
    std::string error;
    const std::optional<Json> json = Json::Parse(payload, &error);
    // Text cut off halfway ends here: RecoverOneAsync catches the exception and records a failed
    // attempt. A payload that parses but holds no value returns nothing instead, and ReplayAsync
    // quarantines it.
    if (!json) throw std::runtime_error("unreadable journal payload: " + error);
    if (!json->HasValue()) return std::nullopt;
    std::optional<Request> request = FromJson<Request>(*json, &error);
    if (!request) throw std::runtime_error("unreadable journal payload: " + error);
    return request;
}

template <class Result>
bool CommitPlainly(GameServices* services, const Journal::Entry& entry, const Result& answer, DateTime started) {
    // The profile is brought up to date from the answer's snapshot if it has one; without it the
    // repair that ResolveCommitted queues stays for the readback.
    return ResolveCommitted(services, entry, answer.alreadyProcessed, answer.profileSyncPending, answer.trustedProfile,
                            answer.errorCode, MessageOf(answer), started);
}

// The common path of a replay: read, check, send, compare, record. The entry is taken by value as
// a shared pointer, so it outlives its removal from the journal and the commit functions can still
// read its flow and id after Resolve.
template <class Request, class Result>
Task<bool> ReplayAsync(GameServices* services, EntryRef entry, DateTime started, Flow<Request, Result> flow) {
    const std::optional<Request> request = ReadPayload<Request>(entry->payload);
    // The payload must carry the id that the entry is filed under, because the answer is compared
    // with the entry's id and a different one could not be matched to it.
    if (!request || request->requestId != entry->requestId || (flow.isValidRequest && !flow.isValidRequest(*request)))
        co_return ResolveCorrupt(*entry);
    // This copy keeps the backend alive until the answer is in, even if the services replace
    // theirs meanwhile.
    const std::shared_ptr<IBackendService> backend = services->Backend();
    const Result answer = co_await (backend.get()->*flow.send)(*request);
    // The answer is dropped if the account changed during the call. The entry stays unresolved in
    // its owner's journal, and a later replay asks again under the same id.
    if (!RecoveryContextIsCurrent(services)) co_return false;
    if (!answer.success) {
        // A failure that names another request belongs to it; one that names none is the device's own.
        if (flow.refusalsNameTheRequest && !answer.requestId.empty() && answer.requestId != entry->requestId)
            co_return ResolveMismatch(*entry);
        // A failure without code or text gets a code of its own, so that the entry's last error
        // tells what happened.
        if (answer.errorCode.empty() && MessageOf(answer).empty())
            co_return ResolveFailure(*entry, "empty_response", "Empty server response", started);
        co_return ResolveFailure(*entry, answer.errorCode, MessageOf(answer), started);
    }
    // A success has to name the request: here an empty id is a mismatch too, unlike in a refusal.
    if (answer.requestId != entry->requestId || (flow.matches && !flow.matches(*request, answer)))
        co_return ResolveMismatch(*entry);
    co_return (flow.commit ? flow.commit : &CommitPlainly<Result>)(services, *entry, answer, started);
}

// A spin that the service committed while its answer was lost is shown when the Orrery next opens.
bool CommitRouletteSpin(GameServices* services, const Journal::Entry& entry, const RouletteSpinResult& answer,
                        DateTime started) {
    // The commit is recorded before the pulls are kept, so that trouble in keeping them cannot
    // cause the spin to be replayed.
    const bool committed = CommitPlainly(services, entry, answer, started);
    if (const auto& profile = services->CurrentPlayer(); committed && profile)
        RecoveredPulls::Keep(profile->playerId, answer);
    return committed;
}

// The checks add up with the schema of the request. Below 4 just the stake is compared, and an
// answer that leaves it empty passes. From 4 the payment is checked as well, from 5 the essence
// and shard totals, and from 7 the rotation.
bool RouletteMatches(const RouletteSpinRequest& request, const RouletteSpinResult& answer) {
    if (!answer.stake.empty() && answer.stake != request.stake) return false;
    if (request.schemaVersion >= 4) {
        // Paying by sigil must cost exactly one, any other mode none. For gems the request sets a
        // ceiling: with a maximum of 300 an answer of 250 passes and 301 does not. An answer whose
        // schema version is below 1 counts as not naming one.
        const int sigils = request.paymentMode == "sigil" ? 1 : 0;
        if ((answer.schemaVersion >= 1 && answer.schemaVersion != request.schemaVersion) ||
            answer.paymentMode != request.paymentMode || answer.gemsSpent < 0 ||
            answer.gemsSpent > request.maxGemCost || answer.orrerySigilsSpent != sigils ||
            answer.orreryContractId != kOrreryContract)
            return false;
    }
    if (request.schemaVersion >= 5) {
        // Both sides must be on reward policy 1, and no more shards may be awarded than were
        // offered: 12 awarded out of 10 is a mismatch.
        if (request.rewardPolicyVersion != 1 || answer.rewardPolicyVersion != 1 || answer.orreryEssenceAwarded < 0 ||
            answer.orreryEssenceBalance < 0 || answer.shardsOfferedTotal < answer.shardsAwardedTotal)
            return false;
    }
    return request.schemaVersion < 7 || RouletteManager::RotationMatches(request, answer);
}

// Looks the offer up in the catalogue as it is built now, not as it was when the request was
// journalled. The offer is returned as a copy, so the caller does not depend on how long the
// catalogue lives.
std::optional<OrreryEssenceOffer> FindOffer(const std::string& offerId) {
    for (const OrreryEssenceOffer& offer : RouletteManager::BuildEssenceCatalog()) {
        if (offer.offerId == offerId) return offer;
    }
    return std::nullopt;
}

bool IsValidEssenceRequest(const OrreryEssenceExchangeRequest& request) {
    // An offer that the catalogue no longer holds fails here, so its entry is quarantined before
    // anything is sent.
    return request.schemaVersion == 1 && request.catalogVersion == 1 && request.maxEssenceCost >= 0 &&
           !request.offerId.empty() && FindOffer(request.offerId);
}

bool EssenceMatches(const OrreryEssenceExchangeRequest& request, const OrreryEssenceExchangeResult& answer) {
    const std::optional<OrreryEssenceOffer> offer = FindOffer(request.offerId);
    // The price must equal the catalogue's and also stay within the request's ceiling. For an
    // offer of 40 under a ceiling of 50, an answer of 40 passes while 39 or 45 is a mismatch.
    return offer && answer.schemaVersion == request.schemaVersion && answer.catalogVersion == request.catalogVersion &&
           answer.offerId == request.offerId && answer.essenceSpent >= 0 &&
           answer.essenceSpent <= request.maxEssenceCost && answer.essenceSpent == offer->essenceCost &&
           answer.orreryEssenceBalance >= 0 && answer.rewardItemKey == offer->rewardItemKey &&
           answer.rewardAmount == offer->rewardAmount;
}

// This check and the two after it compare the goods alone; ReplayAsync has already compared the
// ids.
bool ChestMatches(const ChestOpenRequest& request, const ChestOpenResult& answer) {
    return answer.chestItemKey == request.chestItemKey;
}

bool PurchaseMatches(const ShopPurchaseRequest& request, const ShopPurchaseResult& answer) {
    return answer.itemId == request.itemId;
}

bool SweepMatches(const SweepRequest& request, const ServerSweepResult& answer) {
    return answer.stageId == request.stageId;
}

Flow<OrreryEssenceExchangeRequest, OrreryEssenceExchangeResult> EssenceFlow() {
    // A refusal that names another id is recorded as an ordinary failure here, so the entry can be
    // retried instead of being quarantined.
    return {.send = &IBackendService::ExchangeOrreryEssence,
            .isValidRequest = &IsValidEssenceRequest,
            .matches = &EssenceMatches,
            .refusalsNameTheRequest = false};
}

// A market answer that names no action is taken for the request's own.
Flow<DailyMarketRequest, DailyMarketResult> MarketFlow() {
    // A request without an action is quarantined unsent.
    return {.send = &IBackendService::RequestDailyMarketAction,
            .isValidRequest = [](const DailyMarketRequest& request) { return !request.action.empty(); },
            .matches =
                [](const DailyMarketRequest& request, const DailyMarketResult& answer) {
                    return answer.action.empty() || answer.action == request.action;
                }};
}

// Applies the trusted profile, or failing that the balances that the answer reports.
bool CommitEnergy(GameServices* services, const Journal::Entry& entry, const EnergyRefillResult& answer,
                  DateTime started) {
    // Recorded before the profile is touched. Whatever throws below is logged, and the refill
    // remains committed.
    Journal::Resolve(entry.flow, entry.requestId, Journal::CommittedOutcome(answer, ElapsedMs(started)));
    try {
        if (!ApplyTrusted(services, answer.trustedProfile)) {
            if (const auto& profile = services->CurrentPlayer()) {
                // Reached when the snapshot is absent, unsuccessful or deferred. Negative balances
                // become 0. The repair is not completed on this path, since two fields are not the
                // whole profile.
                profile->gems = std::max<int64_t>(0, answer.gemsBalance);
                profile->energy = std::max(0, answer.energyAfter);
            }
        } else if (!answer.profileSyncPending) {
            // Even an applied snapshot leaves the repair open while the server reports that its
            // profile is still syncing.
            Journal::CompleteProjectionRepair(entry.flow, entry.requestId, "trusted_response", ElapsedMs(started));
        }
    } catch (const std::exception& fault) {
        Log::Warning("{}Energy committed; projection remains queued: {}", kLogTag, fault.what());
    }
    // Kept apart from the block above so that a failure in applying the profile does not keep the
    // listeners from being told.
    try {
        EnergyManager::NotifyAuthoritativeChanged();
        // A refill that cost no gems is taken as the first, free one.
        if (answer.gemsSpent < 1) EnergyOnboarding::MarkFirstRefillUsed();
    } catch (const std::exception& fault) {
        Log::Warning("{}Energy committed; presentation failed: {}", kLogTag, fault.what());
    }
    return true;
}

bool CommitArenaRefill(GameServices* services, const Journal::Entry& entry, const ArenaRefillResult& answer,
                       DateTime started) {
    Journal::Resolve(entry.flow, entry.requestId, Journal::CommittedOutcome(answer, ElapsedMs(started)));
    // Declared outside the try block because the balance fallback below depends on it. It stays
    // true if the snapshot was applied and completing the repair then threw.
    bool applied = false;
    try {
        applied = ApplyTrusted(services, answer.trustedProfile);
        if (applied && !answer.profileSyncPending)
            Journal::CompleteProjectionRepair(entry.flow, entry.requestId, "trusted_response", ElapsedMs(started));
    } catch (const std::exception& fault) {
        Log::Warning("{}Arena refill committed; projection remains queued: {}", kLogTag, fault.what());
    }
    if (const auto& profile = services->CurrentPlayer()) {
        // The attempt counters are written from the answer even after a snapshot was applied. For
        // the limits and the refill number, 0 means that nothing was reported, so the old value
        // stays.
        if (answer.maxDailyAttempts > 0) profile->pvpMaxDailyAttacks = answer.maxDailyAttempts;
        // Zero attempts left is a real count, so here a negative number marks an absent value.
        if (answer.attemptsRemaining >= 0) profile->pvpDailyAttacks = answer.attemptsRemaining;
        if (answer.refillNumberToday > 0) profile->arenaRefillsToday = answer.refillNumberToday;
        if (answer.maxRefillsPerDay > 0) profile->arenaRefillsMaxPerDay = answer.maxRefillsPerDay;
        // An applied snapshot already set the gems, so the answer's balance is used just when none
        // was.
        if (!applied) profile->gems = std::max<int64_t>(0, answer.gemsBalance);
    }
    try {
        LadderManager::NotifyArenaStateChanged();
    } catch (const std::exception& fault) {
        Log::Warning("{}Arena refill committed; presentation failed: {}", kLogTag, fault.what());
    }
    return true;
}

// The account that a talent upgrade was journalled for is still the one signed in, and the entry still pending.
bool IsCurrentFactionTalentRecoveryContext(GameServices* services, const EntryRef& entry, const AccountFence& owner) {
    // Asked again after each wait. It uses the fence captured at the start, and comparing the
    // backend's player id catches a backend object that has moved to another account.
    return Journal::IsCurrentEntry(entry) && services && services == GameServices::Instance() && owner.IsCurrent() &&
           owner.OwnsProfile() && owner.backend->PlayerId() == owner.playerId;
}

Task<bool> RecoverFactionTalentAsync(GameServices* services, EntryRef entry, DateTime started) {
    const AccountFence owner = AccountFence::Capture();
    // A suspended entry was answered with feature_unavailable. It is passed over until MarkActive
    // lifts the suspension or another answer clears it.
    if (!IsCurrentFactionTalentRecoveryContext(services, entry, owner) || entry->accountSwitchSafeSuspended)
        co_return false;
    const std::optional<TrustedUpgradeRequest> request = ReadPayload<TrustedUpgradeRequest>(entry->payload);
    // The check yields the talent tree that the rank lookup needs, or nothing if the entry and its
    // payload do not make a valid talent request.
    const std::optional<HeroTalentTree> tree =
        request ? TalentUpgrade::IsValidDurableTalentRequest(*entry, *request) : std::nullopt;
    if (!tree) co_return ResolveCorrupt(*entry);
    // The profile may already show the upgrade: with a target of 3, rank 3 or 4 settles the entry
    // without a call, and no repair is queued because the profile needs none. Rank 2 is sent.
    if (HeroTalentSystem::GetRank(*owner.profile, request->heroId, *tree, request->talentNode) >=
        request->targetLevel) {
        Journal::Resolve(entry->flow, entry->requestId,
                         {.committed = true, .alreadyProcessed = true, .latencyMs = ElapsedMs(started)});
        co_return true;
    }
    const TrustedUpgradeResult answer = co_await owner.backend->RequestTrustedUpgrade(*request);
    if (!IsCurrentFactionTalentRecoveryContext(services, entry, owner)) co_return false;
    // Tested before the envelope, so that a wholly empty answer counts as a failed attempt and not
    // as an answer to another request.
    if (answer.requestId.empty() && answer.errorCode.empty() && !answer.success)
        co_return ResolveFailure(*entry, "empty_response", "Empty server response", started);
    if (!TrustedUpgradeStateApplier::MatchesResponseEnvelope(*request, answer)) co_return ResolveMismatch(*entry);
    if (!answer.success) {
        // The server says that the level is already reached while the local rank is below it, so
        // the profile is read back before the refusal is recorded.
        if (answer.errorCode == "target_reached") co_await services->RefreshTrustedProfileAsync(true);
        // The readback is another wait in which the account can change, hence a second check
        // before the player is told.
        if (!IsCurrentFactionTalentRecoveryContext(services, entry, owner)) co_return false;
        TalentUpgrade::TellIfReplayRefused(*request, answer);
        co_return ResolveFailure(*entry, answer.errorCode, answer.errorMessage, started);
    }
    // Recorded before applying. If Apply returns false or throws, the upgrade still counts as
    // settled and the repair is left to a readback.
    Journal::Resolve(entry->flow, entry->requestId, Journal::CommittedOutcome(answer, ElapsedMs(started)));
    try {
        if (TrustedUpgradeStateApplier::Apply(*owner.profile, answer))
            Journal::CompleteProjectionRepair(entry->flow, entry->requestId, "trusted_response", ElapsedMs(started));
    } catch (const std::exception& fault) {
        Log::Warning("{}Talent upgrade committed; projection remains queued: {}", kLogTag, fault.what());
    }
    co_return true;
}

Task<bool> RecoverGuildEconomyAsync(EntryRef entry, DateTime started) {
    const std::shared_ptr<IGuildBackend> guilds = GuildManager::Backend();
    // An empty task stands both for no guild backend and for a backend that offers no recovery for
    // the entry. Each is recorded as a failed attempt. The local pointer and the entry taken by
    // value keep both objects alive during the wait.
    Task<bool> recovery = guilds ? guilds->RecoverPendingEconomyAsync(*entry) : Task<bool>();
    if (!recovery)
        co_return ResolveFailure(*entry, "backend_unavailable", "Trusted guild backend is unavailable", started);
    co_return co_await recovery;
}

}  // namespace

// Chooses the request and result types by the entry's flow. Exceptions are left to
// RecoverOneAsync, which records them as failed attempts.
Task<bool> ReplayByFlowAsync(GameServices* services, EntryRef entry, DateTime started) {
    using Backend = IBackendService;
    const std::string& flow = entry->flow;
    // Has to come before the general shop case, which takes every other action as a purchase.
    if (flow == "shop" && entry->action == "open") {
        co_return co_await ReplayAsync(
            services, entry, started,
            Flow<ChestOpenRequest, ChestOpenResult>{.send = &Backend::RequestOpenChest, .matches = &ChestMatches});
    }
    if (flow == "shop") {
        co_return co_await ReplayAsync(services, entry, started,
                                       Flow<ShopPurchaseRequest, ShopPurchaseResult>{
                                           .send = &Backend::RequestShopPurchase, .matches = &PurchaseMatches});
    }
    if (flow == "summon") {
        co_return co_await ReplayAsync(services, entry, started,
                                       Flow<SummonRequest, SummonResult>{.send = &Backend::RequestSummon});
    }
    if (flow == "roulette") {
        co_return co_await ReplayAsync(
            services, entry, started,
            Flow<RouletteSpinRequest, RouletteSpinResult>{
                .send = &Backend::RequestRouletteSpin, .matches = &RouletteMatches, .commit = &CommitRouletteSpin});
    }
    if (flow == "orrery_essence") co_return co_await ReplayAsync(services, entry, started, EssenceFlow());
    if (flow == "energy") {
        co_return co_await ReplayAsync(services, entry, started,
                                       Flow<EnergyRefillRequest, EnergyRefillResult>{
                                           .send = &Backend::RequestEnergyRefill, .commit = &CommitEnergy});
    }
    if (flow == "arena") {
        co_return co_await ReplayAsync(services, entry, started,
                                       Flow<ArenaRefillRequest, ArenaRefillResult>{
                                           .send = &Backend::RequestArenaAttemptRefill, .commit = &CommitArenaRefill});
    }
    if (flow == "sweep") {
        co_return co_await ReplayAsync(
            services, entry, started,
            Flow<SweepRequest, ServerSweepResult>{.send = &Backend::RequestSweep, .matches = &SweepMatches});
    }
    if (flow == "market") co_return co_await ReplayAsync(services, entry, started, MarketFlow());
    if (flow == "faction_talent") co_return co_await RecoverFactionTalentAsync(services, entry, started);
    if (flow == "guild_create" || flow == "guild_donation") co_return co_await RecoverGuildEconomyAsync(entry, started);
    // No replay exists for such a flow, so another attempt would end here again; the entry is set
    // aside instead of being retried.
    Journal::Quarantine(*entry, "unsupported_recovery_flow", "unsupported_recovery_flow");
    co_return false;
}

}  // namespace qv::DurableEconomyRecovery
