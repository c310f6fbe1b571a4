/*
 * Indexes the items by category and by display name, and resolves inventory keys against both.
 * Text is tried as a category first and as a display name second.
 */
#include "core/definitions/item_database.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/load_once.h"
#include "base/log.h"
#include "core/profile/player_profile.h"

namespace qv {

namespace {

struct Index {
    std::map<ItemCategory, const ItemData*> byCategory;
    std::map<std::string, const ItemData*, std::less<>> byItemName;
};

LoadOnce<Index> loadedIndex;

Index IndexOf(const std::vector<const ItemData*>& items) {
    Index index;
    for (const ItemData* item : items) {
        // The first item of a category keeps the place, while for a repeated display name the last
        // one wins. The order of the items therefore matters.
        index.byCategory.try_emplace(item->type, item);
        if (!item->itemName.empty()) index.byItemName[item->itemName] = item;
    }
    Log::Info("[ItemDatabase] Loaded {} categories, {} by name (from the Items folder)", index.byCategory.size(),
              index.byItemName.size());
    return index;
}

const Index& Table() {
    return loadedIndex.Get([] { return IndexOf(DataAssets::LoadAll<ItemData>("Items")); });
}

}  // namespace

void ItemDatabase::EnsureLoaded() { Table(); }

void ItemDatabase::SetCatalogue(const std::vector<const ItemData*>& items) { loadedIndex.Set(IndexOf(items)); }

const ItemData* ItemDatabase::GetItem(ItemCategory category) {
    const auto* item = Lookup(Table().byCategory, category);
    return item ? *item : nullptr;
}

const ItemData* ItemDatabase::GetByName(std::string_view inventoryKey) {
    // The normalized key is used for both steps of the search, the display name included.
    return GetByItemName(PlayerProfile::NormalizeInventoryItemKey(inventoryKey));
}

const ItemData* ItemDatabase::GetByItemName(std::string_view itemName) {
    // The category is parsed from the normalized text. If it parses but no item has that category,
    // the search goes on by name.
    if (const auto category = ParseEnumOrNumber<ItemCategory>(PlayerProfile::NormalizeInventoryItemKey(itemName))) {
        if (const ItemData* item = GetItem(*category)) return item;
    }
    // Uses the text as it was passed in, not normalized, so it must equal the display name
    // exactly.
    const auto* item = Lookup(Table().byItemName, itemName);
    return item ? *item : nullptr;
}

}  // namespace qv
