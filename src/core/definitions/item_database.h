// The table of items, loaded on first use from the data folder "Items".
#pragma once

#include <string_view>
#include <vector>
#include "core/definitions/item_data.h"

namespace qv {

class ItemDatabase {
public:
    static void EnsureLoaded();
    // Replaces the table. The items must outlive it.
    static void SetCatalogue(const std::vector<const ItemData*>& items);

    // The first item of the category.
    static const ItemData* GetItem(ItemCategory category);
    // Both understand a category's name and an item's display name; the first also trims and renames the latter as
    // the inventory does.
    static const ItemData* GetByName(std::string_view inventoryKey);
    static const ItemData* GetByItemName(std::string_view itemName);
};

}  // namespace qv
