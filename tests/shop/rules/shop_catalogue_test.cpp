/*
 * Checks the shop's rules without a screen or a server, by calling them on the catalogue and on
 * hand-made profiles and items. The catalogue tests load the items, sort and filter them by tab,
 * and pin ids and counts, so a change to the catalogue can mean a change here. The purchase test
 * runs three purchases on one profile, and each expected balance builds on the one before. The
 * pack test also keeps one profile and changes it on the way, so the order of its lines matters.
 */
#include "shop/rules/shop_catalogue.h"

#include <gtest/gtest.h>

#include "core/profile/player_profile.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/shop_item_data.h"
#include "shop/rules/shop_grants.h"
#include "shop/rules/shop_purchase_rules.h"

namespace qv {
namespace {

// SortedForTab is given the whole catalogue, so membership is tested for each item here; the ids
// keep the sorted order and are this tab's only.
std::vector<std::string> IdsOnTab(ShopCategory tab) {
    std::vector<std::string> ids;
    for (const ShopItemData* item : ShopCatalogue::SortedForTab(ShopCatalogue::LoadAllShopItems(), tab)) {
        if (ShopCatalogue::ItemBelongsToTab(item, tab)) ids.push_back(item->itemId);
    }
    return ids;
}

TEST(ShopCatalogueTest, EachTabListsItsItemsInItsOrder) {
    EXPECT_EQ(IdsOnTab(ShopCategory::Chest),
              (std::vector<std::string>{"chest_epic", "chest_golden", "chest_silver", "chest_wooden"}));
    EXPECT_EQ(IdsOnTab(ShopCategory::Gold), (std::vector<std::string>{"gold_small", "gold_medium", "gold_large"}));
    const auto gems = IdsOnTab(ShopCategory::Gem);
    ASSERT_FALSE(gems.empty());
    EXPECT_EQ(gems.front(), "gempack_daily");
    EXPECT_EQ(gems[1], "gem_tiny");
    EXPECT_EQ(IdsOnTab(ShopCategory::Packs).front(), "pack_hyperdrive");
    EXPECT_EQ(IdsOnTab(ShopCategory::Packs).back(), "pack_ruvo");
    EXPECT_EQ(IdsOnTab(ShopCategory::ResourcePacks).front(), "pack_energy_600");
    // A total over both tabs: moving a pack from one to the other leaves it at 15, adding or
    // removing one does not.
    EXPECT_EQ(IdsOnTab(ShopCategory::Packs).size() + IdsOnTab(ShopCategory::ResourcePacks).size(), 15u);
    EXPECT_TRUE(IdsOnTab(ShopCategory::Welcome).size() == 1 && IdsOnTab(ShopCategory::RuvavirAscension).size() == 1);
}

TEST(ShopCatalogueTest, TheCheapestChestIsTheFirstOfEquals) {
    const auto items = ShopCatalogue::LoadAllShopItems();
    ASSERT_NE(ShopCatalogue::CheapestChestOffer(items), nullptr);
    EXPECT_EQ(ShopCatalogue::CheapestChestOffer(items)->itemId, "chest_wooden");
    ShopItemData a{.itemId = "a", .chestItemKey = "Wooden Chest", .priceGems = 5};
    // A copy that differs only in its id, so both cost 5 gems and only their place in the list can
    // decide between them.
    ShopItemData b = a;
    b.itemId = "b";
    EXPECT_EQ(ShopCatalogue::CheapestChestOffer({&a, &b}), &a);
}

TEST(ShopCatalogueTest, EveryCatalogueItemIsPricedAndGrantsSomething) {
    for (const ShopItemData* item : ShopCatalogue::LoadAllShopItems()) {
        SCOPED_TRACE(item->itemId);
        if (item->priceType == ShopPriceType::Iap) {
            EXPECT_FALSE(item->iapProductId.empty());
        } else {
            EXPECT_GE(item->priceGems, 1);
        }
        // A nonzero amount, a chest key or a hero floor is enough. additionalItemRewards is not
        // looked at, so an item that gave nothing else would fail here.
        const bool grants = item->rewardGold || item->rewardGems || item->rewardEnergy || item->rewardItemAmount ||
                            item->rewardHeroShardAmount || !item->chestItemKey.empty() ||
                            !item->progressionHeroFloors.empty();
        EXPECT_TRUE(grants);
    }
}

TEST(ShopCatalogueTest, AGemPurchasePaysOnceAndGrantsEveryField) {
    PlayerProfile profile;
    profile.gems = 500;
    const int energy = profile.energy;
    ShopItemData item{.itemId = "bundle",
                      .category = ShopCategory::Packs,
                      .rewardGold = 100,
                      .rewardGems = 7,
                      .rewardEnergy = 20,
                      .rewardItemKey = "SkillTomeRare",
                      .rewardItemAmount = 2,
                      .additionalItemRewards = {{"UpgradeIronOre", 3}},
                      .chestItemKey = "Silver Chest",
                      .priceGems = 300};
    const GemPurchaseOutcome outcome = ShopPurchaseRules::PurchaseWithGems(profile, item, false);
    ASSERT_TRUE(outcome.Succeeded());
    EXPECT_EQ(outcome.gemsSpent, 300);
    EXPECT_EQ(outcome.goldGranted, 100);
    // 500 - 300 + 7 = 207: the price leaves and the gem reward arrives in the same purchase.
    EXPECT_EQ(profile.gems, 207);
    EXPECT_EQ(profile.energy, energy + 20);
    EXPECT_EQ(profile.GetItemCount("SkillTomeRare"), 2);
    EXPECT_EQ(profile.GetItemCount("UpgradeIronOre"), 3);
    EXPECT_EQ(profile.GetItemCount("Silver Chest"), 1);

    // 207 gems do not cover 300, so the same item is now refused and the balance stays.
    EXPECT_EQ(ShopPurchaseRules::PurchaseWithGems(profile, item, false).errorCode, "not_enough_gems");
    EXPECT_EQ(profile.gems, 207);
    // True as the last argument waives the price, so the purchase just refused for want of gems
    // goes through.
    EXPECT_TRUE(ShopPurchaseRules::PurchaseWithGems(profile, item, true).wasTutorialFree);
    EXPECT_EQ(profile.gems, 207 + 7);  // nothing paid, the gem reward granted
}

TEST(StorePackCatalogTest, WhichPacksAreShown) {
    PlayerProfile profile;
    using namespace StorePackCatalog;
    // The energy pack counts as a pack offer and is still not displayed, so neither answer can
    // stand in for the other.
    EXPECT_FALSE(ShouldDisplay(&profile, Energy600ProductId, std::nullopt, false));
    EXPECT_TRUE(IsPackOffer(Energy600ProductId));
    EXPECT_TRUE(ShouldDisplay(&profile, RuvoProductId, std::nullopt, false));
    EXPECT_FALSE(ShouldDisplay(&profile, CompleteRareProductId, std::nullopt, false));
    EXPECT_TRUE(ShouldDisplay(&profile, CompleteRareProductId, std::nullopt, true));
    // Hidden on a fresh profile, the humans pack appears once the campaign flag and stage 4-10 are
    // both set. A faction passed in then narrows the choice: Undead hides the humans pack and
    // shows its own.
    EXPECT_FALSE(ShouldDisplay(&profile, FactionHumansProductId, std::nullopt, false));
    profile.factionCampaignEnabled = true;
    profile.clearedStages = {"4-10"};
    EXPECT_TRUE(ShouldDisplay(&profile, FactionHumansProductId, std::nullopt, false));
    EXPECT_FALSE(ShouldDisplay(&profile, FactionHumansProductId, HeroFactionGroup::Undead, false));
    EXPECT_TRUE(ShouldDisplay(&profile, FactionUndeadProductId, HeroFactionGroup::Undead, false));

    EXPECT_FALSE(IsPurchased(&profile, RuvoProductId));
    MarkPurchased(&profile, RuvoProductId);
    // Marking the energy pack does not make it purchased, so it stays open to repeat buying, while
    // the Ruvo pack is recorded on the profile.
    MarkPurchased(&profile, Energy600ProductId);
    EXPECT_TRUE(profile.ruvoPackPurchased);
    EXPECT_FALSE(IsPurchased(&profile, Energy600ProductId));
}

}  // namespace
}  // namespace qv
