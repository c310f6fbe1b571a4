// GetDailyMarket, BuyDailyMarketOffer, ClaimDailyMarketGift and RefreshDailyMarket: the daily gem market dealt, sold
// and rerolled on the service by the rules of the offline market, from the seed on the player's profile, so that a
// board is the same wherever it is dealt. Every answer carries the board as it stands after the action.
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/records/shop_records.h"
#include "service/functions/claim_replay.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"
#include "shop/rules/daily_market_rules.h"

namespace qv::service {
namespace {

// Turns an offer of the board into its form in the answer. Claimed is told of the gift alone: a
// bought material has soldOut true and claimed false, a collected gift has both true.
DailyMarketOfferResult ToResult(const MarketOffer& offer) {
    DailyMarketOfferResult result{.itemId = offer.itemId,
                                  .kind = offer.freeGift         ? "freeGift"
                                          : offer.IsHeroShards() ? "heroShard"
                                                                 : "material",
                                  .displayName = offer.displayName,
                                  .quantity = offer.quantity,
                                  .priceGems = offer.priceGems,
                                  .rewardItemKey = offer.rewardItemKey,
                                  .rewardHeroShardName = offer.rewardHeroShardName,
                                  .free = offer.freeGift,
                                  .claimed = offer.freeGift && offer.soldOut,
                                  .soldOut = offer.soldOut};
    if (offer.freeGift) result.valueText = DailyMarket::MarketGiftValueText(offer.rewardItemKey, offer.quantity);
    // The rarity is looked up for hero shards only; for a material, the gift or a hero the
    // database does not find, it keeps its default.
    if (const HeroData* hero = offer.IsHeroShards() ? HeroDatabase::GetByNameOrId(offer.rewardHeroShardName) : nullptr)
        result.rarity = ToString(hero->rarity);
    return result;
}

// Dealt anew from the profile and the call's time at each use, so a board built before a purchase
// or a refresh does not show it; Market builds its own for that reason.
std::vector<MarketOffer> Board(const FunctionCall& call) {
    return DailyMarket::BuildBoard(&call.profile, HeroDatabase::AllHeroes(), call.now);
}

// The board, the clock and the balances, as every answer carries them.
DailyMarketResult Market(const FunctionCall& call, const DailyMarketRequest& request) {
    const PlayerProfile& profile = call.profile;
    // Both the next refresh time and the seconds left come from this one span, so they agree. The
    // cast drops the fraction: 90.7 seconds left are told as 90.
    const TimeSpan remaining = DailyMarket::MarketRefreshRemaining(&profile, call.now);
    DailyMarketResult result{.requestId = request.requestId,
                             .action = request.action,
                             .seed = profile.dailyMarketSeed,
                             .lastRefreshUtc = profile.dailyMarketLastRefreshUtc,
                             .nextRefreshUtc = (call.now + remaining).ToIso(),
                             .secondsUntilRefresh = static_cast<int>(remaining.TotalSeconds()),
                             .gems = profile.gems,
                             .gold = profile.gold,
                             .purchasedOfferIds = profile.dailyMarketPurchasedOfferIds};
    for (const MarketOffer& offer : Board(call)) {
        // The gift travels apart from the offers for sale, once as an offer and once as the reward
        // it gives, so a client reading only the offers does not see it.
        if (offer.freeGift) {
            result.freeGift = ToResult(offer);
            result.gift = DailyMarketGiftRewardResult{
                .type = offer.rewardItemKey == DailyMarket::MarketGiftGoldKey ? "gold" : "item",
                .key = offer.rewardItemKey,
                .amount = offer.quantity,
                .displayName = DailyMarket::MarketGiftName(offer.rewardItemKey)};
        } else {
            result.offers.push_back(ToResult(offer));
        }
    }
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
    return result;
}

// Opens a new market day when the old one has ended; true when it did.
bool Upkeep(FunctionCall& call) {
    // Runs before the board is read or changed, so that each action works on the current market
    // day. The revision advances only when the profile did change.
    const bool changed = DailyMarket::EnsureDailyMarketState(&call.profile, call.now, true);
    if (changed) AdvanceRevision(call.profile);
    return changed;
}

// Builds the market after whatever Upkeep did, so that a refusal too shows the current board and
// balances. It is not kept under the request id, so the same request sent again is judged afresh,
// for instance once the player has more gems.
FunctionAnswer Refused(FunctionCall& call, const DailyMarketRequest& request, std::string code, std::string message) {
    DailyMarketResult result = Market(call, request);
    result.errorCode = std::move(code);
    result.message = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

// Call it only after the purchase, gift or refresh has been applied to the profile. The revision
// advances before Market takes the trusted snapshot, so the snapshot is of the profile as the
// grant leaves it.
FunctionAnswer Granted(FunctionCall& call, const DailyMarketRequest& request, int spentGems, std::string message) {
    AdvanceRevision(call.profile);
    DailyMarketResult result = Market(call, request);
    result.success = true;
    result.spentGems = spentGems;
    result.message = std::move(message);
    const Json answer = ToJson(result);
    // The same JSON is kept and returned, so a repeated request gets this very answer, with its
    // board and balances of this moment, marked as already processed.
    KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(answer);
}

// The request of a market action, or none when it is not one of `action`.
std::optional<DailyMarketRequest> ActionRequest(const FunctionCall& call, std::string_view action) {
    // A parameter that does not parse becomes a default request and goes through the same checks.
    // The id is required because the grant is kept under it.
    DailyMarketRequest request = FromJson<DailyMarketRequest>(call.parameter).value_or(DailyMarketRequest{});
    if (request.requestId.empty() || request.action != action) return std::nullopt;
    return request;
}

// Reads the parameter again, since ActionRequest gave nothing back, to return the caller's request
// id where there is one. The action is overwritten with the handler's own, so the answer does not
// repeat a wrong one.
FunctionAnswer InvalidAction(FunctionCall& call, std::string_view action) {
    DailyMarketRequest request = FromJson<DailyMarketRequest>(call.parameter).value_or(DailyMarketRequest{});
    request.action = std::string(action);
    return Refused(call, request, "invalid_request", "Invalid market request");
}

FunctionAnswer GetDailyMarket(FunctionCall& call) {
    // Whether a new day opened does not matter here, as the board is dealt afterwards; a read
    // names no offer that could have gone.
    Upkeep(call);
    DailyMarketResult result = Market(call, {});
    result.success = true;
    return FunctionAnswer::Result(ToJson(result));
}

FunctionAnswer BuyDailyMarketOffer(FunctionCall& call) {
    // Comes before Upkeep and the checks: a purchase already granted is answered from its kept
    // grant even when the day has since ended or the offer is sold out, and no gems are taken
    // twice.
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    const std::optional<DailyMarketRequest> request = ActionRequest(call, "buy");
    if (!request || request->itemId.empty()) return InvalidAction(call, "buy");
    // The player chose from the board of the day that just ended, and the same item id could now
    // stand for another price or quantity. So nothing is sold, and the refusal brings the new
    // board to choose from.
    if (Upkeep(call))
        return Refused(call, *request, "market_refreshed", "The market has new offers. Please try again.");
    const std::vector<MarketOffer> board = Board(call);
    // The iterator points into the local board, not into the profile, so the offer's price and
    // name can still be read after BuyOffer has changed the profile.
    const auto offer = std::ranges::find_if(board, [&](const MarketOffer& o) { return o.itemId == request->itemId; });
    // The gift is on the board too, but it is collected through ClaimDailyMarketGift and cannot be
    // bought by its item id.
    if (offer == board.end() || offer->freeGift)
        return Refused(call, *request, "invalid_offer", "This offer is no longer on the market.");
    const std::string outcome = DailyMarket::BuyOffer(call.profile, *offer);
    if (outcome == "already_bought") return Refused(call, *request, outcome, "Already bought today");
    // The outcome itself is passed on as the error code; only the wording is chosen here, so a new
    // outcome of BuyOffer needs a line of its own above.
    if (outcome != "ok") return Refused(call, *request, outcome, "Not enough gems");
    return Granted(call, *request, offer->priceGems, "Purchased " + offer->displayName);
}

FunctionAnswer ClaimDailyMarketGift(FunctionCall& call) {
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    const std::optional<DailyMarketRequest> request = ActionRequest(call, "claim_gift");
    if (!request) return InvalidAction(call, "claim_gift");
    // A new day does not refuse the claim as it does a purchase: the request names no item, so the
    // gift of the current day is the one meant.
    Upkeep(call);
    if (DailyMarket::ClaimGift(call.profile) != "ok")
        return Refused(call, *request, "already_claimed", "Daily gift already claimed");
    return Granted(call, *request, 0, "Daily gift claimed");
}

FunctionAnswer RefreshDailyMarket(FunctionCall& call) {
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    const std::optional<DailyMarketRequest> request = ActionRequest(call, "refresh");
    if (!request) return InvalidAction(call, "refresh");
    // The day is settled first, so that the paid refresh is applied to the current market and not
    // to one already over.
    Upkeep(call);
    if (DailyMarket::Refresh(call.profile, call.now) != "ok")
        return Refused(call, *request, "not_enough_gems", "Not enough gems");
    // The cost told is the rules' constant, so it has to stay the amount that Refresh takes.
    return Granted(call, *request, DailyMarket::ManualMarketRefreshCostGems, "Market refreshed");
}

const FunctionRegistration read{Read("GetDailyMarket", GetDailyMarket)};
// The three actions register as reads, as claim_replay.h asks, because they look up and keep their
// own grants; a new action needs ReplayedClaim first and Granted last.
const FunctionRegistration buy{Read("BuyDailyMarketOffer", BuyDailyMarketOffer)};
const FunctionRegistration gift{Read("ClaimDailyMarketGift", ClaimDailyMarketGift)};
const FunctionRegistration refresh{Read("RefreshDailyMarket", RefreshDailyMarket)};

}  // namespace
}  // namespace qv::service
