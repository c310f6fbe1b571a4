// PurchaseShopItem and OpenTrustedChest: the shop's gem-priced items, paid and granted by the rules the offline shop
// uses, and the chests of the player's inventory opened on the service. A granted request sent again is answered again
// as already processed; a refusal is judged afresh, so it never outlives its cause.
#include "base/collections.h"
#include "core/definitions/item_data.h"
#include "core/definitions/item_database.h"
#include "core/loot/chest_loot_roller.h"
#include "core/profile/player_profile.h"
#include "core/records/reward_records.h"
#include "core/records/shop_records.h"
#include "offers/shop_item_data.h"
#include "service/functions/claim_replay.h"
#include "service/functions/function.h"
#include "service/functions/limited_event_scores.h"
#include "service/functions/trusted_snapshot.h"
#include "shop/rules/shop_catalogue.h"
#include "shop/rules/shop_purchase_rules.h"

namespace qv::service {
namespace {

constexpr int kPurchaseSchema = 2;

// The request id and item id are echoed, so the client can match the refusal to its request. Every
// refusal returns before KeepGrantedClaim, which is why none of them is kept as a grant.
FunctionAnswer PurchaseRefused(const ShopPurchaseRequest& request, std::string code, std::string message) {
    ShopPurchaseResult result{
        .schemaVersion = kPurchaseSchema, .requestId = request.requestId, .itemId = request.itemId};
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

// The free chest of the first visit: the cheapest chest, once per account.
bool TutorialOfferAvailable(const PlayerProfile& profile, const ShopItemData& item) {
    // Looked up again on each call, so the offer follows the catalogue. With no chest on sale
    // there is no offer, and a request for any other item is refused even while the free chest is
    // unclaimed.
    const ShopItemData* cheapest = ShopCatalogue::CheapestChestOffer(ShopCatalogue::LoadAllShopItems());
    return !profile.shopTutorialChestClaimed && cheapest && cheapest->itemId == item.itemId;
}

// The order matters: replay, checks, payment, revision, snapshot, keeping the answer. The replay
// comes first because a repeated request judged afresh would pay a second time.
FunctionAnswer PurchaseShopItem(FunctionCall& call) {
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    // A parameter that cannot be read becomes an empty request, which the check for empty ids then
    // refuses.
    const ShopPurchaseRequest request = FromJson<ShopPurchaseRequest>(call.parameter).value_or(ShopPurchaseRequest{});
    if (request.requestId.empty() || request.itemId.empty())
        return PurchaseRefused(request, "invalid_request", "Invalid shop purchase request");
    const ShopItemData* item = ShopCatalogue::FindItem(request.itemId);
    // An unknown item and one that is not sold for gems get the same answer.
    if (!item || !ShopPurchaseRules::IsSoldForGems(*item))
        return PurchaseRefused(request, "invalid_item", ShopPurchaseRules::RefusalMessage("invalid_item"));
    // The client only asks for the free offer; whether it is still open is decided here from the
    // profile. A request without the flag skips this check and is priced as an ordinary purchase.
    if (request.tutorialOffer && !TutorialOfferAvailable(call.profile, *item))
        return PurchaseRefused(request, "tutorial_offer_unavailable",
                               ShopPurchaseRules::RefusalMessage("tutorial_offer_unavailable"));
    // Works directly on the call's profile, so the steps below see the gems already spent.
    const GemPurchaseOutcome outcome = ShopPurchaseRules::PurchaseWithGems(call.profile, *item, request.tutorialOffer);
    if (!outcome.Succeeded())
        return PurchaseRefused(request, outcome.errorCode, ShopPurchaseRules::RefusalMessage(outcome.errorCode));
    // Reached only once the purchase has succeeded, so a refused one credits nothing.
    CreditEnergyPack(call, item->iapProductId);
    // Comes before the snapshot below, which is to show the profile as this purchase leaves it.
    AdvanceRevision(call.profile);
    const ShopPurchaseResult result{
        .schemaVersion = kPurchaseSchema,
        .success = true,
        .requestId = request.requestId,
        .itemId = item->itemId,
        .chestItemKey = item->category == ShopCategory::Chest ? item->chestItemKey : "",
        .gemsSpent = outcome.gemsSpent,
        .goldGranted = outcome.goldGranted,
        .wasTutorialFree = outcome.wasTutorialFree,
        .trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now))};
    const Json answer = ToJson(result);
    // The kept answer is the very one returned, so a replay starts from what the client was first
    // told.
    KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(answer);
}

FunctionAnswer ChestRefused(const ChestOpenRequest& request, std::string code, std::string message) {
    ChestOpenResult result{.requestId = request.requestId, .chestItemKey = request.chestItemKey};
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

ServerLootDrop ToServerDrop(const ChestLootRoller::LootDrop& drop) {
    return {.key = drop.key, .amount = drop.amount, .isGold = drop.isGold, .isGems = drop.isGems};
}

// The inventory may list a chest under its `itemName` or its `name`. The second is tried only when
// the first removal fails, so one request uses up one chest at most.
FunctionAnswer OpenTrustedChest(FunctionCall& call) {
    if (std::optional<Json> replay = ReplayedClaim(call)) return FunctionAnswer::Result(std::move(*replay));
    const ChestOpenRequest request = FromJson<ChestOpenRequest>(call.parameter).value_or(ChestOpenRequest{});
    // An empty key is not looked up; it counts as an unknown chest and is refused below, as is an
    // item of another category.
    const ItemData* chest = request.chestItemKey.empty() ? nullptr : ItemDatabase::GetByItemName(request.chestItemKey);
    if (request.requestId.empty() || !chest || chest->type != ItemCategory::Chest)
        return ChestRefused(request, "invalid_request", "Invalid chest-open request");
    // The chest is taken from the inventory before anything is rolled: no chest, no loot.
    if (!call.profile.RemoveItem(chest->itemName, 1) && !call.profile.RemoveItem(chest->name, 1))
        return ChestRefused(request, "chest_not_owned", "You do not have this chest.");
    // Rolled once: the same list is granted and then reported, so the client shows exactly what
    // the profile received. A second roll for the answer could differ.
    const std::vector<ChestLootRoller::LootDrop> drops = ChestLootRoller::Roll(chest->itemName);
    ChestLootRoller::Grant(call.profile, drops);
    AdvanceRevision(call.profile);
    ChestOpenResult result{.success = true, .requestId = request.requestId, .chestItemKey = request.chestItemKey};
    for (const ChestLootRoller::LootDrop& drop : drops) result.drops.push_back(ToServerDrop(drop));
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    const Json answer = ToJson(result);
    KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(answer);
}

const FunctionRegistration purchase{Read("PurchaseShopItem", PurchaseShopItem)};
const FunctionRegistration chest{Read("OpenTrustedChest", OpenTrustedChest)};

}  // namespace
}  // namespace qv::service
