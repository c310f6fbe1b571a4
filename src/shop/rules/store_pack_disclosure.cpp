/*
 * Turns a shop item into the rows, colours, sizes and text key that a details popup needs, reading
 * the item and changing nothing. BuildRewardEntries takes one of three routes by product:
 * progression floors, a short resource list or the general reward list. The layout functions take
 * the number of entries, so the list has to be built before they are asked. Products are
 * recognised by their store identifier, and an unknown one falls to the defaults.
 */
#include "shop/rules/store_pack_disclosure.h"

#include <algorithm>

#include "base/strings.h"
#include "core/loot/chest_loot_roller.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/shop_item_data.h"

namespace qv::StorePackDisclosure {
namespace {

struct ProductTheme {
    std::string_view productId;
    PackVisualTheme theme;
};

constexpr ProductTheme kThemes[] = {
    {"com.quorvane.pack.faction.humans",
     {{0.055f, 0.105f, 0.19f, 1}, {0.045f, 0.17f, 0.32f, 0.99f}, {0.32f, 0.68f, 1, 1}, {0.34f, 0.7f, 1, 0.3f}}},
    {"com.quorvane.pack.faction.undead",
     {{0.105f, 0.065f, 0.17f, 1}, {0.19f, 0.07f, 0.29f, 0.99f}, {0.72f, 0.39f, 1, 1}, {0.68f, 0.31f, 1, 0.31f}}},
    {"com.quorvane.pack.faction.elves",
     {{0.055f, 0.14f, 0.125f, 1},
      {0.045f, 0.225f, 0.16f, 0.99f},
      {0.36f, 0.9f, 0.58f, 1},
      {0.32f, 0.91f, 0.56f, 0.29f}}},
    {"com.quorvane.pack.faction.dwarves",
     {{0.17f, 0.085f, 0.045f, 1}, {0.3f, 0.115f, 0.045f, 0.99f}, {1, 0.59f, 0.22f, 1}, {1, 0.5f, 0.16f, 0.3f}}},
    {"com.quorvane.pack.hyperdrive",
     {{0.115f, 0.07f, 0.17f, 1}, {0.235f, 0.09f, 0.27f, 0.99f}, {1, 0.78f, 0.28f, 1}, {0.78f, 0.38f, 1, 0.32f}}},
};
constexpr PackVisualTheme kDefaultTheme{
    {0.14f, 0.115f, 0.235f, 1}, {0.12f, 0.085f, 0.22f, 0.98f}, {0.72f, 0.6f, 0.95f, 1}, {1, 0.67f, 0.23f, 0.28f}};

// Callers pass their fields unchecked and rely on the filter here. Equal keys are not merged: an
// item reward of "Gold" would get a row of its own beside the gold field.
void Add(std::vector<RewardEntry>& entries, std::string key, int amount) {
    if (amount > 0 && !IsBlank(key)) entries.emplace_back(std::move(key), amount);
}

void AddProgression(std::vector<RewardEntry>& entries, const ShopItemData& item) {
    // The entry keeps a pointer into the item's own floor list, so the item must outlive the
    // entries and the list must not change meanwhile.
    for (const ShopHeroProgressionFloor& floor : item.progressionHeroFloors)
        if (!IsBlank(floor.heroId)) entries.emplace_back(RewardEntryKind::HeroProgressionFloor, 0, &floor);
    if (item.progressionPlayerLevelFloor > 0)
        entries.emplace_back(RewardEntryKind::PlayerLevelFloor, item.progressionPlayerLevelFloor, nullptr);
    if (item.progressionMaxEnergyFloor > 0)
        entries.emplace_back(RewardEntryKind::MaxEnergyFloor, item.progressionMaxEnergyFloor, nullptr);
    if (item.progressionIncludesSkippedLevelRewards)
        entries.emplace_back(RewardEntryKind::SkippedLevelRewards, 1, nullptr);
    Add(entries, "Gems", item.progressionBonusGems);
    Add(entries, "Gold", item.progressionBonusGold);
}

void AddPackRewards(std::vector<RewardEntry>& entries, const ShopItemData& item) {
    Add(entries, "Gems", item.rewardGems);
    Add(entries, "Gold", item.rewardGold);
    Add(entries, "Energy", item.rewardEnergy);
    // The name is tested before the key is built, since a key made from a blank name need not be
    // blank itself.
    if (!IsBlank(item.rewardHeroShardName))
        Add(entries, ChestLootRoller::HeroShardKey(item.rewardHeroShardName), item.rewardHeroShardAmount);
    Add(entries, item.rewardItemKey, item.rewardItemAmount);
    for (const ShopItemRewardEntry& extra : item.additionalItemRewards) Add(entries, extra.itemKey, extra.amount);
    Add(entries, item.chestItemKey, 1);
}

}  // namespace

float RewardGridLayout::Height(int entries) const {
    // Rounds up to whole rows: 7 entries in 4 columns give (7 + 3) / 4 = 2, and with cells of 196
    // and spacing of 12 a height of 404. No entries still take one row, and the divisor is at
    // least 1.
    const int rows = std::max(1, (entries + columns - 1) / std::max(1, columns));
    return cellHeight * rows + spacingY * (rows - 1);
}

bool IsProgressionPack(const ShopItemData* item) {
    return item && StorePackCatalog::RequiresAuthoritativeProgressionProjection(item->iapProductId);
}

std::vector<RewardEntry> BuildRewardEntries(const ShopItemData* item) {
    std::vector<RewardEntry> entries;
    if (!item) return entries;
    // Tested first, so a progression pack lists its floors and bonuses and its ordinary reward
    // fields are not read.
    if (IsProgressionPack(item)) {
        AddProgression(entries, *item);
    } else if (StorePackCatalog::IsRepeatableResourcePack(item->iapProductId)) {
        // Energy leads here, while the general list starts with gems. Shards, items and chests are
        // not listed on this route.
        Add(entries, "Energy", item->rewardEnergy);
        Add(entries, "Gems", item->rewardGems);
        Add(entries, "Gold", item->rewardGold);
    } else {
        AddPackRewards(entries, *item);
    }
    return entries;
}

PackVisualTheme ThemeFor(const ShopItemData* item) {
    if (!item) return kDefaultTheme;
    for (const ProductTheme& theme : kThemes)
        if (theme.productId == item->iapProductId) return theme.theme;
    return kDefaultTheme;
}

PanelLayout PanelLayoutFor(int entries, bool progression) {
    // The count is tested before the kind, so a progression pack with seven entries gets the dense
    // panel too.
    if (entries >= 7) return {DensePanelWidth, DensePanelHeight, 1020, true};
    if (progression) return {ProgressionPanelWidth, ProgressionPanelHeight, 920, false};
    if (entries >= 4) return {MidPackPanelWidth, MidPackPanelHeight, 1020, false};
    return {StandardPanelWidth, StandardPanelHeight, 840, false};
}

RewardGridLayout GridLayoutFor(int entries, bool progression) {
    // Five progression entries fit one row of narrower cells. Other counts use four columns, so
    // six take two rows.
    if (progression)
        return entries == 5 ? RewardGridLayout{5, 190, 220, 12, 10} : RewardGridLayout{4, 230, 220, 14, 12};
    if (entries <= 3) return {3, 220, 190, 18, 14};
    // Four to six entries get as many columns as there are entries, hence a single row.
    if (entries <= 6) return {entries, 185, 196, 8, 10};
    // Nine entries in four columns take three rows; ten in five columns take two.
    return {entries <= 9 ? 4 : 5, 205, 196, 12, 12};
}

std::string AssuranceKey(const ShopItemData* item) {
    if (!item) return "store.assurance.one_time";
    const std::string& product = item->iapProductId;
    if (StorePackCatalog::IsRepeatableResourcePack(product)) return "store.assurance.repeatable";
    // The particular products are tested before the general progression case, which could
    // otherwise claim them and give its own wording.
    if (product == StorePackCatalog::HyperdriveProductId) return "store.assurance.hyperdrive";
    if (StorePackCatalog::IsFactionProgressionPack(product)) return "store.assurance.faction";
    if (IsProgressionPack(item))
        return item->progressionDoesNotClearCampaign ? "store.assurance.progression_campaign"
                                                     : "store.assurance.progression";
    if (product == StorePackCatalog::VazadaProductId) return "store.assurance.vazada";
    return "store.assurance.one_time";
}

}  // namespace qv::StorePackDisclosure
