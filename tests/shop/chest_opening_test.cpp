/*
 * Plays the shop's chest flow from popup to reveal on a signed-in game, and checks both what the
 * screen says and what the profile ends up with. On the device, a chest is granted into the
 * profile and used up when it is opened. Online, a scripted server plays out failures, wrong
 * answers and delays, and the request id has to stay the same through them. The later tests cover
 * the star rewards, the preview popup that leads to a purchase, and the direct granting of an
 * item's rewards.
 */
#include "core/definitions/item_database.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"
#include "core/records/shop_records.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/shop_item_data.h"
#include "shop/chest_open_cinematic.h"
#include "shop/chest_preview_popup.h"
#include "shop/shop_controller.h"
#include "support/scripted_server.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

// Holds one shop item that stands for a real chest from the item database. The item's key is the
// chest's name, so granting, owning and opening all refer to the same inventory entry.
class ChestOpeningTest : public SignedInGameTest {
protected:
    ChestOpeningTest() {
        item.displayName = item.chestItemKey = chest->itemName;
        item.icon = chest->icon;
        item.priceGems = 900;
    }
    // Shows the popup, waits a second for the chest's flight to end, and taps OPEN. The profile
    // must already own the chest for this to give anything on the device.
    void PlayAndOpen() {
        shop.TrySpawnChestPopup(item);
        game.Wait(1);
        Tap("OPEN");
    }
    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.4);
    }

    const ItemData* chest = ItemDatabase::GetByItemName("Epic Chest");
    ShopItemData item;
    Widget screen = Widget::Overlay("Shop", 0);
    // A reference into `screen`, so `screen` has to be declared first: members are initialised in
    // order of declaration.
    ShopController& shop = screen.With<ShopController>();
    TrackedEvents events;
};

// Price steps up at 150, 400 and 900, and rarity can lift the result. A Common chest at 150 is
// tier 1, but an Epic one at 150 is tier 2, and a Legendary one is tier 3 even at price 0.
TEST_F(ChestOpeningTest, TheTierIsTheGranderOfRarityAndPrice) {
    const std::tuple<Rarity, int, int> cases[] = {
        {Rarity::Common, 149, 0}, {Rarity::Common, 150, 1}, {Rarity::Uncommon, 0, 0}, {Rarity::Common, 400, 2},
        {Rarity::Common, 900, 3}, {Rarity::Epic, 150, 2},   {Rarity::Legendary, 0, 3}};
    for (const auto& [rarity, price, tier] : cases) {
        EXPECT_EQ(ChestOpenCinematic::TierFor({.rarity = rarity}, price), tier) << price;
    }
}

TEST_F(ChestOpeningTest, ABoughtChestStaysOwnedUntilThePlayerOpensIt) {
    ShopController::GrantReward(*profile, item);
    shop.TrySpawnChestPopup(item);
    Tap("100,100");  // cuts the flight short, and opens nothing
    Tap("100,100");
    Shot("chest_closed");
    // Closing the popup without OPEN must not use up the chest, which is why the second round
    // below can open the same one without another grant.
    Tap("@CloseButton");
    EXPECT_FALSE(ChestOpenCinematic::IsOpen());
    EXPECT_EQ(profile->GetItemCount(chest->itemName), 1);

    const int64_t gold = profile->gold;
    PlayAndOpen();
    EXPECT_TRUE(Sees("SECURELY OPENING CHEST"));  // until the reveal is over
    Tap("100,100");                               // skips the reveal
    EXPECT_TRUE(Sees("TAP TO CONTINUE"));
    Shot("chest_open");
    Tap("100,100");
    EXPECT_FALSE(ChestOpenCinematic::IsOpen());
    EXPECT_EQ(profile->GetItemCount(chest->itemName), 0);
    EXPECT_GT(profile->gold, gold);
    EXPECT_EQ(events.Last("chest_opened")["price_gems"], 900);
}

// No reward is granted first, so OPEN finds no chest to use up. Comparing the whole profile as
// JSON catches a change in any field it writes, not just in gold or items.
TEST_F(ChestOpeningTest, AChestThatIsNotOwnedGivesNothing) {
    const std::string before = ToJsonText(*profile);
    PlayAndOpen();
    EXPECT_FALSE(ChestOpenCinematic::IsOpen());
    EXPECT_EQ(ToJsonText(*profile), before);
    EXPECT_EQ(events.Count("chest_opened"), 0);
}

// One open goes through a thrown error, a mismatched answer and a hanging call before it succeeds.
// Its request id must not change on the way, so that every attempt names the same open.
TEST_F(ChestOpeningTest, TheServerIsAskedAgainUnderTheSameIdUntilItAnswers) {
    GoOnline();
    auto& server = backend->On(&IBackendService::RequestOpenChest);
    server.Throw("No network.");
    PlayAndOpen();
    EXPECT_TRUE(Sees("No network. Tap OPEN to retry."));
    // While the Epic Chest is unsettled, opening a different chest faults and sends no request, as
    // the call count of 3 further down confirms.
    EXPECT_EQ(shop.OpenTrustedChest(ItemDatabase::GetByItemName("Wooden Chest"), 1).FaultMessage(),
              "Another chest open is pending");

    // The server reports success but names another chest, so the answer is rejected and the open
    // stays pending for a retry.
    server.Answer({.success = true, .chestItemKey = "Wooden Chest"});
    Tap("RETRY OPEN");
    EXPECT_TRUE(Sees("Trusted chest response did not match"));

    // The reply is held back, so the second tap lands while the request is in flight and must not
    // send another. The calls are the throw, the mismatch and this one: 3.
    server.Hang();
    Tap("RETRY OPEN");
    Tap("OPENING...");
    ASSERT_EQ(server.Calls(), 3);
    EXPECT_EQ(server.LastRequest().requestId, server.Request(0).requestId);
    const auto snapshot = std::make_shared<TrustedProfileSnapshot>();
    snapshot->success = true;
    snapshot->gold = 1500;
    server.Release({.success = true,
                    .chestItemKey = chest->itemName,
                    .drops = {{.amount = 1500, .isGold = true}},
                    .trustedProfile = snapshot});
    game.UntilText("TAP TO CONTINUE", 5);
    EXPECT_TRUE(Sees("1,500"));
    // The gold is the snapshot's total. Adding the 1500 drop on top of it would give 3000.
    EXPECT_EQ(profile->gold, 1500);
    EXPECT_EQ(events.Count("chest_opened"), 1);
}

// A success without a profile snapshot counts as unfinished: the task faults instead of returning
// drops, and the next attempt reuses the request id.
TEST_F(ChestOpeningTest, AnOpenWhoseRewardsDidNotArriveIsRepeatedNotShown) {
    SignIn(backend = std::make_shared<ScriptedServer>(), profile);  // one that has no snapshot to give
    auto& server = backend->On(&IBackendService::RequestOpenChest);
    server.Answer({.success = true, .chestItemKey = chest->itemName});
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Task<ChestDrops> open = TrustedChestOpener::Open(chest, "inventory");
        game.Wait(1);
        EXPECT_EQ(open.FaultMessage(), "Chest opened. Rewards are still syncing");
    }
    EXPECT_EQ(server.Request(0).requestId, server.Request(1).requestId);
}

TEST_F(ChestOpeningTest, StarRewardsOpenByThemselves) {
    using enum ChapterStarRewardType;
    int done = 0;
    ChestOpenCinematic::PlayStarRewards(screen, {}, {}, [&] { ++done; });
    // With no rewards there is nothing to show, so the callback runs at once, without a tap.
    EXPECT_EQ(done, 1);
    ChestOpenCinematic::PlayStarRewards(
        screen, {}, {{Gold, "", "", 2500}, {Energy, "", "", 20}, {HeroShards, "Diza", "Diza", 5}}, [&] { ++done; });
    game.Wait(3);
    EXPECT_TRUE(Sees("Diza Shards"));
    Shot("star_rewards");
    Tap("TAP TO CONTINUE");
    EXPECT_EQ(done, 2);
}

TEST_F(ChestOpeningTest, ThePreviewClosesBeforeItBuys) {
    profile->gems = 900;
    int bought = 0;
    const auto show = [&] {
        // Adds 1 if the preview is already closed when the purchase runs, and 100 if it is still
        // open. A total of 1 thus proves both the order and that the callback ran once, even after
        // two calls to show().
        ChestPreviewPopup::Show(screen, item, [&] { bought += ChestPreviewPopup::IsOpen() ? 100 : 1; });
        game.Wait(0.1);
    };
    show();
    Shot("chest_preview");
    // A tap on the popup's own content leaves it open; the tap at 100,100 below closes it without
    // buying.
    Tap("GUARANTEED REWARDS");
    EXPECT_TRUE(ChestPreviewPopup::LastBuyButton());
    Tap("100,100");
    EXPECT_FALSE(ChestPreviewPopup::IsOpen());
    show();
    show();
    Tap("BUY  900");
    EXPECT_EQ(bought, 1);
}

// Short of the price, BUY wears the gray face, and a tap says how many gems it lacks, as the shop's cards do.
TEST_F(ChestOpeningTest, APriceBeyondThePurseLeavesBuyGrayAndSaysWhatItLacks) {
    profile->gems = 850;
    int bought = 0;
    ChestPreviewPopup::Show(screen, item, [&] { ++bought; });
    game.Wait(0.1);
    EXPECT_EQ(ChestPreviewPopup::LastBuyButton().With<Image>().GetSprite().Name(), "button_ornate_gray");
    Shot("chest_preview_short");
    Tap("BUY  900");
    EXPECT_TRUE(Sees("You need 50 more gems."));
    EXPECT_EQ(bought, 0);
    EXPECT_TRUE(ChestPreviewPopup::IsOpen());
}

// Energy stops at the storage cap. Shards for Diza go to the hero's count instead of the
// inventory, and a shard key with no hero name adds nothing, so the ore is the single inventory
// entry.
TEST_F(ChestOpeningTest, TheDeviceGrantsEverythingButProgressionPacks) {
    item = {};
    item.rewardGold = 10;
    item.rewardEnergy = 3'000'000;
    item.additionalItemRewards = {{"UpgradeIronOre", 4}, {"HeroShard:Diza", 2}, {"HeroShard:", 9}};
    profile->gold = 0;
    ShopController::GrantReward(*profile, item);
    EXPECT_EQ(profile->energy, StorePackCatalog::PaidEnergyStorageCap);
    EXPECT_EQ(profile->GetShardCount("Diza"), 2);
    EXPECT_EQ(profile->inventory.size(), 1u);

    // With this product id the device grants nothing: gold stays at the 10 from the first grant,
    // where a second one would make it 20.
    item.iapProductId = StorePackCatalog::HyperdriveProductId;
    ShopController::GrantReward(*profile, item);
    EXPECT_EQ(profile->gold, 10);
}

}  // namespace
}  // namespace qv::test
