// RequestSummon, RequestRouletteSpin, GetOrreryEssenceCatalog and ExchangeOrreryEssence: the gem summon and the Orrery
// rolled and paid on the service, by the rules the offline game rolls with. A granted spin or exchange is kept under
// its request id and answered again, marked as already processed, with the player's snapshot as it is now; a refusal is
// judged again.
#include "base/collections.h"
#include "core/profile/player_profile.h"
#include "core/records/roulette_records.h"
#include "core/records/summon_records.h"
#include "service/functions/claim_replay.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"
#include "summon/roulette_manager.h"
#include "summon/rules/roulette_progress.h"
#include "summon/rules/roulette_server_spin.h"
#include "summon/rules/standard_summon.h"
#include "summon/summon_manager.h"

namespace qv::service {
namespace {

constexpr int kEssenceVersion = 1;  // of the exchange's schema, its catalogue and its reward policy alike

// The snapshot is a copy of the profile at the moment of the call and does not follow later
// changes, so a handler takes it after its last change and after `AdvanceRevision`. Taken earlier,
// it would carry the old balances or the old revision.
std::shared_ptr<TrustedProfileSnapshot> SnapshotOf(const FunctionCall& call) {
    return std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
}

// A kept answer, sent again with the snapshot of now, so that a late replay never takes back what came after it.
std::optional<Json> Replayed(const FunctionCall& call) {
    // Empty when nothing is kept for this request, and the handler then judges it as a new one.
    // Each handler that charges the player asks this first, before it reads a balance, so a
    // repeated request is not charged a second time.
    std::optional<Json> replay = ReplayedClaim(call);
    // Only a successful answer gets a fresh snapshot; any other is passed on as it was kept. The
    // remaining fields, such as the rewards, stay those of the first grant.
    if (replay && (*replay)["success"].AsBool())
        replay->Set("trustedProfile", TrustedSnapshotJson(call.profile, call.now));
    return replay;
}

// The roll itself, with its own refusals, happens in `RollServerSpin`, which works directly on the
// call's profile. This handler adds what surrounds it: the replay, the revision, the snapshot and
// the kept answer.
FunctionAnswer RequestRouletteSpin(FunctionCall& call) {
    if (std::optional<Json> replay = Replayed(call)) return FunctionAnswer::Result(std::move(*replay));
    // A parameter that cannot be read becomes a request with schema version 0 and no request id,
    // so it ends in the refusal below and never reaches the roll.
    const RouletteSpinRequest request =
        FromJson<RouletteSpinRequest>(call.parameter).value_or(RouletteSpinRequest{.schemaVersion = 0});
    if (request.requestId.empty())
        return FunctionAnswer::Result(RefusalRecord(call.parameter, "invalid_request", "Invalid roulette request"));
    RouletteSpinResult answer = RouletteManager::RollServerSpin(call.profile, request, call.now);
    // A refused spin returns before the revision rises and before anything is kept, so the same
    // request id can still be granted later.
    if (!answer.success) return FunctionAnswer::Result(ToJson(answer));
    // The order matters from here: the revision rises first, the snapshot then carries it, and the
    // body that is kept already holds the snapshot. Keeping the body last makes the kept answer
    // the same as the one sent.
    AdvanceRevision(call.profile);
    answer.trustedProfile = SnapshotOf(call);
    Json body = ToJson(answer);
    KeepGrantedClaim(call, body);
    return FunctionAnswer::Result(std::move(body));
}

// Shared by the catalogue query, the refusals and the granted exchange, so that all of them show
// the offers in one form. A negative balance is shown as 0, for instance -5 as 0; the profile
// itself is not corrected.
OrreryEssenceCatalogResult Catalog(const PlayerProfile& profile) {
    return {.success = true,
            .schemaVersion = kEssenceVersion,
            .rewardPolicyVersion = kEssenceVersion,
            .catalogVersion = kEssenceVersion,
            .orreryEssenceBalance = std::max(0, profile.orreryEssenceBalance),
            .offers = RouletteManager::BuildEssenceCatalog()};
}

// Needs no request id and keeps no answer, since it only reads the profile: asking twice gives the
// balance of each moment.
FunctionAnswer GetOrreryEssenceCatalog(FunctionCall& call) {
    return FunctionAnswer::Result(ToJson(Catalog(call.profile)));
}

// A refusal carries the present balance and the whole catalogue, so a caller whose offers or
// prices were out of date has the current ones without a second call. It neither raises the
// revision nor is kept.
FunctionAnswer RefusedExchange(const OrreryEssenceExchangeRequest& request, std::string code, std::string message,
                               const PlayerProfile& profile) {
    return FunctionAnswer::Result(
        ToJson(OrreryEssenceExchangeResult{.requestId = request.requestId,
                                           .schemaVersion = kEssenceVersion,
                                           .catalogVersion = kEssenceVersion,
                                           .offerId = request.offerId,
                                           .orreryEssenceBalance = profile.orreryEssenceBalance,
                                           .catalog = Catalog(profile),
                                           .errorCode = std::move(code),
                                           .errorMessage = std::move(message)}));
}

// All checks come before the first change to the profile, so every refusal leaves the balance and
// the items as they were. The price and the reward are read from the service's own offer; the
// request only names the offer and the most it will pay.
FunctionAnswer ExchangeOrreryEssence(FunctionCall& call) {
    if (std::optional<Json> replay = Replayed(call)) return FunctionAnswer::Result(std::move(*replay));
    PlayerProfile& profile = call.profile;
    const OrreryEssenceExchangeRequest request =
        FromJson<OrreryEssenceExchangeRequest>(call.parameter).value_or(OrreryEssenceExchangeRequest{});
    if (request.requestId.empty() || request.offerId.empty())
        return RefusedExchange(request, "invalid_request", "Invalid Orrery Essence exchange request", profile);
    // Both versions must match exactly, a newer one being refused like an older one. This comes
    // before the offer is looked up, so an offer id from another catalogue is not read against
    // this one.
    if (request.schemaVersion != kEssenceVersion || request.catalogVersion != kEssenceVersion)
        return RefusedExchange(request, "catalog_changed", "The Orrery Essence offers changed", profile);
    // Must live until the end of the function: `offer` points into this list and is still read
    // when the answer is built.
    const std::vector<OrreryEssenceOffer> offers = RouletteManager::BuildEssenceCatalog();
    const OrreryEssenceOffer* offer = FindBy(offers, &OrreryEssenceOffer::offerId, request.offerId);
    if (!offer) return RefusedExchange(request, "unknown_offer", "That Orrery Essence offer is unavailable", profile);
    // The request's figure is a ceiling and not the price paid. With an offer at 30, a request
    // that allows 25 is refused, while one that allows 40 goes on and pays 30.
    if (request.maxEssenceCost < offer->essenceCost)
        return RefusedExchange(request, "essence_price_changed", "The Orrery Essence price changed", profile);
    if (profile.orreryEssenceBalance < offer->essenceCost)
        return RefusedExchange(request, "insufficient_orrery_essence", "Not enough Orrery Essence", profile);

    // The check above keeps this from going below zero: a balance of 30 and a cost of 30 leave 0.
    profile.orreryEssenceBalance -= offer->essenceCost;
    // The balance is held twice, as a field and as an item count. The count is set from the field
    // and not lowered by the cost, so the two agree afterwards even if they differed before.
    profile.SetItemCount(RouletteManager::ORRERY_ESSENCE_ITEM_KEY, profile.orreryEssenceBalance);
    profile.AddItem(offer->rewardItemKey, offer->rewardAmount);
    AdvanceRevision(profile);
    // Built after the payment, the reward and the new revision, because the balances, the
    // catalogue and the snapshot are all read from the profile here.
    const OrreryEssenceExchangeResult result{.success = true,
                                             .requestId = request.requestId,
                                             .schemaVersion = kEssenceVersion,
                                             .catalogVersion = kEssenceVersion,
                                             .rewardPolicyVersion = kEssenceVersion,
                                             .offerId = offer->offerId,
                                             .essenceSpent = offer->essenceCost,
                                             .orreryEssenceBalance = profile.orreryEssenceBalance,
                                             .rewardItemKey = offer->rewardItemKey,
                                             .rewardItemBalance = profile.GetItemCount(offer->rewardItemKey),
                                             .rewardAmount = offer->rewardAmount,
                                             .offer = *offer,
                                             .catalog = Catalog(profile),
                                             .trustedProfile = SnapshotOf(call)};
    Json body = ToJson(result);
    KeepGrantedClaim(call, body);
    return FunctionAnswer::Result(std::move(body));
}

FunctionAnswer RefusedSummon(const std::string& requestId, std::string code, std::string message) {
    return FunctionAnswer::Result(
        ToJson(SummonResult{.requestId = requestId, .errorCode = std::move(code), .errorMessage = std::move(message)}));
}

// Its parameter names the banner "bannerId", as the client sends it.
FunctionAnswer RequestSummon(FunctionCall& call) {
    if (std::optional<Json> replay = Replayed(call)) return FunctionAnswer::Result(std::move(*replay));
    const std::string requestId = call.parameter["requestId"].AsString();
    const int pullCount = call.parameter["pullCount"].AsInt();
    if (requestId.empty() || call.parameter["bannerId"].AsString() != StandardSummon::StandardBannerId ||
        (pullCount != 1 && pullCount != 10))
        return RefusedSummon(requestId, "invalid_request", "Invalid summon request");
    // Nothing is rolled that the disclosure does not describe.
    if (!StandardSummon::IsComplete())
        return RefusedSummon(requestId, "summon_unavailable", "Summoning is temporarily unavailable");
    // The check above leaves only 1 and 10 as pull counts, so whatever is not a single pull is the
    // ten-pull, which has a price constant of its own.
    const int price = pullCount == 1 ? SummonManager::SUMMON_COST_GEMS : SummonManager::SUMMON_COST_GEMS_X10;
    if (call.profile.gems < price) return RefusedSummon(requestId, "not_enough_gems", "Not enough gems");

    SummonResult result{.success = true, .requestId = requestId, .gemsSpent = price};
    // Paid once for the whole request, not for each pull. The gems were compared with this same
    // price, so they cannot fall below zero.
    call.profile.gems -= price;
    for (int pull = 0; pull < pullCount; ++pull) {
        // Each pull is given the profile as the pull before it left it, so the pulls of one
        // request must run in order and on the same profile.
        result.rewards.push_back(StandardSummon::PullFor(call.profile));
        // The hero is looked up after its pull and copied as it stands then, and only for a new
        // unlock. Ten pulls therefore give ten rewards but at most ten heroes, and none when
        // nothing new was unlocked.
        if (const OwnedHeroData* hero = call.profile.FindOwnedHero(result.rewards.back().heroId);
            hero && result.rewards.back().isNewUnlock)
            result.heroes.push_back(*hero);
    }
    // The gems and the pity counter are read after the last pull, so they are the figures that the
    // next summon starts from.
    result.gemsBalance = call.profile.gems;
    result.legendaryPityCounter = call.profile.legendaryPityCounter;
    AdvanceRevision(call.profile);
    result.trustedProfile = SnapshotOf(call);
    Json body = ToJson(result);
    KeepGrantedClaim(call, body);
    return FunctionAnswer::Result(std::move(body));
}

// Their request ids are their own (see claim_replay.h).
const FunctionRegistration summon{Read("RequestSummon", RequestSummon)};
const FunctionRegistration spin{Read("RequestRouletteSpin", RequestRouletteSpin)};
const FunctionRegistration catalog{Query("GetOrreryEssenceCatalog", GetOrreryEssenceCatalog)};
const FunctionRegistration exchange{Read("ExchangeOrreryEssence", ExchangeOrreryEssence)};

}  // namespace
}  // namespace qv::service
