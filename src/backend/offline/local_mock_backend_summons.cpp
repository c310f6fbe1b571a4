// The gem summon and the essence exchange.
#include "app/game_services.h"
#include "backend/offline/local_mock_backend.h"
#include "backend/offline/local_profile_store.h"
#include "base/collections.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "core/records/roulette_records.h"
#include "core/records/summon_records.h"
#include "summon/roulette_manager.h"

namespace qv {
namespace {

using ExchangeRecord = LocalOrreryEssenceExchangeRecord;

// Rolls gem summons and trades Orrery Essence for items. A summon changes no profile, while an
// exchange spends the essence, adds the reward, keeps a record and saves. ExchangeOrreryEssence
// checks the request, the offer and the price, then looks for an earlier record with the same
// request id before it checks the balance and spends. Receipt builds the answer from a record for
// new and repeated requests alike, so a repeat is answered without spending twice.
constexpr int64_t kGemsPerPull = 50;
constexpr int kInstanceIdDigits = 16;
constexpr int kEssenceVersion = 1;  // of the schema, the catalogue and the reward policy alike

// Each bound is the running total of the chances: a roll below 70 is Common, 70 to 89 Rare, 90 to
// 98 Epic, and 99 Legendary.
Rarity RollRarity() {
    const int roll = Random::Range(0, 100);
    if (roll < 70) return Rarity::Common;
    if (roll < 90) return Rarity::Rare;
    return roll < 99 ? Rarity::Epic : Rarity::Legendary;
}

// A negative balance is shown as 0; the profile itself is not corrected.
OrreryEssenceCatalogResult Catalog(int balance) {
    return {.success = true,
            .schemaVersion = kEssenceVersion,
            .rewardPolicyVersion = kEssenceVersion,
            .catalogVersion = kEssenceVersion,
            .orreryEssenceBalance = std::max(0, balance),
            .offers = RouletteManager::BuildEssenceCatalog()};
}

// Spends without any checks of its own, so the caller must first make sure that the balance covers
// the cost and that the request id is new.
ExchangeRecord Exchange(PlayerProfile& profile, const OrreryEssenceExchangeRequest& request,
                        const OrreryEssenceOffer& offer) {
    profile.orreryEssenceBalance -= offer.essenceCost;
    // The balance is held twice, as a field and as an item count, and both must change together.
    profile.SetItemCount(ToString(ItemCategory::OrreryEssence), profile.orreryEssenceBalance);
    profile.AddItem(offer.rewardItemKey, offer.rewardAmount);
    // The record is made after the spending and the reward, so it holds the balances that result.
    // With 120 essence and a cost of 50, it keeps 50 spent and 70 left.
    profile.localOrreryEssenceExchanges.push_back({.requestId = request.requestId,
                                                   .offerId = offer.offerId,
                                                   .schemaVersion = request.schemaVersion,
                                                   .catalogVersion = request.catalogVersion,
                                                   .maxEssenceCost = request.maxEssenceCost,
                                                   .essenceSpent = offer.essenceCost,
                                                   .orreryEssenceBalance = profile.orreryEssenceBalance,
                                                   .rewardItemKey = offer.rewardItemKey,
                                                   .rewardItemBalance = profile.GetItemCount(offer.rewardItemKey),
                                                   .rewardAmount = offer.rewardAmount});
    // One save after all the changes puts the spending, the reward and the record into the same
    // write.
    LocalProfileStore::Save(profile);
    return profile.localOrreryEssenceExchanges.back();
}

// The caller has already matched the request id. These fields tell a true repeat from an id used
// again for something else.
bool IsSameExchange(const ExchangeRecord& record, const OrreryEssenceExchangeRequest& request) {
    return record.offerId == request.offerId && record.schemaVersion == request.schemaVersion &&
           record.catalogVersion == request.catalogVersion && record.maxEssenceCost == request.maxEssenceCost;
}

// Amounts and balances come from the record, so a repeat shows them as they stood right after the
// exchange, even if the player has since spent more. The offer is the one in today's catalogue.
OrreryEssenceExchangeResult Receipt(const ExchangeRecord& record, const OrreryEssenceOffer& offer, bool isReplay) {
    return {.success = true,
            .alreadyProcessed = isReplay,
            .requestId = record.requestId,
            .schemaVersion = kEssenceVersion,
            .catalogVersion = kEssenceVersion,
            .rewardPolicyVersion = kEssenceVersion,
            .offerId = offer.offerId,
            .essenceSpent = record.essenceSpent,
            .orreryEssenceBalance = record.orreryEssenceBalance,
            .rewardItemKey = record.rewardItemKey,
            .rewardItemBalance = record.rewardItemBalance,
            .rewardAmount = record.rewardAmount,
            .offer = offer,
            .catalog = Catalog(record.orreryEssenceBalance)};
}

}  // namespace

// Only rolls: the caller takes the gems and turns each placeholder into a hero of its rarity.
Task<SummonResult> LocalMockBackend::RequestSummon(SummonRequest request) {
    SummonResult result{.success = true};
    // A count of zero or less gives a successful result with no heroes and no gems spent; 10 pulls
    // give 500 gems.
    for (int pull = 0; pull < request.pullCount; ++pull) {
        result.heroes.push_back({.heroId = "placeholder_" + ToString(RollRarity()),
                                 .instanceId = Guid::New().substr(0, kInstanceIdDigits)});
        result.gemsSpent += kGemsPerPull;
    }
    return FromResult(std::move(result));
}

Task<OrreryEssenceCatalogResult> LocalMockBackend::GetOrreryEssenceCatalog() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Without a player the offers are still listed, with a balance of 0.
    return FromResult(Catalog(profile ? profile->orreryEssenceBalance : 0));
}

Task<OrreryEssenceExchangeResult> LocalMockBackend::ExchangeOrreryEssence(OrreryEssenceExchangeRequest request) {
    const auto refuse = [&](const char* code, const char* message) {
        return FromResult(OrreryEssenceExchangeResult{
            .requestId = request.requestId, .offerId = request.offerId, .errorCode = code, .errorMessage = message});
    };
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Empty ids are refused before the lookup, so no record is ever stored here under an empty
    // request id.
    if (!profile || request.schemaVersion != kEssenceVersion || request.catalogVersion != kEssenceVersion ||
        request.requestId.empty() || request.offerId.empty()) {
        return refuse("invalid_request", "Invalid Orrery Essence exchange request");
    }
    const std::vector<OrreryEssenceOffer> offers = RouletteManager::BuildEssenceCatalog();
    // This points into the local list of offers, which must outlive it.
    const OrreryEssenceOffer* offer = FindBy(offers, &OrreryEssenceOffer::offerId, request.offerId);
    if (!offer) return refuse("unknown_offer", "That Orrery Essence offer is unavailable");
    // The request names the most that the player agreed to pay: a limit of 40 is refused for a
    // cost of 50, while a limit of 50 or more passes.
    if (request.maxEssenceCost < offer->essenceCost) {
        return refuse("essence_price_changed", "The Orrery Essence price changed");
    }
    // Looked up before the balance is tested. A player who had 60 and spent 50 has 10 left, and a
    // repeat must still get its receipt instead of being told that the essence is short.
    if (const auto* earlier =
            FindBy(profile->localOrreryEssenceExchanges, &ExchangeRecord::requestId, request.requestId)) {
        if (IsSameExchange(*earlier, request)) return FromResult(Receipt(*earlier, *offer, /*isReplay=*/true));
        return refuse("request_id_conflict", "That request ID belongs to a different exchange");
    }
    if (profile->orreryEssenceBalance < offer->essenceCost) {
        return refuse("insufficient_orrery_essence", "Not enough Orrery Essence");
    }
    return FromResult(Receipt(Exchange(*profile, request, *offer), *offer, /*isReplay=*/false));
}

}  // namespace qv
