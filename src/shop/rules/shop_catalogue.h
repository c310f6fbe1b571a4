// The shop's catalogue: every item of the data folder "Shop", which tab lists which item, and in what order.
#pragma once

#include <string_view>
#include <vector>

namespace qv {

struct ShopItemData;
enum class ShopCategory;

class ShopCatalogue {
public:
    static constexpr std::string_view kFolder = "Shop";
    static constexpr std::string_view DailyGemPackProductId = "com.quorvane.gempack.daily";

    static std::vector<const ShopItemData*> LoadAllShopItems();
    // The first list, then what the second adds, without repeats or missing items.
    static std::vector<const ShopItemData*> MergeShopItems(const std::vector<const ShopItemData*>& scene,
                                                           const std::vector<const ShopItemData*>& discovered);
    static const ShopItemData* FindItem(std::string_view itemId);

    static bool ItemBelongsToTab(const ShopItemData* item, ShopCategory tab);
    static bool IsSequentialOffer(const ShopItemData* item);
    static bool IsDailyGemPack(const ShopItemData* item);

    static int CompareCurrencyPackItems(const ShopItemData* a, const ShopItemData* b, ShopCategory tab);
    static int CompareHeroPackItems(const ShopItemData* a, const ShopItemData* b);
    static int ResourcePackSortOrder(const ShopItemData* item);
    static int CompareResourcePackItems(const ShopItemData* a, const ShopItemData* b);
    // The items of a tab's source in the tab's order; the list itself is left as it is.
    static std::vector<const ShopItemData*> SortedForTab(std::vector<const ShopItemData*> items, ShopCategory tab);

    // The cheapest chest of the list, the first of equals; the shop gives it away once to a new player.
    static const ShopItemData* CheapestChestOffer(const std::vector<const ShopItemData*>& items);
};

}  // namespace qv
