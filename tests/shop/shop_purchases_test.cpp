// The shop's purchases on the real shop screen: through the server and its journal, and for real money through a
// scripted store.
#include <fstream>
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/shop_records.h"
#include "economy/durable_pending_economy.h"

#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "platform/prefs.h"
#include "platform/store.h"
#include "shop/store_deliveries.h"
#include "support/scripted_store.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

// Gives each test a purse of 1,000 gems and no gold, so the balances below can be read as plain
// sums, and a first chest that is already claimed. The taps go through the real screen, while the
// answers come from a scripted backend or a scripted store.
class ShopPurchasesTest : public SignedInGameTest {
protected:
    ShopPurchasesTest() {
        profile->gems = 1000;
        profile->gold = 0;
        profile->shopTutorialChestClaimed = true;
    }
    void OpenShopAt(const std::string& tab) {
        game.Load("Shop");
        game.Wait(1);
        Tap(tab);
    }
    // The half second lets the purchase and its message play out before the next expectation reads
    // them.
    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.5);
    }
    // The server's answer to a purchase of the gold pouch: 100 gems for 5,000 gold.
    static ShopPurchaseResult Bought(const ShopPurchaseRequest& request, int64_t gems, int64_t gold) {
        // The snapshot holds whole balances after the purchase, while gemsSpent and goldGranted
        // hold the change. The request's own ids are echoed because an answer for another item is
        // not accepted as this purchase's answer.
        auto snapshot = std::make_shared<TrustedProfileSnapshot>();
        snapshot->success = true;
        snapshot->gems = gems;
        snapshot->gold = gold;
        return {.success = true,
                .requestId = request.requestId,
                .itemId = request.itemId,
                .gemsSpent = 100,
                .goldGranted = 5000,
                .trustedProfile = snapshot};
    }
    // Serves both to script the next answer and to read back the calls and requests that reached
    // the server.
    ScriptedOperation<ShopPurchaseResult, ShopPurchaseRequest>& Server() {
        return backend->On(&IBackendService::RequestShopPurchase);
    }

    TrackedEvents events;
};

TEST_F(ShopPurchasesTest, AJournalledPurchaseIsResumedFirstEvenWhenItsGemsAreAlreadyGone) {
    GoOnline();
    // A purchase was sent, and perhaps charged, before the game stopped.
    const ShopPurchaseRequest pending{.requestId = "0123456789abcdef0123456789abcdef", .itemId = "gold_small"};
    // Writes the journal entry that an interrupted purchase would leave. The request id in it is
    // the one that must be sent again, so that the server can tell a repeat from a new purchase.
    DurablePendingEconomy::Put("shop", "purchase", pending.itemId, pending.requestId, ToJsonText(pending));
    Server().AnswerWith([](ShopPurchaseRequest request) { return Bought(request, 40, 5000); });
    OpenShopAt("Gold");
    Tap("450");  // another item waits for the pending one
    EXPECT_TRUE(Sees("Retry the pending shop purchase first."));
    // No call at all: the other item is held back on the device, before the server is asked.
    EXPECT_EQ(Server().Calls(), 0);

    // The device's gems no longer cover it, and it is sent again all the same.
    profile->gems = 40;
    // 40 gems against a price of 100 would stop a new purchase, so the call that follows shows
    // that a journalled one is not judged by the purse.
    OpenShopAt("Gold");
    Tap("100");
    ASSERT_EQ(Server().Calls(), 1);
    EXPECT_EQ(Server().Request(0).requestId, pending.requestId);
    EXPECT_EQ(profile->gold, 5000);
    // The entry goes once the answer has been applied; left in place, it would keep holding back
    // the other items.
    EXPECT_FALSE(DurablePendingEconomy::GetPending("shop", "purchase"));
    EXPECT_EQ(events.Count("shop_item_purchased"), 1);

    // Settled, the next purchase is a new one, and is judged by the gems again.
    Tap("100");
    // Still one call in all: with no entry left, 40 gems against 100 ends the purchase on the
    // device.
    EXPECT_EQ(Server().Calls(), 1);
}

TEST_F(ShopPurchasesTest, ARefusedOrLostAnswerKeepsOrDropsTheRequestAsItShould) {
    GoOnline();
    // A thrown error leaves the outcome unknown, since the server may have charged before the
    // connection broke. The request is therefore kept, and the next tap sends it under the same
    // id.
    Server().Throw("No network.");
    OpenShopAt("Gold");
    Tap("100");
    EXPECT_TRUE(Sees("Connection interrupted. Tap Buy to resume."));
    game.Wait(2.5);

    // Success alone is not enough: the item id does not match gold_small, so nothing is granted
    // and the request stays pending for a third try.
    Server().Answer({.success = true, .itemId = "gold_large"});  // another item's answer
    Tap("100");
    EXPECT_TRUE(Sees("Purchase status is being reconciled. Please try again shortly."));
    EXPECT_EQ(Server().Request(1).requestId, Server().Request(0).requestId);

    // A plain refusal settles the matter: its message is shown, and the purse is still at 1,000
    // gems and no gold after three tries.
    Server().Answer({.errorCode = "not_enough_gems", .errorMessage = "Not enough gems"});
    Tap("100");
    EXPECT_TRUE(Sees("Not enough gems"));
    EXPECT_EQ(Server().Request(2).requestId, Server().Request(0).requestId);
    EXPECT_EQ(profile->gold, 0);
    EXPECT_EQ(profile->gems, 1000);
}

TEST_F(ShopPurchasesTest, ThePlatformStoreDecidesEveryPurchaseForRealMoney) {
    OpenShopAt("Gems");
    Tap("US $0.99");  // the desktop's own store takes no money
    EXPECT_TRUE(Sees("not available in this version of the game"));
    EXPECT_EQ(profile->gems, 1000);

    // Takes the place of the desktop's store while the shop stays open, so the same price button
    // now reaches the script.
    const auto store = ScriptedStore::Install();
    store->Cancel();
    Tap("US $0.99");
    EXPECT_TRUE(Sees("Purchase cancelled. Nothing was charged."));
    store->Fail("card_declined", "Your card was declined.");
    Tap("US $0.99");
    EXPECT_TRUE(Sees("Your card was declined."));
    EXPECT_EQ(profile->gems, 1000);

    store->Complete();
    Tap("US $0.99");  // 80 gems, twice on a first purchase
    // 1,000 + 2 x 80 = 1,160. The bonus is then marked as claimed, so the next purchase adds a
    // single 80 and makes 1,240.
    EXPECT_EQ(profile->gems, 1160);
    EXPECT_TRUE(profile->firstPurchaseBonusClaimed);
    Tap("US $0.99");
    EXPECT_EQ(profile->gems, 1240);
    // Only the two completed purchases are counted; the unavailable, cancelled and declined ones
    // leave no event.
    EXPECT_EQ(events.Count("shop_item_purchased"), 2);
    Shot("shop_gems_bought");
    store->Uninstall();
}

TEST_F(ShopPurchasesTest, APaymentApprovedLaterArrivesOnceAndIsThenFinished) {
    OpenShopAt("Gems");
    const auto store = ScriptedStore::Install();
    store->Defer();
    Tap("US $0.99");
    EXPECT_TRUE(Sees("Your purchase is waiting for approval."));
    EXPECT_EQ(profile->gems, 1000);

    // The approval comes without another tap, so the grant has to come from the store's delivery
    // and not from the button.
    store->Approve();
    game.Wait(0.5);
    EXPECT_EQ(profile->gems, 1160);
    EXPECT_TRUE(store->Unfinished().empty());
    EXPECT_EQ(store->FinishedIds(), std::vector<std::string>{"scripted-1"});
    // The grant is recorded under the store's purchase id, which is how a repeated delivery can be
    // recognised.
    EXPECT_TRUE(StoreDeliveries::WasGranted("scripted-1"));
    store->Uninstall();
}

TEST_F(ShopPurchasesTest, APurchaseGrantedAndSavedButNotFinishedIsFinishedWithoutASecondGrant) {
    OpenShopAt("Gems");
    auto store = ScriptedStore::Install();
    // With nothing scripted the store completes the purchase, and its first id is scripted-1, the
    // same id that the ledger below lists.
    Tap("US $0.99");
    EXPECT_EQ(profile->gems, 1160);
    store->Uninstall();

    // A kill fell between the save and the store's finish: the store still holds it.
    TempFolder folder;
    const std::string ledger = folder.Path() + "/ledger.txt";
    // The ledger is a count followed by one line of purchase id and product id for each purchase.
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // store reads it.
    std::ofstream(ledger) << "1\nscripted-1 com.quorvane.gems.80\n";
    store = ScriptedStore::Install(ledger);
    game.Wait(0.5);
    EXPECT_EQ(profile->gems, 1160);
    EXPECT_TRUE(store->Unfinished().empty());
    EXPECT_EQ(events.Count("shop_item_purchased"), 1);
    store->Uninstall();
}

TEST_F(ShopPurchasesTest, EveryKindOfProductLeftUnfinishedIsDeliveredOnce) {
    TempFolder folder;
    const std::string ledger = folder.Path() + "/ledger.txt";
    std::ofstream(ledger) << "4\nscripted-1 com.quorvane.welcome\nscripted-2 com.quorvane.ruvavir_ascension\n"
                             "scripted-3 battle_pass_premium_s1\nscripted-4 com.quorvane.gems.80\n";
    // The main menu and not the shop: purchases left over are delivered without the shop being
    // opened.
    game.Load("MainMenu");
    game.Wait(1);
    auto store = ScriptedStore::Install(ledger);
    game.Wait(0.5);
    EXPECT_TRUE(profile->welcomeOfferPurchased);
    EXPECT_TRUE(profile->OwnsHero("Vaelith"));
    EXPECT_TRUE(profile->ruvavirAscensionOfferPurchased);
    EXPECT_TRUE(profile->battlePassPremium);
    const int64_t gems = profile->gems;
    // The last 160 is the 80 gem pack doubled, so the other three products in the ledger do not
    // use up the first purchase bonus.
    EXPECT_EQ(gems, 1000 + WelcomeOfferManager::LoadOffer()->rewardGems +
                        RuvavirAscensionOfferManager::LoadOffer()->rewardGems + 160);
    EXPECT_TRUE(store->Unfinished().empty());
    store->Uninstall();

    // The same purchases delivered again change nothing.
    std::ofstream(ledger, std::ios::trunc) << "4\nscripted-1 com.quorvane.welcome\nscripted-4 com.quorvane.gems.80\n";
    // Both ids were granted in the first round, so they are finished with the store while the gems
    // stay as they were.
    store = ScriptedStore::Install(ledger);
    game.Wait(0.5);
    EXPECT_EQ(profile->gems, gems);
    EXPECT_TRUE(store->Unfinished().empty());
    store->Uninstall();
}

}  // namespace
}  // namespace qv::test
