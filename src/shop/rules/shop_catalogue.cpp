/*
 * Loads the shop's items, decides which tab an item belongs to and sorts a tab's items. Filtering
 * and sorting are separate steps: ItemBelongsToTab judges one item, while SortedForTab orders
 * whatever list it is given. The comparison methods return a negative, zero or positive number and
 * accept null items, and they fall back to the item id so that equal packs keep a fixed order.
 */
#include "shop/rules/shop_catalogue.h"

#include <algorithm>
#include <climits>

#include "base/data_assets.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/shop_item_data.h"

namespace qv {
namespace {

int CompareIds(const ShopItemData* a, const ShopItemData* b) { return a->itemId.compare(b->itemId); }

// Compares instead of subtracting, because a difference could overflow, for example with the
// INT_MAX that ResourcePackSortOrder gives a null item.
int CompareInts(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::vector<const ShopItemData*> ShopCatalogue::LoadAllShopItems() {
    return DataAssets::LoadAll<ShopItemData>(kFolder);
}

// Repeats are found by pointer, not by id: two separate items with the same id both stay.
std::vector<const ShopItemData*> ShopCatalogue::MergeShopItems(const std::vector<const ShopItemData*>& scene,
                                                               const std::vector<const ShopItemData*>& discovered) {
    std::vector<const ShopItemData*> merged;
    for (const auto* list : {&scene, &discovered}) {
        for (const ShopItemData* item : *list) {
            if (item && std::ranges::find(merged, item) == merged.end()) merged.push_back(item);
        }
    }
    return merged;
}

const ShopItemData* ShopCatalogue::FindItem(std::string_view itemId) {
    for (const ShopItemData* item : LoadAllShopItems()) {
        if (item->itemId == itemId) return item;
    }
    return nullptr;
}

// Items of the Packs category are split between two tabs by their product id; one that is neither
// a hero nor a resource offer appears in neither tab.
bool ShopCatalogue::ItemBelongsToTab(const ShopItemData* item, ShopCategory tab) {
    if (!item) return false;
    switch (tab) {
        case ShopCategory::Packs:
            return item->category == ShopCategory::Packs && StorePackCatalog::IsHeroOfferPack(item->iapProductId);
        case ShopCategory::ResourcePacks:
            return item->category == ShopCategory::Packs && StorePackCatalog::IsResourceOfferPack(item->iapProductId);
        default: return item->category == tab;
    }
}

bool ShopCatalogue::IsSequentialOffer(const ShopItemData* item) {
    return item && (item->category == ShopCategory::Welcome || item->category == ShopCategory::RuvavirAscension);
}

bool ShopCatalogue::IsDailyGemPack(const ShopItemData* item) {
    return item && item->iapProductId == DailyGemPackProductId;
}

// Null items go last. In the gem tab the daily pack leads whatever its size, then amounts rise:
// packs of 500 and 80 gems and a daily pack of 200 come out as daily, 80, 500. Any tab other than
// Gem compares gold.
int ShopCatalogue::CompareCurrencyPackItems(const ShopItemData* a, const ShopItemData* b, ShopCategory tab) {
    if (a == b) return 0;
    if (!a || !b) return a ? -1 : 1;
    if (tab == ShopCategory::Gem && IsDailyGemPack(a) != IsDailyGemPack(b)) return IsDailyGemPack(a) ? -1 : 1;
    const int amounts = tab == ShopCategory::Gem ? CompareInts(a->rewardGems, b->rewardGems)
                                                 : CompareInts(a->rewardGold, b->rewardGold);
    return amounts != 0 ? amounts : CompareIds(a, b);
}

int ShopCatalogue::CompareHeroPackItems(const ShopItemData* a, const ShopItemData* b) {
    const int byOrder = CompareInts(StorePackCatalog::SortOrder(a ? a->iapProductId : ""),
                                    StorePackCatalog::SortOrder(b ? b->iapProductId : ""));
    // On equal sort orders a real item goes before a null one, and two nulls are equal.
    if (byOrder != 0 || !a || !b) return byOrder != 0 ? byOrder : (a ? -1 : (b ? 1 : 0));
    return CompareIds(a, b);
}

// Resource packs get their catalogue order plus 100, so order 3 becomes 103 and precedes other
// items at 1000. This holds only while catalogue orders stay below 900. Null items come last.
int ShopCatalogue::ResourcePackSortOrder(const ShopItemData* item) {
    if (!item) return INT_MAX;
    if (item->category == ShopCategory::Packs && StorePackCatalog::IsResourceOfferPack(item->iapProductId)) {
        return StorePackCatalog::SortOrder(item->iapProductId) + 100;
    }
    return 1000;
}

int ShopCatalogue::CompareResourcePackItems(const ShopItemData* a, const ShopItemData* b) {
    const int byOrder = CompareInts(ResourcePackSortOrder(a), ResourcePackSortOrder(b));
    if (byOrder != 0 || !a || !b) return byOrder;
    return CompareIds(a, b);
}

std::vector<const ShopItemData*> ShopCatalogue::SortedForTab(std::vector<const ShopItemData*> items, ShopCategory tab) {
    const auto sortBy = [&](auto compare) {
        // std::sort needs a strict order, hence "< 0": equal items must compare false both ways.
        // It is not stable either, so ties have to be settled by the comparison itself.
        std::sort(items.begin(), items.end(),
                  [&](const ShopItemData* a, const ShopItemData* b) { return compare(a, b) < 0; });
    };
    switch (tab) {
        case ShopCategory::Gold:
        case ShopCategory::Gem:
            sortBy([tab](const ShopItemData* a, const ShopItemData* b) { return CompareCurrencyPackItems(a, b, tab); });
            break;
        case ShopCategory::Packs: sortBy(CompareHeroPackItems); break;
        case ShopCategory::ResourcePacks: sortBy(CompareResourcePackItems); break;
        // The remaining tabs keep the order in which the items came in.
        default: break;
    }
    return items;
}

const ShopItemData* ShopCatalogue::CheapestChestOffer(const std::vector<const ShopItemData*>& items) {
    const ShopItemData* cheapest = nullptr;
    for (const ShopItemData* item : items) {
        if (!item || item->category != ShopCategory::Chest || item->chestItemKey.empty()) continue;
        // The strict comparison keeps the earlier of two equal prices: 300, 100, 100 gives the
        // second item.
        if (!cheapest || item->priceGems < cheapest->priceGems) cheapest = item;
    }
    return cheapest;
}

}  // namespace qv
